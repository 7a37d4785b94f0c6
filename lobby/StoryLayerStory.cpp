// StoryLayer: the story pages (a skill learnt, a weapon bought, the ending,
// a guide, a mini-game result): one page with its picture, its text and an
// OK button, over the paused scene.

#include "battle/Game.h"
#include "lobby/GameShared.h"
#include "lobby/Intro.h"
#include "lobby/StoryLayer.h"
#include "platform/core/Audio.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "progression/MainBtnLayer.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/rules/HeroSkillManager.h"

using namespace engine;

namespace {

constexpr char kGameOverType[] = "gameover";

bool InLobby() {
    return records::Helper()->nSceneId == SCENE_LOBBY;
}

using gameshared::Click;

// The page number matters for skills alone: page 3 gives Magic_Skill_3.png. Other types have one
// picture for all their pages, and an unknown type gets Boy_Front.png.
std::string PageImage(const std::string& type, int page) {
    if (type == "skill") return "Magic_Skill_" + Commons::IntToString(page) + ".png";
    if (type == kGameOverType) return "Best.png";
    if (type == "end") return "Boss_Front.png";
    return "Boy_Front.png";
}

}  // namespace

void StoryLayer::CreateStory(const std::string& type, int page) {
    // One page is open at a time, so an earlier page and its backdrop go first.
    removeChildByTag(STORY_TAG_STORY_PAGE, true);
    removeChildByTag(STORY_TAG_STORY_DIM, true);
    // Kept on the overlay because GameBack and ClosePage read them later to choose the close and
    // to free the deck.
    strStoryType = type;
    nStoryPage = page;
    GameHelper* helper = records::Helper();
    if (InLobby()) {
        if (Intro* lobby = dynamic_cast<Intro*>(getParent())) lobby->GamePauseAll();
    } else if (Game* game = dynamic_cast<Game*>(getParent())) {
        game->GamePauseAll();
    }

    Sprite* dim = Commons::CreateSprite("Bg_Pu_Dk.png");
    dim->setAnchorPoint(Vec2(0, 0));
    dim->setPosition(0, 0);
    addChild(dim, 0, STORY_TAG_STORY_DIM);

    // Page 2 of "skill" takes its title from story_skill and its text from story_skill_2.
    const std::string key = "story_" + type + "_" + Commons::IntToString(page);
    const std::string title = Commons::GetStringFromKey("story_" + type, type);
    const std::string text = Commons::GetStringFromKey(key, key);
    Sprite* icon = Commons::CreateSprite(PageImage(type, page));
    icon->setAnchorPoint(Vec2(0, 0));
    icon->setScale(0.5f);

    // GameBack repeats this choice for the back key, so a new close rule must be added in both
    // places.
    void (StoryLayer::*close)(RefObject*) = &StoryLayer::PopupClose;
    if (type == "skill" && page == 1) close = &StoryLayer::ShowCmdPopupClose;
    if (type == kGameOverType) close = &StoryLayer::GameOverClose;
    MenuItemImage* ok = Commons::CreateImageMenuItem("Pink_Btn.png", "Pink_Btn_t.png", this, close);
    ok->setAnchorPoint(Vec2(0, 0));
    LabelTTF* label = Commons::CreateTextLabel("OK", Commons::GetFontName(), 20);
    label->setAnchorPoint(Vec2(0, 0));
    label->setColor(Color3B(100, 50, 10));
    label->setPosition(ok->getContentSize().width / 2 - label->getContentSize().width / 2,
                       ok->getContentSize().height / 2 - label->getContentSize().height / 2);
    ok->addChild(label, 0);

    Sprite* panel = helper->GetPopUp1BtnSprite(icon, title, text, ok);
    panel->setAnchorPoint(Vec2(0, 0));
    // Centres the panel on (197, 350): one of 300 by 200 is placed at (47, 250).
    panel->setPosition(197 - panel->getContentSize().width / 2, 350 - panel->getContentSize().height / 2);
    addChild(panel, 1, STORY_TAG_STORY_PAGE);
    // Stays set until ClosePage or GameOverClose clears it.
    helper->bPopupOpen = true;
}

bool StoryLayer::StoryPopupShow() {
    return getChildByTag(STORY_TAG_STORY_PAGE) != nullptr;
}

void StoryLayer::GameBack() {
    // With no page open the call does nothing, so the type and page left from an earlier one are
    // not acted on.
    if (!StoryPopupShow()) return;
    if (strStoryType == kGameOverType)
        GameOverClose(nullptr);
    else if (strStoryType == "skill" && nStoryPage == 1)
        ShowCmdPopupClose(nullptr);
    else
        PopupClose(nullptr);
}

namespace {

// Closes the page and lets the scene under it run again. commandPad: the
// battle always reopens the skill command pad.
void ClosePage(StoryLayer* overlay, bool commandPad) {
    GameHelper* helper = records::Helper();
    helper->bPopupOpen = false;
    Click();
    overlay->removeChildByTag(STORY_TAG_STORY_PAGE, true);
    overlay->removeChildByTag(STORY_TAG_STORY_DIM, true);
    // The lobby branch returns before commandPad is looked at, so the argument matters in battle
    // alone. strStoryType is still valid because it lives on the overlay, not on the removed page.
    if (InLobby()) {
        if (Intro* lobby = dynamic_cast<Intro*>(overlay->getParent())) lobby->GameResumeAll();
        // A skill learnt keeps the deck busy until its page is read.
        if (overlay->strStoryType == "skill" && helper->pMainBtnLayer)
            helper->pMainBtnLayer->bBuyBusy = false;
        return;
    }
    Game* game = dynamic_cast<Game*>(overlay->getParent());
    // The page is already gone by now; without a Game parent just the battle steps are skipped.
    if (!game) return;
    // The battle is resumed before the steps that free the purchase lock, close the main buttons
    // and reopen the pad.
    game->GameResumeAll();
    game->ReleseBuyBusy();
    game->CloseMainBtn();
    game->FirstStart();
    // After a plain close the pad comes back if bCommandOpen is set; page 1 of "skill" brings it
    // back regardless.
    if (commandPad || HeroSkillManager::CreateInstance()->bCommandOpen) game->ShowCommandWindow();
}

}  // namespace

void StoryLayer::PopupClose(RefObject* /*sender*/) {
    ClosePage(this, false);
}

void StoryLayer::ShowCmdPopupClose(RefObject* /*sender*/) {
    ClosePage(this, true);
}

// Unlike ClosePage this does not resume the battle: it removes the page and hands over to
// GoBackRealMain.
void StoryLayer::GameOverClose(RefObject* /*sender*/) {
    records::Helper()->bPopupOpen = false;
    Click();
    removeChildByTag(STORY_TAG_STORY_PAGE, true);
    removeChildByTag(STORY_TAG_STORY_DIM, true);
    if (Game* game = dynamic_cast<Game*>(getParent())) game->GoBackRealMain();
}
