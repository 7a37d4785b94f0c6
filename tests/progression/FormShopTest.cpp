// The knight and wizard shops: prices and badges for both traits, what is
// stored after a purchase or a selection, the offer row and the opening
// scroll.

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "lobby/ScrollLayer.h"
#include "platform/visuals/ScrollView.h"
#include "progression/FormShop.h"

using namespace MainBtnLayerTag;

class FormShopTest : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // Stores and snapshots the records before the lobby opens; this is the state that Restore
        // brings back between the cases of a table.
        StartInLobby();
    }
    void Open(bool knight) {
        // The layer is rebuilt first, from the records as the test has just set them. A failed
        // ASSERT below leaves only this helper, not the test that called it.
        NewLayer();
        Tap(knight ? layer->pKnightBtn : layer->pWizardBtn);
        ASSERT_NE(Panel(), nullptr);
    }
    // A row is the parent of its portrait. The result is null when the panel has no such portrait,
    // which is how the tests see that the offer row is absent.
    engine::Node* RowOf(const std::string& portrait) {
        engine::Node* p = FindContent(Panel(), portrait);
        return p ? p->getParent() : nullptr;
    }
    ScrollLayer* List() {
        return static_cast<ScrollLayer*>(
            Find(Panel(), [](engine::Node* n) { return dynamic_cast<ScrollLayer*>(n) != nullptr; }));
    }
};

TEST_F(FormShopTest, PriceRules) {
    struct Case {
        int gap;
        int knight;
        int wizard;
    };
    // The gap is the unlock floor less the current floor. A knight costs the gap, a wizard one and
    // a half times the gap cut to a whole number, and neither less than 1 gem: 9 gives 9 and 13
    // (from 13.5), 999 gives 999 and 1498 (from 1498.5), and -5, a floor already passed, gives 1
    // for both.
    const Case cases[] = {{-5, 1, 1}, {0, 1, 1},    {1, 1, 1},        {3, 3, 4},
                          {9, 9, 13}, {19, 19, 28}, {999, 999, 1498}, {1499, 1499, 2248}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormShop::KnightPrice(c.gap), c.knight) << c.gap;
        EXPECT_EQ(FormShop::WizardPrice(c.gap), c.wizard) << c.gap;
    }
}

TEST_F(FormShopTest, RowPriceAndBadgeOnTheFirstFloor) {
    struct Case {
        bool knight;
        int gems;
        const char* price;  // form 2's price label
        bool badge;
        const char* form8;  // form 8's price, plain decimal
    };
    // Seen from floor 1, the second knight is 19 floors away and costs 19; the second wizard is 9
    // away and costs 13. Each price is tried with exactly enough gems and with one too few.
    const Case cases[] = {{true, 19, "19", true, "1499"},
                          {true, 18, "19", false, "1499"},
                          {false, 13, "13", true, "1498"},
                          {false, 12, "13", false, "1498"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.knight ? "knight" : "wizard") << " gems " << c.gems);
        // Must come before the case sets its own values, because it loads the managers again from
        // the stored records. It also undoes the purchase made by the case before.
        Restore();
        Stage().nNowB = 1;
        Money().nCash = c.gems;
        Open(c.knight);
        const std::string prefix = c.knight ? "F" : "Magic_wand";
        engine::Node* row2 = RowOf(prefix + "2.png");
        ASSERT_NE(row2, nullptr);
        // The tag is the form's number, which sets this button apart from others with the same
        // image.
        engine::Node* btn = FindButton(row2, "block_Bt.png", 2);
        ASSERT_NE(btn, nullptr);
        EXPECT_NE(FindContent(btn, c.price), nullptr);
        EXPECT_EQ(FindContent(btn, "Noti_icon.png") != nullptr, c.badge);
        EXPECT_NE(FindContent(RowOf(prefix + "8.png"), c.form8), nullptr);
        // Tapping it buys the form only when the gems cover the price.
        Tap(btn);
        EXPECT_EQ(Money().nCash, c.badge ? 0 : c.gems);
        EXPECT_EQ(lobby->getChildByTag(LOBBY_TAG_CHOICE_POPUP) != nullptr, !c.badge);
        lobby->removeChildByTag(LOBBY_TAG_CHOICE_POPUP, true);
    }
}

TEST_F(FormShopTest, BuyNowIsStoredAndWornAtOnce) {
    Stage().nNowB = 1;
    Money().nCash = 19;
    Open(true);
    Tap(FindButton(RowOf("F2.png"), "block_Bt.png", 2));
    EXPECT_EQ(Knights().nSelectKnight, 2);
    // The panel is still open here: a purchase is stored at once, together with the selection it
    // makes, while a plain selection waits for the close.
    engine::ObjectDict* stored = StoredDict("Knight");
    EXPECT_EQ(Commons::GetIntFromDictionary("nSelectKnight", stored), 2);
    engine::ObjectArray* list = Commons::GetArrayFromDictionary("arKnightList", stored);
    ASSERT_NE(list, nullptr);
    auto* second = list->at<engine::ObjectDict>(1);
    EXPECT_EQ(Commons::GetIntFromDictionary("knight_data_id", second), 2);
    EXPECT_TRUE(Commons::GetBoolFromDictionary("is_open", second));
    EXPECT_DOUBLE_EQ(StoredNumber("Money", "nCash"), 0);
    // The rebuilt row: selected mark and a walking figure.
    engine::Node* row = RowOf("F2.png");
    EXPECT_EQ(row->describeContent(), "block_adfree.png");
    EXPECT_NE(FindContent(row, "Selected_Bt.png"), nullptr);
    EXPECT_NE(FindContent(row, "F2_man_walk_1.png"), nullptr);
}

TEST_F(FormShopTest, SelectIsStoredOnlyWhenThePanelCloses) {
    Stage().nNowB = 300;  // forms up to 250 are open
    NewLayer();           // the lobby opened them in memory at its set-up
    for (auto* o : Wizards().arMagicList->items())
        if (auto* w = static_cast<WizardItem*>(o); w->unlock_floor < 300) w->is_open = true;
    // Brings the store level with memory, so that the old selection read back below differs from
    // memory only by the tap.
    GameApp::SaveDataAll();
    Open(false);
    Tap(FindButton(RowOf("Magic_wand3.png"), "block_ad_Bt.png", 3));
    EXPECT_EQ(Wizards().nSelectMagic, 3);
    EXPECT_EQ(StoredNumber("Wizard", "nSelectMagic"), 1);
    engine::MenuItem* close = FindButton(Panel()->getChildByTag(kCloseMenu), "Close_Bt.png");
    Tap(close);
    StepFrames(2);
    EXPECT_EQ(StoredNumber("Wizard", "nSelectMagic"), 3);
    // A locked form cannot be worn.
    auto* item8 = static_cast<WizardItem*>(Wizards().arMagicList->items()[7]);
    ASSERT_FALSE(item8->is_open);
    // SetSelectWizard takes the form from the sender's tag, so a bare node is enough to ask for
    // form 8 and reach the handler's own lock check.
    engine::Node* sender = engine::Node::create();
    sender->setTag(8);
    layer->SetSelectWizard(sender);
    EXPECT_EQ(Wizards().nSelectMagic, 3);
}

TEST_F(FormShopTest, BuyAllKeepsTheSelection) {
    // All the forms together cost 1000 gems. At 999 nothing is spent and not all of them open; at
    // 1000 the balance falls to 0 and form 1 stays worn, whereas buying a single form wears it at
    // once.
    for (int gems : {999, 1000}) {
        Restore();
        Stage().nNowB = 1;
        Money().nCash = gems;
        Open(true);
        engine::Node* offer = RowOf("Boy_Front.png");
        ASSERT_NE(offer, nullptr);
        Tap(FindButton(offer, "block_ad_Bt.png"));
        bool all = true;
        for (auto* o : Knights().arKnightList->items()) all = all && static_cast<KnightItem*>(o)->is_open;
        EXPECT_EQ(all, gems == 1000);
        EXPECT_EQ(Knights().nSelectKnight, 1);
        EXPECT_EQ(Money().nCash, gems == 1000 ? 0 : 999);
        // Everything owned: no offer row any more.
        if (gems == 1000) {
            EXPECT_EQ(RowOf("Boy_Front.png"), nullptr);
        }
    }
}

TEST_F(FormShopTest, OfferRowAndOpeningScroll) {
    struct Case {
        int floor;
        int selected;
        bool offer;
    };
    // The offer needs floor 50 or lower and a form that is still locked; in the last row the forms
    // up to 8 are owned and nothing is left to offer.
    const Case cases[] = {{50, 1, true}, {51, 1, false}, {50, 5, true}, {1, 6, true}, {1, 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor << " selected " << c.selected);
        Restore();
        Stage().nNowB = c.floor;
        for (auto* o : Knights().arKnightList->items()) {
            auto* k = static_cast<KnightItem*>(o);
            k->is_open = k->id <= c.selected;
        }
        Knights().nSelectKnight = c.selected;
        Open(true);
        EXPECT_EQ(RowOf("Boy_Front.png") != nullptr, c.offer);
        ScrollLayer* list = List();
        ASSERT_NE(list, nullptr);
        const float total = list->pScrollView->getContainer()->getContentSize().height;
        const int r = static_cast<int>(RowOf("F1.png")->getContentSize().height);
        const float d = FormShop::OpeningScroll(c.selected, r);
        // Up to form 5 there is no extra scroll; each form past it adds one row step of r + 5.
        // Form 6 gives d = -(r + 5) + 5 = -r, and form 8 gives -3 x (r + 5) + 5 = -3r - 10.
        EXPECT_FLOAT_EQ(d, c.selected > 5 ? (r + 5) * (5 - c.selected) + 5 : 0);
        EXPECT_FLOAT_EQ(list->pScrollView->getContentOffset().y, 422 - total - d);
    }
}

TEST_F(FormShopTest, FigureLiftsByTrait) {
    Stage().nNowB = 2000;
    NewLayer();
    for (auto* o : Knights().arKnightList->items()) static_cast<KnightItem*>(o)->is_open = true;
    for (auto* o : Wizards().arMagicList->items()) static_cast<WizardItem*>(o)->is_open = true;
    Knights().nSelectKnight = 5;
    Wizards().nSelectMagic = 5;
    struct Case {
        bool knight;
        int form;
        float lift;
    };
    // Form 5 is the one worn for both traits: the worn knight is lifted by 10, another knight by
    // 5, and a wizard not at all, worn or not.
    const Case cases[] = {{true, 5, 10}, {true, 2, 5}, {false, 5, 0}, {false, 2, 0}};
    for (const Case& c : cases) {
        Open(c.knight);
        const std::string prefix = c.knight ? "F" : "Magic_wand";
        engine::Node* row = RowOf(prefix + std::to_string(c.form) + ".png");
        ASSERT_NE(row, nullptr);
        engine::Node* figure = Find(row, [](engine::Node* n) { return n->isFlipX(); });
        ASSERT_NE(figure, nullptr);
        const float H = row->getContentSize().height;
        // Before the lift this is the lower edge of a figure at 0.8 scale centred in the row: a
        // row 60 high and a figure 50 high would give 30 - 20 = 10.
        EXPECT_FLOAT_EQ(figure->getPositionY(), H / 2 - 0.8f * figure->getContentSize().height / 2 + c.lift);
        layer->TouchCloseBtn(nullptr);
        StepFrames(2);
    }
}
