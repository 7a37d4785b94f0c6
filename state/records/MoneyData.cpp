/*
 * Sets the defaults and lowest values of coins, gems and keys, with a second guard for keys after
 * each read.
 */
#include "state/records/MoneyData.h"

FieldTable<MoneyData> MoneyData::Fields() {
    using M = MoneyData;
    static constexpr RecordField<M> fields[] = {
        {"nCoin", &M::nCoin, 0.0, Within(0, engine::kMaxWholeDouble)},
        {"nCash", &M::nCash, 0, Within(0)},
        {"nKey", &M::nKey, 3, Within(0)},
    };
    static_assert(SoundFields(fields));
    return fields;
}

void MoneyData::AfterDicToData() {
    // A missing key count reads as -1 and ends as 0; the 3 in Fields() is only for a new record.
    if (nKey < 0) nKey = 0;
}
