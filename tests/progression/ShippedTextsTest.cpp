// The shipped text table against the rules it describes: every key defined
// once, the floor texts naming the floor where a row or form opens, and the
// texts that once told the player what is not so.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "PanelFixture.h"
#include "platform/core/Json.h"

using namespace MainBtnLayerTag;

namespace {

namespace fs = std::filesystem;

struct TextFile {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};

// texts/en.json, then every texts/en-*.json in name order, as the runner loads them.
std::vector<TextFile> ShippedTextFiles() {
    const fs::path dir = fs::path(EF_SOURCE_DIR) / "assets" / "texts";
    std::vector<fs::path> paths = {dir / "en.json"};
    std::vector<fs::path> more;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("en-", 0) == 0 && e.path().extension() == ".json") more.push_back(e.path());
    }
    std::sort(more.begin(), more.end());
    paths.insert(paths.end(), more.begin(), more.end());
    std::vector<TextFile> out;
    for (const fs::path& p : paths) {
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        engine::ObjectDict* dict = engine::Json::ParseDict(text.str());
        EXPECT_NE(dict, nullptr) << p;
        TextFile file{p.filename().string(), {}};
        if (dict)
            for (const auto& [key, value] : dict->entries())
                if (auto* s = dynamic_cast<engine::StringObject*>(value))
                    file.entries.emplace_back(key, s->getString());
        out.push_back(std::move(file));
    }
    return out;
}

}  // namespace

class ShippedTextsTest : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        for (const TextFile& f : ShippedTextFiles())
            for (const auto& [key, value] : f.entries) texts_[key] = value;
        host().registerMethod("getStringFromKey", engine::HostSig::kSigText2,
                              [this](const std::vector<std::string>& args) -> std::optional<std::string> {
                                  if (args.empty()) return std::string();
                                  auto it = texts_.find(args[0]);
                                  if (it != texts_.end()) return it->second;
                                  return args.size() > 1 ? args[1] : std::string();
                              });
        StartInLobby();
    }
    std::string T(const std::string& key) const {
        auto it = texts_.find(key);
        return it == texts_.end() ? "" : it->second;
    }
    std::map<std::string, std::string> texts_;
};

TEST_F(ShippedTextsTest, EveryKeyIsDefinedOnce) {
    std::map<std::string, std::string> where;
    for (const TextFile& f : ShippedTextFiles()) {
        for (const auto& e : f.entries) {
            auto [it, fresh] = where.emplace(e.first, f.name);
            EXPECT_TRUE(fresh) << "\"" << e.first << "\" in " << it->second << " and " << f.name;
        }
    }
    EXPECT_FALSE(T("not_dworf").empty());
    EXPECT_FALSE(T("max_guide").empty());
}

// Each gated row refuses on its gate and opens on the next floor: the text
// names the gate ("after floor 600"), on the row and in the notice of a
// refused tap.
TEST_F(ShippedTextsTest, FloorTextsNameTheFloorWhereARowOpens) {
    struct Case {
        const char* icon;
        PanelHandler handler;
        int gate;
        int opensOn;  // the floor the text must name
    };
    const Case cases[] = {
        {"double_icon.png", &MainBtnLayer::UpgradeDoubleBtn, 600, 601},
        {"mana_icon.png", &MainBtnLayer::UpgradeMPBtn, 400, 401},
        {"Store_MagicDia.png", &MainBtnLayer::UpgradeFireLoadBtn, 200, 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        const std::string named = "Available after floor " + std::to_string(c.gate);
        ASSERT_EQ(Commons::FormatText(T("condition_bf"), c.gate), named);
        Restore();
        Stage().nNowB = c.gate;
        Money().nCash = 100000;
        NewLayer();
        Tap(layer->pWeaponBtn);
        engine::Node* row = Find(Panel(), [&](engine::Node* n) {
            return !n->getChildren().empty() && n->getChildren().front()->describeContent() == c.icon;
        });
        ASSERT_NE(row, nullptr);
        EXPECT_NE(FindContent(row, named), nullptr);
        lobby->removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
        MainBtnLayer* target = layer;
        (target->*c.handler)(nullptr);
        EXPECT_NE(FindContent(lobby->getChildByTag(LOBBY_TAG_NOTICE_POPUP), named), nullptr);
        EXPECT_EQ(Money().nCash, 100000) << "refused on the gate";

        Restore();
        Stage().nNowB = c.opensOn;
        Money().nCash = 100000;
        NewLayer();
        lobby->removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
        target = layer;
        (target->*c.handler)(nullptr);
        EXPECT_LT(Money().nCash, 100000) << "sold on the floor the text names";
    }
}

// A closed form opens once the floor is above its unlock floor: the row names
// that floor as the one to pass.
TEST_F(ShippedTextsTest, FormConditionNamesTheFloorWhereTheFormOpens) {
    for (bool knight : {true, false}) {
        SCOPED_TRACE(knight ? "knight" : "wizard");
        Restore();
        Stage().nNowB = 1;
        NewLayer();
        Tap(knight ? layer->pKnightBtn : layer->pWizardBtn);
        ASSERT_NE(Panel(), nullptr);
        int checked = 0;
        engine::ObjectArray* list = knight ? Knights().arKnightList.get() : Wizards().arMagicList.get();
        for (engine::RefObject* o : list->items()) {
            int unlock = 0;
            bool open = false;
            if (auto* k = dynamic_cast<KnightItem*>(o)) unlock = k->unlock_floor, open = k->is_open;
            if (auto* w = dynamic_cast<WizardItem*>(o)) unlock = w->unlock_floor, open = w->is_open;
            if (open) continue;
            EXPECT_NE(FindContent(Panel(), "Opens after floor " + std::to_string(unlock)), nullptr) << unlock;
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
}

// Texts that once said what is not so, and what each must not claim.
TEST_F(ShippedTextsTest, TextsSayWhatIsSo) {
    const std::pair<const char*, const char*> cases[] = {
        {"lost_dia", "gems"},            // a retreat takes no gems
        {"main_lost_dia", "gems"},       // nor does leaving by the back key
        {"mp_done", "maximum"},          // the row means mana is not raised here
        {"start_event_title", "Seven"},  // the all-forms offer row's title too
        {"all_knight_open", "is open"},  // shown only while a form is closed
        {"all_magic_open", "is open"},
        {"tip3", "away"},                  // the mine fills only while the game runs
        {"social_guide", "reward"},        // inviting gives nothing
        {"invite_guide", "day"},           // nor is it counted by days
        {"start_event_desc", "in a row"},  // the gift counts days played, gaps allowed
    };
    for (const auto& [key, claim] : cases) {
        SCOPED_TRACE(key);
        ASSERT_FALSE(T(key).empty());
        EXPECT_EQ(T(key).find(claim), std::string::npos) << T(key);
    }
}
