#include "state/records/StageData.h"

const std::vector<RecordField<StageData>>& StageData::Fields() {
    using S = StageData;
    static const std::vector<RecordField<S>> fields = {
        {"nNowB", &S::nNowB, 1},
        {"nB1Story_Num", &S::nB1Story_Num, 1},
        {"nBuffB", &S::nBuffB, 0},
        {"bBuffB", &S::bBuffB, false},
    };
    return fields;
}
