#pragma once
// Texts of the online services: host texts and the checks of names and links
// that come from saved data or the network.

#include <string>

namespace ServiceText {

// Commons::GetStringFromKey: the host's text for the key (the default is
// handed to the host); "" when the host cannot be reached.
std::string HostText(const std::string& key, const std::string& defaultText);

// A name that may be used as an image name: [A-Za-z0-9_-]+.
bool IsSafeName(const std::string& name);

// A link that may be opened outside the game: https://host... or a store
// link (market://...), without blanks or control characters.
bool IsOpenableLink(const std::string& url);

}  // namespace ServiceText
