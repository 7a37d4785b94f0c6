// The level table file read through the resource search paths.

#include <gtest/gtest.h>

#include "platform/core/FileUtils.h"
#include "state/records/LevelData.h"
#include "support/FakeHost.h"

using testsupport::StoreFixture;
using testsupport::TempDir;

namespace {
// Writes small level tables into temporary folders, lets LevelData find them through the resource
// paths and compares the parsed rows as plain values. A table can be parsed at the load itself or
// read ahead and handed over at the load, and both ways must give the same rows and the same error
// report. The folder has to be selected before either call, because the path is looked up at that
// moment. The last tests cover the level record without a table and the table in the assets
// folder.
struct Level {
    int id, price, hp;
    bool operator==(const Level& o) const { return id == o.id && price == o.price && hp == o.hp; }
};

// GoogleTest finds this function by the argument's type and uses it when a comparison fails, so a
// row appears as 7/12/0 and not as raw bytes.
void PrintTo(const Level& l, std::ostream* os) {
    *os << l.id << '/' << l.price << '/' << l.hp;
}

// A null list gives an empty vector, so the comparisons treat "no list" and "a list without rows"
// alike.
std::vector<Level> Levels(engine::ObjectArray* list) {
    std::vector<Level> out;
    for (size_t i = 0; list && i < list->count(); ++i) {
        LevelItem* l = list->at<LevelItem>(i);
        out.push_back({l->level_id, l->price, l->hp});
    }
    return out;
}
}  // namespace

class LevelTableTest : public StoreFixture {
  protected:
    void UseFolder(const TempDir& dir) {
        engine::FileUtils::instance().setResourceRoots({dir.path()});
        engine::FileUtils::instance().setSearchPaths({"hd", "data"});
    }
};

TEST_F(LevelTableTest, ReadsFixtures) {
    struct Case {
        const char* label;
        const char* xml;  // nullptr: no file at all
        std::vector<Level> levels;
        bool error;
    };
    // Numbers are read leniently: leading blanks are skipped, "12abc" gives 12 and a missing field
    // gives 0. Of repeated elements the first one counts, so the second row has id 8 and hp 9, and
    // the hp attribute is ignored. Only items directly inside the root's first items element are
    // taken. A wrong root or a missing items element yields no rows without being reported as an
    // error.
    const std::vector<Case> cases = {
        {"good",
         "<greywhisk><items>"
         "<item><level_id>  7</level_id><price>12abc</price></item>"
         "<note><item><level_id>99</level_id></item></note>"
         "<item "
         "hp=\"5\"><hp>9</hp><level_id>8</level_id><price>-3</price><level_id>1</level_id><hp>4</hp></item>"
         "</items></greywhisk>",
         {{7, 12, 0}, {8, -3, 9}},
         false},
        {"only the root's first items",
         "<?xml version=\"1.0\"?><greywhisk><item><level_id>5</level_id></item>"
         "<items><item><level_id>1</level_id></item></items>"
         "<items><item><level_id>2</level_id></item></items></greywhisk>",
         {{1, 0, 0}},
         false},
        {"wrong root", "<levels><items><item><level_id>1</level_id></item></items></levels>", {}, false},
        {"no items", "<greywhisk/>", {}, false},
        {"empty file", "", {}, true},
        {"missing file", nullptr, {}, true},
        {"broken after one item",
         "<greywhisk><items><item><level_id>3</level_id><price>4</price><hp>5</hp></item><item><level_",
         {{3, 4, 5}, {0, 0, 0}},  // the parser keeps the opened item
         true},
    };
    // Each read at the load, and read ahead on a worker before it.
    for (bool ahead : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (ahead ? ", read ahead" : ""));
            engine::LogCapture::instance().clear();
            // Exactly one box is expected for a bad file, so boxes from earlier cases must be
            // gone. The same count holds with reading ahead, which means the failure is reported
            // once and not once per step.
            engine::MessageBoxLog().clear();
            TempDir dir;
            if (c.xml) dir.write("data/level.xml", c.xml);
            UseFolder(dir);
            if (ahead) LevelData::ReadTableAhead("level");
            EXPECT_EQ(Levels(LevelData::LoadDataFromXML("level")), c.levels);
            if (c.error) {
                ASSERT_EQ(Boxes().size(), 1u);
                EXPECT_EQ(Boxes()[0].text, "Can't load xml data");
                EXPECT_EQ(Boxes()[0].title, "Error");
                EXPECT_TRUE(LogHas("Error description: "));
                EXPECT_TRUE(LogHas("Error offset: "));
            } else {
                EXPECT_TRUE(Boxes().empty());
                EXPECT_FALSE(LogHas("Error description"));
            }
        }
}

// A table read ahead is taken by the next load of its name from the same
// file only; the loads after it read the file again.
TEST_F(LevelTableTest, ATableReadAheadIsTakenOnceFromWhereItWasFound) {
    auto table = [](int id) {
        return "<greywhisk><items><item><level_id>" + std::to_string(id) +
               "</level_id></item></items></greywhisk>";
    };
    TempDir first, second;
    first.write("data/level.xml", table(1));
    second.write("data/level.xml", table(2));
    UseFolder(first);
    // Table 1 is read ahead, but by the time of the load the name leads to the second folder. The
    // load must return table 2, as the prepared rows belong to a different file.
    LevelData::ReadTableAhead("level");
    UseFolder(second);
    EXPECT_EQ(Levels(LevelData::LoadDataFromXML("level")), (std::vector<Level>{{2, 0, 0}}))
        << "found elsewhere now";
    UseFolder(first);
    EXPECT_EQ(Levels(LevelData::LoadDataFromXML("level")), (std::vector<Level>{{1, 0, 0}}));
    // The file changes after its table has been loaded. Getting 3 and not 1 shows that no earlier
    // result is kept.
    first.write("data/level.xml", table(3));
    EXPECT_EQ(Levels(LevelData::LoadDataFromXML("level")), (std::vector<Level>{{3, 0, 0}})) << "read again";
    LevelData::ReadTableAhead("level");
    // Loading a different name finds no file and returns no rows.
    EXPECT_EQ(Levels(LevelData::LoadDataFromXML("other")), std::vector<Level>{}) << "another name";
    EXPECT_EQ(Levels(LevelData::LoadDataFromXML("level")), (std::vector<Level>{{3, 0, 0}}));
}

// The record loads and saves its level without a table file.
TEST_F(LevelTableTest, RecordLoadsWithoutTheFile) {
    TempDir dir;
    UseFolder(dir);
    LevelData level;
    level.LoadData();
    EXPECT_EQ(level.nNowLevel, 1);
    // The list object exists even when the file is missing; it is just empty. The assertion stops
    // the test before the next line would use a null pointer.
    ASSERT_TRUE(level.arLevelList);
    EXPECT_EQ(level.arLevelList->count(), 0u);
    EXPECT_EQ(Boxes().size(), 1u);
    level.nNowLevel = 4;
    level.SaveData();
    EXPECT_EQ(Commons::GetIntFromDictionary("nNowLevel", StoredDict("Level")), 4);
    EXPECT_EQ(StoredDict("Level")->count(), 2u);  // "nNowLevel" and "TIME_FLAG" only
}

// The shipped table: levels 1 to 1001 in order, price and hp rising.
TEST_F(LevelTableTest, ShippedTable) {
    engine::FileUtils::instance().setResourceRoots({EF_SOURCE_DIR "/assets"});
    engine::FileUtils::instance().setSearchPaths({"hd", "data"});
    std::vector<Level> levels = Levels(LevelData::LoadDataFromXML("level"));
    // The test stops here on a wrong row count, so the loop does not bury the cause under
    // follow-up failures.
    ASSERT_EQ(levels.size(), 1001u);
    EXPECT_TRUE(Boxes().empty());
    for (size_t i = 0; i < levels.size(); ++i) {
        ASSERT_EQ(levels[i].id, static_cast<int>(i + 1));
        // The first row has no predecessor, and i - 1 would wrap around to a huge index because i
        // is unsigned.
        if (i) {
            ASSERT_GT(levels[i].price, levels[i - 1].price) << i;
            ASSERT_GT(levels[i].hp, levels[i - 1].hp) << i;
        }
    }
}
