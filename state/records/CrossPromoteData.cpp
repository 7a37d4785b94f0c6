/*
 * Describes the promoted-title record in two levels. TitleFields lists the members of one title,
 * and the list conversions, the printer and the range rules all draw on it, so a member added
 * there reaches all four. The record's own table then has a single list entry naming those four
 * functions.
 */
#include "state/records/CrossPromoteData.h"

namespace {
FieldTable<CrossPromoteItem> TitleFields() {
    using C = CrossPromoteItem;
    static constexpr RecordField<C> fields[] = {
        {"cross_id", &C::cross_id},
        {"url", &C::url},
        {"enable", &C::enable},
        {"show_count", &C::show_count, 0, Within(0)},
        {"click_count", &C::click_count, 0, Within(0)},
    };
    static_assert(SoundFields(fields));
    return fields;
}
void PrintTitles(engine::ObjectArray* items, engine::Json::Writer& w) {
    PrintItems<CrossPromoteItem>(items, TitleFields(), w);
}
RangeRules TitleRules() {
    return RulesOf(TitleFields());
}
}  // namespace

// Reads with the same table that ArrayToDicForCrossPromoteItem writes with, so the keys match in
// both directions.
engine::ObjectArray* CrossPromoteData::DicToArrayForCrossPromoteItem(engine::ObjectArray* dicts) {
    return ItemsFromDicts<CrossPromoteItem>(dicts, TitleFields());
}

engine::ObjectArray* CrossPromoteData::ArrayToDicForCrossPromoteItem(engine::ObjectArray* items) {
    return ItemsToDicts<CrossPromoteItem>(items, TitleFields());
}

FieldTable<CrossPromoteData> CrossPromoteData::Fields() {
    using C = CrossPromoteData;
    static constexpr RecordField<C> fields[] = {
        {"arCrossList", &C::arCrossList, &C::DicToArrayForCrossPromoteItem, &C::ArrayToDicForCrossPromoteItem,
         &PrintTitles, &TitleRules},
    };
    static_assert(SoundFields(fields));
    return fields;
}
