#pragma once
// Settings of the lobby's popups, read from the settings store each time
// (nothing cached); an empty or missing value reads as the default.
//
//   key                          meaning                                  default
//   lobby.url_privacy_applovin   URL_PRIVACY_APPLOVIN, consent popup link  AppLovin's privacy page
//   lobby.url_privacy_mobvista   URL_PRIVACY_MOBVISTA                      Mobvista's privacy page
//   lobby.url_privacy_unity      URL_PRIVACY_UNITY                         Unity's privacy page
//   lobby.url_privacy_google     URL_PRIVACY_GOOGLE                        Google's privacy page
//   lobby.sign_in_timeout        seconds the sign-in cover waits at most   10
//   links.store                  STORE_LINK, the game's own store page     https://emberfall.example/store
//                                (the same setting as the battle's and the pause panel's)

#include <string>

namespace IntroSettings {

inline constexpr char kPrivacyApplovinKey[] = "lobby.url_privacy_applovin";
inline constexpr char kPrivacyMobvistaKey[] = "lobby.url_privacy_mobvista";
inline constexpr char kPrivacyUnityKey[] = "lobby.url_privacy_unity";
inline constexpr char kPrivacyGoogleKey[] = "lobby.url_privacy_google";
inline constexpr char kSignInTimeoutKey[] = "lobby.sign_in_timeout";
inline constexpr char kStoreLinkKey[] = "links.store";

inline constexpr char kDefaultPrivacyApplovin[] = "https://www.applovin.com/privacy/";
inline constexpr char kDefaultPrivacyMobvista[] = "https://www.mobvista.com/en/privacy";
inline constexpr char kDefaultPrivacyUnity[] = "https://unity3d.com/legal/privacy-policy";
inline constexpr char kDefaultPrivacyGoogle[] = "https://policies.google.com/privacy";
inline constexpr float kDefaultSignInTimeout = 10;
inline constexpr char kDefaultStoreLink[] = "https://emberfall.example/store";

std::string URL_PRIVACY_APPLOVIN();
std::string URL_PRIVACY_MOBVISTA();
std::string URL_PRIVACY_UNITY();
std::string URL_PRIVACY_GOOGLE();
std::string STORE_LINK();
// A whole number of seconds above 0; anything else reads as the default.
float SignInTimeout();

}  // namespace IntroSettings
