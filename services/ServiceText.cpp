// Host texts and the checks of names and links.

#include "services/ServiceText.h"

#include <cstring>

#include "state/Commons.h"

namespace ServiceText {

std::string HostText(const std::string& key, const std::string& defaultText) {
    return Commons::GetStringFromKey(key, defaultText);
}

// Dots and slashes are refused too, so a name that passes cannot carry a folder or a file
// extension.
bool IsSafeName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

bool IsOpenableLink(const std::string& url) {
    // Read as unsigned so that bytes from 0x80 up pass; as signed values they would be negative
    // and count as control characters.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    auto startsWithNoCase = [&url](const char* prefix) {
        std::size_t n = std::strlen(prefix);
        // At least one character must follow the prefix, which is what makes url[8] below a valid
        // read.
        if (url.size() <= n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            char c = url[i];
            // Only the link's letters are lowered, so the prefixes passed in must be lower case.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    if (startsWithNoCase("https://")) return url[8] != '/';
    return startsWithNoCase("market://");
}

}  // namespace ServiceText
