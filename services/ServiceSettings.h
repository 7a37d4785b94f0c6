#pragma once
// Settings of the online services, read from the settings store each time
// (nothing cached). Secrets among them (the ad network's app token) are never
// logged.
//
//   key                        meaning                                   default
//   net.server_root            URL_SERVER_ROOT, root of the game server  "" (offline)
//   services.gift_cap_gems     largest gem gift paid from the server     1000
//   services.gift_cap_coins    largest coin gift paid from the server    1000000000
//   services.ad_app_token      the ad network's app token (secret)       ""
//   services.ad_bundle_id      the app's store id sent with ad requests  ""
//   services.promo_package_id  package id of the maker's other title     "com.meru.zipline"
//   services.video_timeout_s   seconds a rewarded video may run unclosed 120
//
// A cap that is not a whole number above 0 reads as its default.

#include <string>

namespace ServiceSettings {

inline constexpr char kGiftCapGemsKey[] = "services.gift_cap_gems";
inline constexpr char kGiftCapCoinsKey[] = "services.gift_cap_coins";
inline constexpr char kAdAppTokenKey[] = "services.ad_app_token";
inline constexpr char kAdBundleIdKey[] = "services.ad_bundle_id";
inline constexpr char kPromoPackageIdKey[] = "services.promo_package_id";
inline constexpr char kVideoTimeoutKey[] = "services.video_timeout_s";

inline constexpr long long kDefaultGiftCapGems = 1000;
inline constexpr long long kDefaultGiftCapCoins = 1000000000LL;
inline constexpr long long kDefaultVideoTimeoutSeconds = 120;
inline constexpr char kDefaultPromoPackageId[] = "com.meru.zipline";

// URL_SERVER_ROOT: the game server's root, ending in "/"; "" when offline.
std::string ServerRoot();
long long GiftCapGems();
long long GiftCapCoins();
std::string AdAppToken();
std::string AdBundleId();
std::string PromoPackageId();
// Polls (one a second) after which a video the host never closes ends as
// not earned.
long long VideoTimeoutSeconds();

// A whole decimal number 0 < N <= cap made of digits only; false otherwise
// (sign, blanks, fraction, overflow, empty).
bool ParseWholeAmount(const std::string& text, long long cap, long long* out);

}  // namespace ServiceSettings
