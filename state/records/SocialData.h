#pragma once
// Social login state and the eight per-day share and invitation counters.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class SocialData final : public SavedRecord<SocialData> {
  public:
    explicit SocialData(const std::string& key = DATA_KEY_SOCIAL) : SavedRecord(key) {}

    // The saved members: key, default and valid range of each.
    static FieldTable<SocialData> Fields();

    // Sets the eight daily counters to 0 (memory only).
    void ResetDailyCounters();

    // Saved members (each under its own name); defaults and ranges are in
    // Fields() of the .cpp. The eight counters go back to 0 at the daily
    // reset; an invite quota is done above 0, a post quota above its limit.
    bool bFB_Login{};        // social-network login state; nothing sets it
    std::string strFB_MyId;  // not read by the game; kept for saved data
    int nNowDateMMdd{};      // day of the last daily reset, month * 100 + day
    int nTwitterInvite{};    // today's invitations through SOCIAL_TWITTER
    int nTwitterPost{};      // today's posts through SOCIAL_TWITTER
    int nEmailInvite{};      // today's rewarded-video starts; 20 once the free-gems gift was taken
    int nEmailPost{};        // today's posts through SOCIAL_EMAIL
    int nFacebookInvite{};   // today's invitations through SOCIAL_FACEBOOK
    int nFacebookPost{};     // today's posts through SOCIAL_FACEBOOK
    int nKaKaoInvite{};      // today's invitations through SOCIAL_KAKAOTALK
    int nKaKaoPost{};        // today's posts through SOCIAL_KAKAOTALK
    bool b20I{};             // a promotion reply of the server succeeded at floor 20+; not read by the game
    bool b100I{};            // not read by the game; kept for saved data

  private:
    friend class SavedRecord<SocialData>;
};
