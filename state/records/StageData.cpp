/*
 * Lists the saved floor members; nBuffB is bounded by another member, so with nNowB at 10 its
 * range is 0 to 10.
 */
#include "state/records/StageData.h"

FieldTable<StageData> StageData::Fields() {
    using S = StageData;
    static constexpr RecordField<S> fields[] = {
        {"nNowB", &S::nNowB, 1, Within(1)},
        {"nB1Story_Num", &S::nB1Story_Num, 1},
        {"nBuffB", &S::nBuffB, 0, UpTo(0, &S::nNowB)},
        {"bBuffB", &S::bBuffB, false},
    };
    static_assert(SoundFields(fields));
    return fields;
}
