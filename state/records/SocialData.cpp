/*
 * Ties each saved key of the social record to its member, default and range, and sets the per-day
 * counters back to 0.
 */
#include "state/records/SocialData.h"

FieldTable<SocialData> SocialData::Fields() {
    using S = SocialData;
    static constexpr RecordField<S> fields[] = {
        {"bFB_Login", &S::bFB_Login, false},
        {"strFB_MyId", &S::strFB_MyId, ""},
        {"nNowDateMMdd", &S::nNowDateMMdd, 0},
        {"nTwitterInvite", &S::nTwitterInvite, 0, Within(0)},
        {"nTwitterPost", &S::nTwitterPost, 0, Within(0)},
        {"nEmailInvite", &S::nEmailInvite, 0, Within(0)},
        {"nEmailPost", &S::nEmailPost, 0, Within(0)},
        {"nFacebookInvite", &S::nFacebookInvite, 0, Within(0)},
        {"nFacebookPost", &S::nFacebookPost, 0, Within(0)},
        {"nKaKaoInvite", &S::nKaKaoInvite, 0, Within(0)},
        {"nKaKaoPost", &S::nKaKaoPost, 0, Within(0)},
        {"b20I", &S::b20I, false},
        {"b100I", &S::b100I, false},
    };
    // Runs at compile time, so a table that SoundFields rejects does not build.
    static_assert(SoundFields(fields));
    return fields;
}

// Leaves nNowDateMMdd as it is, so storing the new day is a separate step for the caller.
void SocialData::ResetDailyCounters() {
    nTwitterInvite = nTwitterPost = 0;
    nEmailInvite = nEmailPost = 0;
    nFacebookInvite = nFacebookPost = 0;
    nKaKaoInvite = nKaKaoPost = 0;
}
