#pragma once
// The links that send the player out of the game: the maker's other titles,
// the partner titles, the game's own store page and the maker's developer
// page. Each link is a setting of the settings store ("links.<name>"); the
// defaults below stand until a setting is given.

#include <string>

namespace StoreLinks {

struct Link {
    const char* name;        // handler name without "Go", e.g. "Qix"
    const char* settingKey;  // "links.qix"
    const char* defaultUrl;
    bool skipWhilePopup;  // does nothing while a modal popup is open
};

// Every link handler of the main button layer, in one table.
const Link* Find(const std::string& name);
int Count();
const Link& At(int index);

// The link's setting, or its default when the setting is absent or empty.
std::string Url(const Link& link);

// STORE_LINK: the game's own store page (setting "links.store").
std::string OwnStorePage();

}  // namespace StoreLinks
