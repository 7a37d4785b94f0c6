#pragma once
// Social login state and the eight per-day share and invitation counters.

#include "state/Constants.h"
#include "state/records/SavedRecord.h"

class SocialData final : public SavedRecord<SocialData> {
  public:
    explicit SocialData(const std::string& key = DATA_KEY_SOCIAL) : SavedRecord(key) {}

    // Sets the eight daily counters to 0 (memory only).
    void ResetDailyCounters();

    // Saved members; keys and defaults are in the table of the .cpp.
    bool bFB_Login{};
    std::string strFB_MyId;
    int nNowDateMMdd{};  // day of the last daily reset, month * 100 + day
    int nTwitterInvite{};
    int nTwitterPost{};
    int nEmailInvite{};  // today's rewarded-video starts
    int nEmailPost{};
    int nFacebookInvite{};
    int nFacebookPost{};
    int nKaKaoInvite{};
    int nKaKaoPost{};
    bool b20I{};
    bool b100I{};

  private:
    friend class SavedRecord<SocialData>;
    static const std::vector<RecordField<SocialData>>& Fields();
};
