// The panel frame: opening guards and their order, the close and its fade,
// the busy flag against closing, the prompt cadence and the list geometry.

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "lobby/ScrollLayer.h"
#include "platform/visuals/ScrollView.h"
#include "platform/visuals/Sprite.h"
#include "progression/ButtonPanel.h"

using namespace MainBtnLayerTag;

// Starts each test with an open lobby and a new layer. Sounds are cleared last, so whatever
// Sounds() reports afterwards comes from the test itself.
class ButtonPanelTest : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        OpenLobby();
        NewLayer();
        ClearSounds();
    }
    // Looked up on each call because NewLayer replaces the layer, and a stored menu pointer would
    // go stale.
    engine::Menu* MainMenu() { return layer->getChildByTag<engine::Menu>(kMainMenu); }
};

TEST_F(ButtonPanelTest, GuardsRefuseSilentlyInTheirOrder) {
    struct Case {
        bool intro;
        bool portal;
        bool panelOpen;
        bool opens;
    };
    // Only the first row meets all three conditions: intro on, no portal pressed, no panel open.
    // The next three break one each, and the last breaks all of them.
    const Case cases[] = {{true, false, false, true},
                          {false, false, false, false},
                          {true, true, false, false},
                          {true, false, true, false},
                          {false, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.intro << c.portal << c.panelOpen);
        NewLayer();
        // This flag lives outside the layer, so it is reset by hand after the row that opened a
        // panel.
        Helper().bPanelShown = false;
        HelperData().INTRO_G = c.intro;
        lobby->bPotalPressed = c.portal;
        layer->bPanelOpen = c.panelOpen;
        // Set in each row so that its clearing can be seen. The first row also shows that a busy
        // purchase doesn't stop a panel from opening.
        layer->bBuyBusy = true;
        // The first row leaves the lobby paused; resuming before the tap gives all rows the same
        // start, with bLobbyPopupOpen at 0.
        lobby->GameResumeAll();
        ClearSounds();
        Tap(layer->pKnightBtn);
        EXPECT_EQ(Panel() != nullptr, c.opens);
        // A refusal must leave no trace: no click counted, no pause, no sound and no shown flag.
        EXPECT_EQ(layer->nClickCount, c.opens ? 1 : 0);
        EXPECT_EQ(lobby->bLobbyPopupOpen, c.opens ? 1 : 0);
        EXPECT_EQ(layer->bBuyBusy, !c.opens);  // an opening ends a purchase
        EXPECT_EQ(Sounds().empty(), !c.opens);
        EXPECT_EQ(Helper().bPanelShown, c.opens);
    }
}

TEST_F(ButtonPanelTest, OnePanelAtATimeAndTheCloseFadesItAway) {
    Tap(layer->pKnightBtn);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->describeContent(), "Knight_Bg_Popup.png");
    EXPECT_FALSE(MainMenu()->isEnabled());
    // Called directly because the main menu is disabled by now and wouldn't pass a tap on; this
    // way the opening guard itself is tested.
    layer->TouchWomenBtn(layer->pWizardBtn);  // a second deck button
    EXPECT_EQ(Panel()->describeContent(), "Knight_Bg_Popup.png");
    EXPECT_EQ(layer->nClickCount, 1);

    // Forgets earlier host calls, so the saves counted below belong to this close.
    host().clearCalls();
    engine::MenuItem* close = FindButton(Panel()->getChildByTag(kCloseMenu), "Close_Bt.png");
    ASSERT_NE(close, nullptr);
    // The point (1, 1) lies just inside the button's corner and is converted to world space, so
    // the close goes through real touch dispatch rather than a direct call.
    Director()->getTouchDispatcher()->tap(close->convertToWorldSpace({1, 1}));
    // The panel is still there until the fade has run; nothing opens meanwhile.
    EXPECT_NE(Panel(), nullptr);
    // The two flags part here: bPanelShown drops at once, while bPanelOpen stays up until the fade
    // ends and is what refuses the wizard button below.
    EXPECT_TRUE(layer->bPanelOpen);
    EXPECT_FALSE(Helper().bPanelShown);
    layer->TouchWomenBtn(layer->pWizardBtn);
    EXPECT_EQ(Panel()->describeContent(), "Knight_Bg_Popup.png");
    StepFrames(2);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_FALSE(layer->bPanelOpen);
    EXPECT_TRUE(MainMenu()->isEnabled());
    EXPECT_EQ(lobby->bLobbyPopupOpen, 0);
    // The lobby's clean-up saved the records.
    EXPECT_GE(Saves().size(), 8u);
    // A real tap works again, which shows that the menu and the guard were both restored.
    Tap(layer->pWizardBtn);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->describeContent(), "Magic_Bg_Popup.png");
}

TEST_F(ButtonPanelTest, BusyKeepsThePanelAndABackKeyCloseDoesNotResume) {
    Tap(layer->pWeaponBtn);
    ASSERT_NE(Panel(), nullptr);
    layer->bBuyBusy = true;
    layer->TouchCloseBtn(Panel());
    // Stepping past the length of the fade rules out a close that was merely delayed.
    StepFrames(2);
    EXPECT_NE(Panel(), nullptr);
    layer->bBuyBusy = false;
    host().clearCalls();
    // With no sender the panel still goes away, but the lobby is neither resumed nor saved. A tap
    // on the close button does both.
    layer->TouchCloseBtn(nullptr);
    StepFrames(2);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(lobby->bLobbyPopupOpen, 1);  // still paused: the caller resumes
    EXPECT_TRUE(Saves().empty());
}

TEST_F(ButtonPanelTest, ShopCloseRefusedByBusyKeepsTheShopMarks) {
    // The marks are set by hand with no shop panel built, so the test sees just what the close
    // handler does to them.
    layer->bShopOpen = layer->bRewardLabelOn = true;
    Helper().bPopupOpen = true;
    layer->bBuyBusy = true;
    layer->TouchCloseBtnShop(nullptr);
    EXPECT_TRUE(layer->bShopOpen);
    EXPECT_TRUE(layer->bRewardLabelOn);
    // The popup flag is cleared even when the close is refused; only the two shop marks wait for
    // the busy flag to drop.
    EXPECT_FALSE(Helper().bPopupOpen);
    layer->bBuyBusy = false;
    layer->TouchCloseBtnShop(nullptr);
    EXPECT_FALSE(layer->bShopOpen);
    EXPECT_FALSE(layer->bRewardLabelOn);
}

TEST_F(ButtonPanelTest, PromptCadence) {
    struct Case {
        double coins;
        int clicks;
        bool chest;
        int after;
    };
    // The chest prompt needs at least 100 coins and a click count that is a multiple of 14: 99
    // coins at 14 does nothing, and neither does 100 coins at 13.
    const Case cases[] = {
        {99, 14, false, 14}, {100, 14, true, 15}, {100, 13, false, 13}, {100, 28, true, 29}};
    for (const Case& c : cases) {
        NewLayer();
        Money().nCoin = c.coins;
        layer->nClickCount = c.clicks;
        layer->ShowAdSet(nullptr);
        EXPECT_EQ(layer->bPromptChest, c.chest);
        // A prompt moves the count on by one, from 14 to 15 or 28 to 29, so the same count can't
        // prompt twice; without a prompt it stays.
        EXPECT_EQ(layer->nClickCount, c.after);
    }
    // A multiple of 7: one of the other two flags; then the cadence is silent.
    NewLayer();
    Money().nCoin = 100;
    layer->nClickCount = 7;
    layer->ShowAdSet(nullptr);
    // Either flag is accepted, because the test doesn't fix which of the two is chosen.
    EXPECT_TRUE(layer->bPromptSkill || layer->bPromptInvest);
    EXPECT_EQ(layer->nClickCount, 8);
    // The same layer is kept, so the flag raised at 7 is still up. Even 14, which prompts for the
    // chest on a new layer, is then passed over and not counted.
    layer->nClickCount = 14;
    layer->ShowAdSet(nullptr);
    EXPECT_FALSE(layer->bPromptChest);
    EXPECT_EQ(layer->nClickCount, 14);
}

TEST_F(ButtonPanelTest, ListStartsAtItsTop) {
    struct Case {
        std::vector<float> rows;
        float d;
        // Rows of 96.5 run 100.5 to 100, 200.5 to 200, 300.5 to 300; truncating just once at the
        // end would give 301.
        int height;
    };
    // Heights grow by row + 4, truncated after each row.
    const Case cases[] = {
        {{96.5f, 96.5f, 96.5f}, 0, 300}, {{296, 296, 296}, 0, 900}, {{296, 296, 296}, 50, 900}};
    for (const Case& c : cases) {
        engine::Node* bg = engine::Node::create();
        PanelList list;
        for (float h : c.rows) {
            engine::Sprite* s = engine::Sprite::create();
            s->setContentSize({340, h});
            list.AddRow(s);
        }
        EXPECT_EQ(list.height(), c.height);
        list.Finish(bg, c.d);
        // Finish adds the scroll layer as the last child of the background.
        auto* scroll = dynamic_cast<ScrollLayer*>(bg->getChildren().back());
        ASSERT_NE(scroll, nullptr);
        // The offset is 422 minus the height and d: 300 gives 122, 900 gives -478, and 900 with d
        // at 50 gives -528. The view's own position stays at 115 in all three.
        EXPECT_FLOAT_EQ(scroll->pScrollView->getContentOffset().y, 422 - c.height - c.d);
        EXPECT_FLOAT_EQ(scroll->pScrollView->getPositionY(), 115);
        // The first row built is the lowest.
        EXPECT_FLOAT_EQ(list.content()->getChildren().front()->getPositionY(), 0);
    }
}

TEST_F(ButtonPanelTest, NoDeckButtonOpensAnythingWhileAPopupIsUp) {
    using Opener = bool (*)(Intro*);
    struct Case {
        const char* name;
        Opener open;
    };
    // The lambdas capture nothing, so they convert to plain function pointers. The notice supplies
    // its own true, while the other two pass on whether their popup opened.
    const Case popups[] = {
        {"start event", [](Intro* l) { return l->EventPopup(); }},
        {"show-off", [](Intro* l) { return l->GoShowOff(); }},
        {"notice",
         [](Intro* l) {
             l->ShowPopup("notice text");
             return true;
         }},
    };
    for (const Case& c : popups) {
        SCOPED_TRACE(c.name);
        // Both values must be in place before NewLayer builds the deck, or the mini-game button is
        // missing and the assertion below stops the test.
        Stage().nNowB = 45;
        HelperData().bM = true;  // the mini-game button is on the deck
        NewLayer();
        ASSERT_NE(layer->pMiniGameBtn, nullptr);
        ASSERT_TRUE(c.open(lobby));
        // Taken after the popup is up, so it includes the popup. Comparing pointers in order
        // catches a node that was added, removed or replaced by a tap.
        const std::vector<engine::Node*> before(lobby->getChildren().begin(), lobby->getChildren().end());
        for (engine::MenuItem* button : {layer->pWeaponBtn, layer->pMineBtn, layer->pShopBtn,
                                         layer->pKnightBtn, layer->pWizardBtn, layer->pMiniGameBtn}) {
            Tap(button);
            EXPECT_EQ(Panel(), nullptr) << button->describeContent();
            EXPECT_FALSE(Helper().bPanelShown);
        }
        // Nothing stacked on the lobby either (a notice of a gated row).
        EXPECT_EQ(std::vector<engine::Node*>(lobby->getChildren().begin(), lobby->getChildren().end()),
                  before);
        EXPECT_TRUE(lobby->PopupShown());
        EXPECT_TRUE(Helper().bPopupOpen);
        Restore();
    }
    // Answered, the deck works again.
    NewLayer();
    // The same tap that was refused above now opens a panel, so the refusals came from the popup
    // and not from a dead button.
    Tap(layer->pWeaponBtn);
    EXPECT_NE(Panel(), nullptr);
}
