// Store links, the share and sound buttons and the shop's uncalled extras.

#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "economy/StoreLinks.h"
#include "platform/core/Settings.h"
#include "services/AdManager.h"
#include "services/ServiceAccess.h"
#include "services/SocialManager.h"
#include "state/records/AdData.h"
#include "state/records/SocialData.h"

class LinksAndSharesTest : public EconomyFixture {
  protected:
    std::vector<std::string> Urls() {
        std::vector<std::string> out;
        // A call without arguments still counts, as an empty string, so the size is the number of
        // links opened.
        for (const auto& c : host().callsTo("OpenURL")) out.push_back(c.args.empty() ? "" : c.args[0]);
        return out;
    }
};

TEST_F(LinksAndSharesTest, LinkTableOpensItsSettingOrDefault) {
    EXPECT_EQ(StoreLinks::Count(), 33);
    for (int i = 0; i < StoreLinks::Count(); ++i) {
        const auto& link = StoreLinks::At(i);
        // Compares addresses, so two entries sharing a name would fail here: Find could give back
        // just one of them.
        EXPECT_EQ(StoreLinks::Find(link.name), &link);
        EXPECT_EQ(std::string(link.settingKey).rfind("links.", 0), 0u);
    }
    layer_->GoMordwell(nullptr);
    // Set between two presses, so the setting has to be read at the press; the press before it
    // opens the table's default.
    engine::SettingsStore::instance().setStringForKey("links.mordwell", "https://example.org/m");
    layer_->GoMordwell(nullptr);
    EXPECT_EQ(Urls(),
              (std::vector<std::string>{StoreLinks::Find("Mordwell")->defaultUrl, "https://example.org/m"}));
}

TEST_F(LinksAndSharesTest, PopupRuleAndSound) {
    records::Helper()->bPopupOpen = true;
    engine::AudioEngine::instance().clearCalls();
    layer_->GoQix(nullptr);  // skips while a popup is open: no sound, no link
    EXPECT_TRUE(Urls().empty());
    EXPECT_TRUE(Effects().empty());
    layer_->GoMordwell(nullptr);  // does not skip
    EXPECT_EQ(Urls().size(), 1u);
    EXPECT_EQ(Effects(), std::vector<std::string>{"btn1.wav"});
    records::Helper()->bPopupOpen = false;

    // With the sound off the link still opens: the host's calls were not cleared, so the one from
    // before and this one make two.
    Helper().bSound = false;
    engine::AudioEngine::instance().clearCalls();
    layer_->GoQix(nullptr);
    EXPECT_EQ(Urls().size(), 2u);
    EXPECT_TRUE(Effects().empty());
}

TEST_F(LinksAndSharesTest, ReviewSetsItsMark) {
    layer_->GoReview(nullptr);
    EXPECT_EQ(Urls(), std::vector<std::string>{StoreLinks::OwnStorePage()});
    EXPECT_TRUE(Helper().bReview);
}

TEST_F(LinksAndSharesTest, LunarGiftPaysOnceAndIsSaved) {
    Money().nCash = 1;
    for (int i = 0; i < 3; ++i) layer_->GetLunarGem(nullptr);
    // Three presses pay 50 once: 1 + 50 = 51, where paying each time would give 151.
    EXPECT_EQ(Money().nCash, 51);
    EXPECT_EQ(StoredNumber("Money", "nCash"), 51);
    EXPECT_TRUE(StoredBool("Ad", "lunar_dia"));
    // A busy layer drops the press before its click is played.
    layer_->bBuyBusy = true;
    engine::AudioEngine::instance().clearCalls();
    layer_->GetLunarGem(nullptr);
    EXPECT_TRUE(Effects().empty());
}

TEST_F(LinksAndSharesTest, ShowOffShareTextsOnFloor37) {
    host().setAnswer("getStringFromKey", "I reached floor %d!");
    host().setAnswer("LogEvent", std::nullopt);
    // Put in place of %d as it is, so the texts say floor 37; both handlers take the format from
    // the host's answer above.
    Stage().nNowB = 37;
    host().clearCalls();
    layer_->TouchShareBtn2(nullptr);
    layer_->TouchKaKaoBtn2(nullptr);
    auto share = host().callsTo("ShareSNS");
    ASSERT_EQ(share.size(), 1u);
    // The share text carries the hash tags, the goKakao text below does without.
    EXPECT_EQ(share[0].args.at(0), "I reached floor 37! #Gloom_Vault #indiegame \n" + Commons::GetDownLink());
    auto kakao = host().callsTo("goKakao");
    ASSERT_EQ(kakao.size(), 1u);
    EXPECT_EQ(kakao[0].args.at(0), "I reached floor 37! \n" + Commons::GetDownLink());
    // One event before each hand-off.
    std::vector<std::string> order;
    for (const auto& c : host().calls())
        if (c.name == "LogEvent" || c.name == "ShareSNS" || c.name == "goKakao") order.push_back(c.name);
    EXPECT_EQ(order, (std::vector<std::string>{"LogEvent", "ShareSNS", "LogEvent", "goKakao"}));
    // Neither of the two handlers above changes the click count; TouchKaKaoBtn raises it by one.
    EXPECT_EQ(layer_->nClickCount, 0);
    layer_->TouchKaKaoBtn(nullptr);
    EXPECT_EQ(layer_->nClickCount, 1);
}

TEST_F(LinksAndSharesTest, SoundToggleFlipsAndSaves) {
    Helper().bSound = true;
    layer_->SoundOnOff(nullptr);  // no sound button anywhere: no crash
    EXPECT_FALSE(Helper().bSound);
    EXPECT_FALSE(StoredBool("GameHelper", "bSound"));
    engine::Sprite* btn = engine::Sprite::create("blank.png");
    layer_->addChild(btn);
    layer_->pSoundBtn = btn;
    layer_->SoundOnOff(nullptr);
    EXPECT_TRUE(Helper().bSound);
    // Child 40 is the mark for sound off: absent after the press that turns the sound on, there
    // after the one that turns it off.
    EXPECT_EQ(btn->getChildByTag(40), nullptr);
    layer_->SoundOnOff(nullptr);
    EXPECT_NE(btn->getChildByTag(40), nullptr);
    layer_->pSoundBtn = nullptr;
}

// The clicks of the sound toggle, the mode toggle and the jewel purchase
// follow "bSound" like every other sound.
TEST_F(LinksAndSharesTest, ClicksFollowTheSoundFlag) {
    using Handler = void (MainBtnLayer::*)(engine::RefObject*);
    const std::pair<const char*, Handler> handlers[] = {
        {"sound toggle", &MainBtnLayer::SoundOnOff},
        {"mode toggle", &MainBtnLayer::ToggleHardCore},
        {"jewel purchase", &MainBtnLayer::TouchJweryBtn},
    };
    for (const auto& [name, handler] : handlers) {
        for (bool sound : {false, true}) {
            SCOPED_TRACE(std::string(name) + (sound ? " with sound" : " without sound"));
            // The flag as it was before the press decides: the sound toggle clicks while switching
            // off and stays silent while switching on.
            Helper().bSound = sound;
            layer_->bBuyBusy = false;
            // Without coins the jewel purchase cannot go through, so its click is the one effect
            // expected.
            Money().nCoin = 0;
            engine::AudioEngine::instance().clearCalls();
            (layer_->*handler)(nullptr);
            if (sound)
                EXPECT_EQ(Effects(), std::vector<std::string>{"btn1.wav"});
            else
                EXPECT_TRUE(Effects().empty());
        }
    }
}

TEST_F(LinksAndSharesTest, UncalledExtrasSaveWhatTheyPay) {
    SocialData* social = records::Social();
    social->nEmailInvite = 0;
    Money().nCash = 0;
    layer_->GetFreeDia(nullptr);
    layer_->GetFreeDia(nullptr);
    // Two presses pay 7 in all, not 14: the first one uses the gift up.
    EXPECT_EQ(Money().nCash, 7);
    EXPECT_EQ(StoredNumber("Social", "nEmailInvite"), 20);
    EXPECT_EQ(StoredNumber("Money", "nCash"), 7);

    Money().nCoin = 1e8;
    layer_->TouchJweryBtn(nullptr);  // any other tag: 90,000,000
    // 100,000,000 - 90,000,000 leaves 10,000,000, too little for a second purchase, so the press
    // below takes nothing.
    EXPECT_EQ(Money().nCoin, 1e7);
    EXPECT_TRUE(Energy().bRich3);
    EXPECT_EQ(StoredNumber("Money", "nCoin"), 1e7);
    EXPECT_FALSE(layer_->bBuyBusy);  // not left busy for good
    layer_->TouchJweryBtn(nullptr);  // not enough now
    EXPECT_EQ(Money().nCoin, 1e7);
}
