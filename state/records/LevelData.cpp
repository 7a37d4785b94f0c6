#include "state/records/LevelData.h"

#include <pugixml.hpp>

#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"

namespace {
int ChildInt(const pugi::xml_node& item, const char* name) {
    return Commons::StringToInt(item.child(name).text().get());
}
}  // namespace

engine::ObjectArray* LevelData::LoadDataFromXML(const std::string& name) {
    std::string buffer = engine::FileUtils::instance().readFile("data/" + name + ".xml").value_or("");

    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(buffer.data(), buffer.size());
    if (!result) {
        engine::Log("Error description: %s", result.description());
        engine::Log("Error offset: %d", static_cast<int>(result.offset));
        engine::MessageBox("Can't load xml data", "Error");
    }

    engine::ObjectArray* list = engine::ObjectArray::create();
    for (pugi::xml_node item = doc.child("greywhisk").child("items").child("item"); item;
         item = item.next_sibling("item")) {
        LevelItem* level = LevelItem::create();
        level->level_id = ChildInt(item, "level_id");
        level->price = ChildInt(item, "price");
        level->hp = ChildInt(item, "hp");
        list->addObject(level);
    }
    return list;
}

FieldTable<LevelData> LevelData::Fields() {
    static constexpr RecordField<LevelData> fields[] = {
        {"nNowLevel", &LevelData::nNowLevel, 1, Within(1)},
    };
    static_assert(SoundFields(fields));
    return fields;
}

void LevelData::AfterLoad() {
    arLevelList = LoadDataFromXML("level");
}
