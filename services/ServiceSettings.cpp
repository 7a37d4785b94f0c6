// Settings of the online services.

#include "services/ServiceSettings.h"

#include <limits>

#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"

namespace ServiceSettings {
namespace {

std::string Get(const char* key, const std::string& def) {
    return engine::SettingsStore::instance().getStringForKey(key, def);
}

// The default covers several cases at once: a missing key comes back as "", which the parse
// refuses just as it refuses "0", "-5" or "12x". With the largest long long as the cap, a number
// is refused for its size only when it would not fit.
long long GetCap(const char* key, long long def) {
    long long value = 0;
    if (ParseWholeAmount(Get(key, ""), std::numeric_limits<long long>::max(), &value)) return value;
    return def;
}

}  // namespace

std::string ServerRoot() {
    return engine::NetSettings::ServerRoot();
}
long long GiftCapGems() {
    return GetCap(kGiftCapGemsKey, kDefaultGiftCapGems);
}
long long GiftCapCoins() {
    return GetCap(kGiftCapCoinsKey, kDefaultGiftCapCoins);
}
std::string AdAppToken() {
    return Get(kAdAppTokenKey, "");
}
std::string AdBundleId() {
    return Get(kAdBundleIdKey, "");
}
std::string PromoPackageId() {
    return Get(kPromoPackageIdKey, kDefaultPromoPackageId);
}
long long VideoTimeoutSeconds() {
    return GetCap(kVideoTimeoutKey, kDefaultVideoTimeoutSeconds);
}

bool ParseWholeAmount(const std::string& text, long long cap, long long* out) {
    // A cap of 0 or less leaves no valid amount, and the overflow check below relies on a positive
    // cap. On every false return *out keeps its old value.
    if (text.empty() || cap <= 0) return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        // With cap 1000, "1000" passes its last digit because 100 is not above (1000 - 0) / 10 =
        // 100; "1001" fails because 100 is above (1000 - 1) / 10 = 99.
        int digit = c - '0';
        // value * 10 + digit > cap, checked without overflow.
        if (digit > cap || value > (cap - digit) / 10) return false;
        value = value * 10 + digit;
    }
    // Catches "0" and "000", which pass the loop. Leading zeros are otherwise accepted, so "007"
    // gives 7.
    if (value <= 0) return false;
    if (out) *out = value;
    return true;
}

}  // namespace ServiceSettings
