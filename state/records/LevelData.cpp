/*
 * Reads the level table from XML, either when it is needed or ahead of time on a worker thread.
 * ParseLevelTable turns the text into plain rows, and LoadDataFromXML makes the items from them on
 * the calling thread. ReadTableAhead and LoadDataFromXML share the one slot of Ahead() without a
 * lock, so both must be called from the same thread. Reading ahead helps only when it starts
 * before the load that ends in AfterLoad.
 */
#include "state/records/LevelData.h"

#include <future>
#include <pugixml.hpp>
#include <system_error>
#include <vector>

#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"

namespace {

// A missing child gives an empty string here, not a null pointer, since pugixml returns empty
// handles.
int ChildInt(const pugi::xml_node& item, const char* name) {
    return Commons::StringToInt(item.child(name).text().get());
}

struct LevelRow {
    int level_id, price, hp;
};

// What a level table file gives, made without any object (so on any thread).
struct LevelTable {
    std::vector<LevelRow> rows;
    bool wellFormed = true;
    std::string description;  // the parser's error
    std::ptrdiff_t offset = 0;
};

LevelTable ParseLevelTable(const std::string& buffer) {
    LevelTable t;
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(buffer.data(), buffer.size());
    // An error does not end the function: pugixml keeps the nodes it parsed before the fault, and
    // the loop below still collects them.
    if (!result) {
        t.wellFormed = false;
        t.description = result.description();
        t.offset = result.offset;
    }
    for (pugi::xml_node item = doc.child("greywhisk").child("items").child("item"); item;
         item = item.next_sibling("item"))
        t.rows.push_back({ChildInt(item, "level_id"), ChildInt(item, "price"), ChildInt(item, "hp")});
    return t;
}

// A table read ahead on a worker thread: the name and the file it was found at.
struct ReadAhead {
    std::string name, path;
    std::future<LevelTable> table;
};

ReadAhead& Ahead() {
    static ReadAhead ahead;
    return ahead;
}

std::string TablePath(const std::string& name) {
    return engine::FileUtils::instance().fullPathForFilename("data/" + name + ".xml");
}

}  // namespace

void LevelData::ReadTableAhead(const std::string& name) {
    ReadAhead& ahead = Ahead();
    // valid() is true from the start of a read until get() takes its result. Replacing such a
    // future would block until its worker had finished.
    if (ahead.table.valid()) return;
    ahead.name = name;
    ahead.path = TablePath(name);
    try {
        // The file found here, read as it stands (no lookup on the worker).
        ahead.table = std::async(std::launch::async, [path = ahead.path] {
            return ParseLevelTable(path.empty() ? std::string()
                                                : engine::FileUtils::readPath(path).value_or(""));
        });
    } catch (const std::system_error&) {
        // No thread to be had: the load reads it.
    }
}

engine::ObjectArray* LevelData::LoadDataFromXML(const std::string& name) {
    ReadAhead& ahead = Ahead();
    LevelTable table;
    // The path is looked up again because the search paths may have changed since the read began.
    // get() waits for a worker that is still busy and leaves the future invalid, which frees the
    // slot for another read.
    if (ahead.table.valid() && ahead.name == name && ahead.path == TablePath(name))
        table = ahead.table.get();
    else
        table = ParseLevelTable(engine::FileUtils::instance().readFile("data/" + name + ".xml").value_or(""));
    if (!table.wellFormed) {
        engine::Log("Error description: %s", table.description.c_str());
        engine::Log("Error offset: %d", static_cast<int>(table.offset));
        engine::MessageBox("Can't load xml data", "Error");
    }

    engine::ObjectArray* list = engine::ObjectArray::create();
    for (const LevelRow& row : table.rows) {
        LevelItem* level = LevelItem::create();
        level->level_id = row.level_id;
        level->price = row.price;
        level->hp = row.hp;
        list->addObject(level);
    }
    return list;
}

FieldTable<LevelData> LevelData::Fields() {
    // The upper end is the int maximum, not the last row of the table, so a level beyond the table
    // is kept.
    static constexpr RecordField<LevelData> fields[] = {
        {"nNowLevel", &LevelData::nNowLevel, 1, Within(1)},
    };
    static_assert(SoundFields(fields));
    return fields;
}

void LevelData::AfterLoad() {
    arLevelList = LoadDataFromXML("level");
}
