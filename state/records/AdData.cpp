#include "state/records/AdData.h"

const std::vector<RecordField<AdData>>& AdData::Fields() {
    using A = AdData;
    static const std::vector<RecordField<A>> fields = {
        {"lunar", &A::lunar, false},         {"lunar_dia", &A::lunar_dia, false},
        {"nKorAd", &A::nKorAd, 0},           {"nFull", &A::nFull, 1},
        {"nVideo", &A::nVideo, 1},           {"MissionComplete", &A::MissionComplete, false},
        {"nAdCnt", &A::nAdCnt, 0},           {"zipline_install", &A::zipline_install, false},
        {"bEqualReq", &A::bEqualReq, false},
    };
    return fields;
}
