#include <gtest/gtest.h>

#include "state/records/Records.h"
#include "support/FakeHost.h"

using testsupport::StoreFixture;

class SaveLogTest : public StoreFixture {};

// The account ids are stored, but never written to the debug log: a save
// logs its key and sizes only.
TEST_F(SaveLogTest, AccountIdsStayOutOfTheLog) {
    GameHelperData data;
    data.LoadData();
    data.strUserId = "user-7f3a91";
    data.strTempUserId = "temp-55c2";
    data.SaveData();

    EXPECT_NE(StoredText("GameHelper").find("user-7f3a91"), std::string::npos);
    const std::string json = GameData::getInstance()->GetDataStr("GameHelper");
    EXPECT_TRUE(LogHas("SaveData GameHelper: " + std::to_string(json.size()) + " bytes, " +
                       std::to_string(Raw("GameHelper").size()) + " encoded"));
    EXPECT_FALSE(LogHas("user-7f3a91"));
    EXPECT_FALSE(LogHas("temp-55c2"));
    EXPECT_FALSE(LogHas("nSelectedHero"));
    EXPECT_FALSE(LogHas("\"nDayCount\""));
    EXPECT_FALSE(LogHas(Raw("GameHelper")));  // nor their encoded form
}
