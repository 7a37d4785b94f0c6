#include "state/records/SocialData.h"

const std::vector<RecordField<SocialData>>& SocialData::Fields() {
    using S = SocialData;
    static const std::vector<RecordField<S>> fields = {
        {"bFB_Login", &S::bFB_Login, false},
        {"strFB_MyId", &S::strFB_MyId, ""},
        {"nNowDateMMdd", &S::nNowDateMMdd, 0},
        {"nTwitterInvite", &S::nTwitterInvite, 0},
        {"nTwitterPost", &S::nTwitterPost, 0},
        {"nEmailInvite", &S::nEmailInvite, 0},
        {"nEmailPost", &S::nEmailPost, 0},
        {"nFacebookInvite", &S::nFacebookInvite, 0},
        {"nFacebookPost", &S::nFacebookPost, 0},
        {"nKaKaoInvite", &S::nKaKaoInvite, 0},
        {"nKaKaoPost", &S::nKaKaoPost, 0},
        {"b20I", &S::b20I, false},
        {"b100I", &S::b100I, false},
    };
    return fields;
}

void SocialData::ResetDailyCounters() {
    nTwitterInvite = nTwitterPost = 0;
    nEmailInvite = nEmailPost = 0;
    nFacebookInvite = nFacebookPost = 0;
    nKaKaoInvite = nKaKaoPost = 0;
}
