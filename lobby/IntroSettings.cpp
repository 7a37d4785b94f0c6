/*
 * Turns strings from the settings store into the links and the sign-in timeout of the lobby's
 * popups, falling back to built-in defaults. The privacy links share one lookup, the store link is
 * handed on to StoreLinks, and the timeout is parsed by hand.
 */
#include "lobby/IntroSettings.h"

#include "economy/StoreLinks.h"
#include "platform/core/Settings.h"

namespace IntroSettings {
namespace {

std::string Get(const char* key, const char* def) {
    std::string value = engine::SettingsStore::instance().getStringForKey(key, "");
    return value.empty() ? def : value;
}

}  // namespace

std::string URL_PRIVACY_APPLOVIN() {
    return Get(kPrivacyApplovinKey, kDefaultPrivacyApplovin);
}
std::string URL_PRIVACY_MOBVISTA() {
    return Get(kPrivacyMobvistaKey, kDefaultPrivacyMobvista);
}
std::string URL_PRIVACY_UNITY() {
    return Get(kPrivacyUnityKey, kDefaultPrivacyUnity);
}
std::string URL_PRIVACY_GOOGLE() {
    return Get(kPrivacyGoogleKey, kDefaultPrivacyGoogle);
}
std::string STORE_LINK() {
    return StoreLinks::OwnStorePage();
}

float SignInTimeout() {
    const std::string text = engine::SettingsStore::instance().getStringForKey(kSignInTimeoutKey, "");
    // Six digits at most keep the value at or below 999999, so the sum below cannot overflow an
    // int.
    if (text.empty() || text.size() > 6) return kDefaultSignInTimeout;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return kDefaultSignInTimeout;
        value = value * 10 + (c - '0');
    }
    // "0" or "000" passes the digit check but still yields the default.
    return value > 0 ? static_cast<float>(value) : kDefaultSignInTimeout;
}

}  // namespace IntroSettings
