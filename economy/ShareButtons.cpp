// The share and sound buttons of the main button layer: the show-off share,
// the two KakaoTalk shares, the mystery popup and the sound toggle.

#include "economy/EconomySound.h"
#include "lobby/Intro.h"
#include "lobby/ScrollLayer.h"
#include "platform/core/Audio.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelBattle.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/Constants.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/records/StageData.h"
#include "state/rules/StageManager.h"

namespace {

// The host text "post_desc" filled with the current floor.
std::string ShowOffText() {
    StageData* stage = StageManager::CreateInstance()->pStageData;
    // Without a stage record the text speaks of floor 1, so there is still something to share.
    int floor = stage ? stage->nNowB : 1;
    return Commons::FormatText(Commons::GetStringFromKey("post_desc", "post_desc"), floor);
}

}  // namespace

void MainBtnLayer::TouchShareBtn2(engine::RefObject*) {
    economy::PlaySound("btn1.wav");
    std::string text = ShowOffText() + " " + SHARE_HASHTAG + " #indiegame \n" + Commons::GetDownLink();
    // The three share handlers log this same event with the same value, so the log does not tell
    // them apart.
    Commons::LogEvent("SHARE_SHOWOFF", "-");
    SocialManager::CreateInstance()->ShareSNS(text);
}

void MainBtnLayer::TouchKaKaoBtn2(engine::RefObject*) {
    economy::PlaySound("btn1.wav");
    std::string text = ShowOffText() + " \n" + Commons::GetDownLink();
    Commons::LogEvent("SHARE_SHOWOFF", "-");
    SocialManager::CreateInstance()->goKakao(text);
}

// Sends the same text as TouchKaKaoBtn2, with a screen capture first unless the sender carries the
// kShareInvite tag. A null sender, or one that is not a node, casts to null and takes the capture
// too.
void MainBtnLayer::TouchKaKaoBtn(engine::RefObject* sender) {
    economy::PlaySound("btn1.wav");
    ++nClickCount;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node || node->getTag() != MainBtnLayerTag::kShareInvite)
        SocialManager::CreateInstance()->ScreenCapture();
    std::string text = ShowOffText() + " \n" + Commons::GetDownLink();
    Commons::LogEvent("SHARE_SHOWOFF", "-");
    SocialManager::CreateInstance()->goKakao(text);
}

// Opens the mystery popup in the lobby or in a battle: closes what is open, checks whether opening
// is allowed, pauses the scene, then builds the panel by hand. The pause and the open flags must
// come after the last early return; otherwise the game would stand paused with no popup to close.
void MainBtnLayer::TouchMysteryBtn(engine::RefObject* sender) {
    GameHelper* helper = records::Helper();
    if (helper->bPopupOpen) return;
    TouchCloseBtn(sender);
    GameHelperData* data = records::HelperData();
    if (!data || !data->INTRO_G) return;
    // Any scene but the battle counts as lobby; there, a parent that is not an Intro means nothing
    // is paused.
    bool lobby = helper->nSceneId != SCENE_BATTLE;
    Intro* intro = dynamic_cast<Intro*>(getParent());
    if (lobby && intro && intro->Is_potal_pressed()) return;
    bPanelOpen = false;
    bBuyBusy = false;
    if (lobby) {
        if (intro) {
            if (bJweryGuideShown) intro->CloseTip();
            intro->GamePauseAll();
        }
    } else {
        panel::battle::PauseAll(this);
    }
    ++nClickCount;
    helper->bPanelShown = true;
    bPanelOpen = true;
    // The main buttons lie outside the popup and would go on taking taps while it is open.
    if (auto* menu = getChildByTag<engine::Menu>(MainBtnLayerTag::kMainMenu)) menu->setEnabled(false);
    economy::PlaySound("btn1.wav");

    engine::Sprite* bg = Commons::CreateSprite("Mystery_Bg_Popup.png");
    bg->setAnchorPoint({0, 0});
    bg->setPosition(0, 0);
    addChild(bg, 0, MainBtnLayerTag::kPanel);
    engine::MenuItemImage* close =
        Commons::CreateImageMenuItem("Close_Bt.png", "Close_Bt_t.png", this, &MainBtnLayer::TouchCloseBtn);
    close->setAnchorPoint({0, 0});
    close->setPosition(330, 541);
    engine::Menu* closeMenu = engine::Menu::create({close});
    closeMenu->setPosition(0, 0);
    bg->addChild(closeMenu, 0, MainBtnLayerTag::kCloseMenu);

    std::string font = Commons::GetFontName();
    engine::LabelTTF* title =
        Commons::CreateTextLabel(Commons::GetStringFromKey("mys_title", "MYSTERY POTAL GAME"), font, 20);
    title->setAnchorPoint({0, 0});
    const engine::Size& bgSize = bg->getContentSize();
    const engine::Size& titleSize = title->getContentSize();
    // Centred across the background, with its top edge 122 below the background's: for widths 382
    // and 200, x is 91.
    title->setPosition((bgSize.width - titleSize.width) / 2, bgSize.height - titleSize.height - 122);
    bg->addChild(title);

    engine::Layer* content = engine::Layer::create();
    content->setAnchorPoint({0, 0});
    content->setPosition(0, 0);
    // The content has no size and gets no children, so the list opens empty.
    content->setContentSize({0, 0});
    ScrollLayer* list = ScrollLayer::create();
    list->CreateScroll({0, 115}, {382, 422}, content, content->getContentSize(),
                       engine::ScrollDirection::Vertical, {0, 422});
    bg->addChild(list);
}

// Switches the sound according to the stored flag, then flips the flag and saves it. The click is
// requested first, so it goes out under the volume in force before the switch.
void MainBtnLayer::SoundOnOff(engine::RefObject*) {
    auto& audio = engine::AudioEngine::instance();
    economy::PlaySound("btn1.wav");
    GameHelperData* data = records::HelperData();
    if (!data) return;
    if (data->bSound) {
        // Sound goes off: the mark on the button, quiet effects, no music.
        if (pSoundBtn && !pSoundBtn->getChildByTag(40)) {
            engine::Sprite* mark = Commons::CreateSprite("Sound_btn_No.png");
            mark->setAnchorPoint({0, 0});
            const engine::Size& b = pSoundBtn->getContentSize();
            const engine::Size& m = mark->getContentSize();
            mark->setPosition((b.width - m.width) / 2, (b.height - m.height) / 2);
            pSoundBtn->addChild(mark, 0, 40);
        }
        // Effects are turned down to a tenth of full volume; only the music is stopped altogether.
        audio.setEffectsVolume(0.1f);
        audio.stopBackgroundMusic();
    } else {
        if (pSoundBtn) pSoundBtn->removeChildByTag(40, true);
        audio.playBackgroundMusic("main.mp3", true);
        audio.setEffectsVolume(1.0f);
    }
    // The toggle is a toggle: the flag follows what the player now hears.
    data->bSound = !data->bSound;
    data->SaveData();
}
