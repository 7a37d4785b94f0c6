/*
 * Rebuilds the weapon rows at each load and saves only nNowInvest, which refers to them by id.
 */
#include "state/records/InvestData.h"

namespace {

struct WeaponRow {
    int id;
    double price;
    int effect;
};

// The ids run from 1 to 7 without gaps, matching the range of nNowInvest in Fields(). effect does
// not follow price: it falls from 5 to 2 over rows 1 to 4, then starts again at 4.
constexpr WeaponRow kWeapons[] = {
    {1, 0, 5},       {2, 200, 4},      {3, 9000, 3},      {4, 100000, 2},
    {5, 2000000, 4}, {6, 20000000, 3}, {7, 200000000, 2},
};

}  // namespace

InvestItem* InvestItem::create(int id, double price, int effect) {
    InvestItem* item = create();
    item->id = id;
    item->price = price;
    item->effect = effect;
    return item;
}

engine::ObjectArray* InvestData::InvestTable() {
    engine::ObjectArray* table = engine::ObjectArray::create();
    for (const WeaponRow& r : kWeapons) table->addObject(InvestItem::create(r.id, r.price, r.effect));
    return table;
}

FieldTable<InvestData> InvestData::Fields() {
    static constexpr RecordField<InvestData> fields[] = {
        {"nNowInvest", &InvestData::nNowInvest, 1, Within(1, 7)},
    };
    static_assert(SoundFields(fields));
    return fields;
}

void InvestData::AfterLoad() {
    arInvestList = InvestTable();
}
