/*
 * Ties each saved ad member to its key, default and, for the counters, a valid range, in one
 * static table that the build rejects when SoundFields finds it unsound.
 */
#include "state/records/AdData.h"

FieldTable<AdData> AdData::Fields() {
    using A = AdData;
    static constexpr RecordField<A> fields[] = {
        {"lunar", &A::lunar, false},          {"lunar_dia", &A::lunar_dia, false},
        {"nKorAd", &A::nKorAd, 0, Within(0)}, {"nFull", &A::nFull, 1, Within(0)},
        {"nVideo", &A::nVideo, 1, Within(0)}, {"MissionComplete", &A::MissionComplete, false},
        {"nAdCnt", &A::nAdCnt, 0, Within(0)}, {"zipline_install", &A::zipline_install, false},
        {"bEqualReq", &A::bEqualReq, false},
    };
    static_assert(SoundFields(fields));
    return fields;
}
