#include "state/records/MoneyData.h"

const std::vector<RecordField<MoneyData>>& MoneyData::Fields() {
    using M = MoneyData;
    static const std::vector<RecordField<M>> fields = {
        {"nCoin", &M::nCoin, 0.0},
        {"nCash", &M::nCash, 0},
        {"nKey", &M::nKey, 3},
    };
    return fields;
}

void MoneyData::AfterDicToData() {
    if (nKey < 0) nKey = 0;
}
