#include "state/records/CrossPromoteData.h"

namespace {
const std::vector<RecordField<CrossPromoteItem>>& TitleFields() {
    using C = CrossPromoteItem;
    static const std::vector<RecordField<C>> fields = {
        {"cross_id", &C::cross_id},       {"url", &C::url},
        {"enable", &C::enable},           {"show_count", &C::show_count},
        {"click_count", &C::click_count},
    };
    return fields;
}
void PrintTitles(engine::ObjectArray* items, engine::Json::Writer& w) {
    PrintItems<CrossPromoteItem>(items, TitleFields(), w);
}
}  // namespace

engine::ObjectArray* CrossPromoteData::DicToArrayForCrossPromoteItem(engine::ObjectArray* dicts) {
    return ItemsFromDicts<CrossPromoteItem>(dicts, TitleFields());
}

engine::ObjectArray* CrossPromoteData::ArrayToDicForCrossPromoteItem(engine::ObjectArray* items) {
    return ItemsToDicts<CrossPromoteItem>(items, TitleFields());
}

const std::vector<RecordField<CrossPromoteData>>& CrossPromoteData::Fields() {
    using C = CrossPromoteData;
    static const std::vector<RecordField<C>> fields = {
        {"arCrossList", &C::arCrossList, &C::DicToArrayForCrossPromoteItem, &C::ArrayToDicForCrossPromoteItem,
         &PrintTitles},
    };
    return fields;
}
