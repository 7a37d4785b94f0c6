// StoryLayer: the pause and settings panel (tag 100) in its three modes,
// opened over a paused director; only its own buttons resume it.

#include <cmath>

#include "battle/Game.h"
#include "lobby/Intro.h"
#include "lobby/IntroRecords.h"
#include "lobby/IntroSettings.h"
#include "lobby/StoryLayer.h"
#include "platform/core/Audio.h"
#include "platform/core/Settings.h"
#include "platform/scene/Director.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/Commons.h"
#include "state/GameHelper.h"

namespace {

constexpr int kPanelTag = 100;
constexpr int kOffMarkerTag = 40;

// Store links, settings of the profile.
constexpr char kMoreGamesLinkKey[] = "links.more_games";
constexpr char kMoreGamesLinkDefault[] = "https://emberfall.example/more-games";

// An entry stored as an empty string counts as missing, so the caller gets the fallback in that
// case too.
std::string Setting(const char* key, const char* fallback) {
    std::string value = engine::SettingsStore::instance().getStringForKey(key, fallback);
    return value.empty() ? fallback : value;
}

// The anchor at the lower left corner is what the callers' layout sums rely on: they centre a
// label by subtracting half its width.
engine::LabelTTF* BlackLabel(const std::string& text, float size) {
    engine::LabelTTF* label = Commons::CreateTextLabel(text, Commons::GetFontName(), size);
    label->setAnchorPoint({0, 0});
    label->setColor({0, 0, 0});
    return label;
}

engine::MenuItemImage* Button(const std::string& normal, const std::string& pressed, StoryLayer* target,
                              void (StoryLayer::*fn)(engine::RefObject*)) {
    engine::MenuItemImage* item = Commons::CreateImageMenuItem(normal, pressed, target, fn);
    item->setAnchorPoint({0, 0});
    return item;
}

// Centres the text by hand and lifts it 2 points: a 60 by 20 label on a 100 by 40 button lands at
// (20, 12). The label is a child in the button's own space, so the button can still be moved
// afterwards.
void AddLabelOn(engine::MenuItemImage* button, const std::string& text) {
    engine::LabelTTF* label = BlackLabel(text, 15);
    const engine::Size b = button->getContentSize();
    const engine::Size l = label->getContentSize();
    label->setPosition((b.width - l.width) / 2, (b.height - l.height) / 2 + 2);
    button->addChild(label);
}

// The tag doubles as the check for an existing marker, so a second call adds nothing and one
// removal is enough. A null button is ignored, which lets the switch handlers pass their pointers
// unchecked.
void AddOffMarker(engine::Node* button) {
    if (!button || button->getChildByTag(kOffMarkerTag)) return;
    engine::Sprite* marker = Commons::CreateSprite("Sound_Bt_t.png");
    marker->setAnchorPoint({0, 0});
    const engine::Size b = button->getContentSize();
    const engine::Size m = marker->getContentSize();
    marker->setPosition((b.width - m.width) / 2, (b.height - m.height) / 2);
    button->addChild(marker, 0, kOffMarkerTag);
}

void RemoveOffMarker(engine::Node* button) {
    if (button) button->removeChildByTag(kOffMarkerTag, true);
}

// The last-drawn visible, enabled menu item of the subtree under the point.
engine::MenuItem* ItemUnder(engine::Node* node, const engine::Vec2& p) {
    // An invisible node hides its whole subtree from the search, whatever its children say.
    if (!node->isVisible()) return nullptr;
    engine::MenuItem* found = nullptr;
    if (auto* item = dynamic_cast<engine::MenuItem*>(node))
        if (item->isEnabled() && item->worldBox().containsPoint(p)) found = item;
    // Children are searched after their parent and later hits replace earlier ones, so a nested or
    // later sibling item wins. A disabled item does not match itself, but its children are still
    // looked at.
    for (engine::Node* child : node->getChildren())
        if (engine::MenuItem* under = ItemUnder(child, p)) found = under;
    return found;
}

// Takes every touch that the panel's own menu leaves, so nothing under the
// panel (the portal, the deck, the battle buttons) reacts while it is open.
// A button the scene draws above the overlay (the battle's notice over its
// pause panel) still works: the blocker plays its menu's part for it.
class PanelTouchBlocker : public engine::Layer {
  public:
    static PanelTouchBlocker* create(engine::Node* overlay) {
        auto* layer = engine::autoreleased(new PanelTouchBlocker());
        layer->overlay_ = overlay;
        layer->setTouchMode(engine::TouchMode::OneByOne);
        // One step behind the panel's menu at kMenuTouchPriority - 2 and one ahead of ordinary
        // menus. The panel's buttons therefore get a touch first, and what they leave stops here.
        layer->setTouchPriority(engine::kMenuTouchPriority - 1);
        layer->setSwallowsTouches(true);
        layer->setTouchEnabled(true);
        return layer;
    }
    bool onTouchBegan(engine::Touch* touch) override {
        // The touch is claimed even when no item is found; returning false would let it pass on to
        // the scene under the panel.
        item_ = AboveOverlay(touch->getLocation());
        if (item_) item_->selected();
        return true;
    }
    void onTouchEnded(engine::Touch* touch) override {
        // The local reference keeps the item alive while its callback runs. item_ is cleared
        // beforehand and no member is used after activate(), because the callback may take down
        // the panel and this blocker with it.
        engine::RefPtr<engine::MenuItem> item = item_;
        item_ = nullptr;
        if (!item) return;
        item->unselected();
        // As in a normal menu, sliding off the item before release drops the press without calling
        // it.
        if (item->worldBox().containsPoint(touch->getLocation())) item->activate();
    }
    void onTouchCancelled(engine::Touch*) override {
        if (item_) item_->unselected();
        item_ = nullptr;
    }
    const char* kindName() const override { return "PanelTouchBlocker"; }

  private:
    // Searches just the siblings that come after the overlay in the scene's child list. With
    // children A, overlay, B, C it looks into B and C, and a hit in C beats one in B. An overlay
    // without a parent gives null.
    engine::MenuItem* AboveOverlay(const engine::Vec2& p) const {
        engine::Node* scene = overlay_ ? overlay_->getParent() : nullptr;
        if (!scene) return nullptr;
        engine::MenuItem* found = nullptr;
        bool above = false;
        for (engine::Node* child : scene->getChildren()) {
            if (child == overlay_) {
                above = true;
            } else if (above) {
                if (engine::MenuItem* item = ItemUnder(child, p)) found = item;
            }
        }
        return found;
    }

    engine::Node* overlay_ = nullptr;  // the overlay holding the panel (an ancestor)
    engine::RefPtr<engine::MenuItem> item_;
};

void Click() {
    gameshared::PlayEffectFull("btn1.wav");
}

}  // namespace

// Builds the panel anew on each accepted call, lays it out in the background sprite's own
// coordinates, and pauses the director as the last step. PauseRight is the counterpart that takes
// all of this down.
void StoryLayer::GoPause(int mode) {
    GameHelper* helper = records::Helper();
    if (helper->bPausePanelOpen) return;
    GameHelperData* data = records::HelperData();
    if (data && !data->bIdFix) helper->GetUserIdFromOS();

    const bool inBattle = helper->nSceneId == SCENE_BATTLE;
    // Raises the default format while the panel's images load, so textures created here keep full
    // colour and alpha. It is set to RGBA4444 once the panel is built, and an early return added
    // in between would leave the battle loading larger textures.
    if (inBattle) engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);

    removeChildByTag(kPanelTag, true);
    nPauseMode = mode;
    const bool settings = mode == PAUSE_MODE_SETTINGS;

    engine::Sprite* bg = Commons::CreateSprite("tilte_Popup_Black2.png");
    bg->setAnchorPoint({0, 0});
    bg->setPosition(0, 0);
    addChild(bg, 0, kPanelTag);
    const float W = bg->getContentSize().width;

    engine::Sprite* icon = Commons::CreateSprite("blank.png");
    icon->setScale(0.5f);
    icon->setAnchorPoint({0, 0});
    // The content size ignores the 0.5 scale, so b is the unscaled width and b / 2 is what the
    // icon covers on screen.
    const float b = icon->getContentSize().width;
    std::string titleText;
    float titleSize = 19;
    if (mode == PAUSE_MODE_BATTLE) {
        titleText = Commons::GetStringFromKey("pause", "pause");
        titleSize = 20;
    } else if (settings) {
        titleText = "Setting";
    } else {
        titleText = Commons::GetStringFromKey("confirm_finish", "confirm_finish");
    }
    engine::LabelTTF* title = BlackLabel(titleText, titleSize);
    // Centres icon and title as one group, cut to a whole point. With W 400, b 40 and a title 98
    // wide the group is 120, so x0 is 140 and the title starts at 158.
    const float x0 = std::trunc(W / 2 - (b / 2 + 2 + title->getContentSize().width) / 2);
    icon->setPosition(x0, 469);
    title->setPosition(x0 + b / 2 - 2, 473);
    bg->addChild(icon);
    bg->addChild(title);

    // A fixed id shows strUserId, one not yet fixed shows strTempUserId, and without a data record
    // the brackets stay empty.
    const std::string id = data ? (data->bIdFix ? data->strUserId : data->strTempUserId) : "";
    engine::LabelTTF* idLine = BlackLabel("ID < " + id + " >", 7);
    idLine->setPosition(W / 2 - idLine->getContentSize().width / 2, 461);
    bg->addChild(idLine);

    // Sound and review are both built in every mode because the row is measured with both widths;
    // the menu further down takes just one of them.
    engine::MenuItemImage* sound = Button("Sound_Bt.png", "Sound_Bt.png", this, &StoryLayer::SoundOnOff);
    if (settings && data && !data->bSound) AddOffMarker(sound);
    engine::MenuItemImage* review = Button("Review_Bt.png", "Review_Bt_t.png", this, &StoryLayer::GoReview);
    engine::MenuItemImage* third =
        settings ? Button("Push_Bt.png", "Push_Bt.png", this, &StoryLayer::PushOnOff)
                 : Button("Moregame_Bt.png", "Moregame_Bt_t.png", this, &StoryLayer::GoCrossGame);
    // PushNo has the opposite sense to bSound: true means off. Outside settings the third button
    // opens more games and gets no marker.
    if (settings && data && data->PushNo) AddOffMarker(third);

    const float s = sound->getContentSize().width;
    const float r = review->getContentSize().width;
    const float p = third->getContentSize().width;
    // Centres three slots with gaps of 6. With W 400 and all widths 60 the row is 192 wide, so x1
    // is 104 and the slots start at 104, 170 and 236 in both branches. The middle slot holds
    // gameIcon, a plain picture, and in settings its width is taken from the review button.
    const float x1 = W / 2 - (s + 6 + r + 6 + p) / 2;
    engine::Sprite* gameIcon = Commons::CreateSprite("gloom140.png");
    gameIcon->setAnchorPoint({0, 0});
    if (settings) {
        sound->setPosition(x1, 391);
        gameIcon->setPosition(x1 + s + 6, 391);
        third->setPosition(x1 + s + r + 12, 391);
    } else {
        review->setPosition(x1, 391);
        gameIcon->setPosition(x1 + r + 6, 391);
        third->setPosition(x1 + 2 * (r + 6), 391);
    }
    bg->addChild(gameIcon);

    engine::MenuItemImage* left =
        Button("Pu_Green_Bt.png", "Pu_Green_Bt_t.png", this, &StoryLayer::PauseLeft);
    AddLabelOn(left, Commons::GetStringFromKey(mode == PAUSE_MODE_BATTLE ? "gomain" : "gamefinsh",
                                               mode == PAUSE_MODE_BATTLE ? "gomain" : "gamefinsh"));
    engine::MenuItemImage* resume =
        Button("Pu_Green_Bt.png", "Pu_Green_Bt_t.png", this, &StoryLayer::PauseRight);
    AddLabelOn(resume, Commons::GetStringFromKey("resume", "resume"));
    const float l = left->getContentSize().width;
    const float g = resume->getContentSize().width;
    // The two buttons share the centre line with a gap of 37: for W 400 and widths 100 and 103
    // they start at 80 and 217.
    const float x2 = W / 2 - (l + 37 + g) / 2;
    left->setPosition(x2, 343);
    resume->setPosition(x2 + l + 37, 343);

    engine::Menu* menu = settings ? engine::Menu::create({sound, third, left, resume})
                                  : engine::Menu::create({review, third, left, resume});
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    menu->setTouchPriority(engine::kMenuTouchPriority - 2);  // ahead of the scene's own menus
    // As a child of the background the blocker goes away with the panel, which ends the blocking
    // without a separate call.
    bg->addChild(PanelTouchBlocker::create(this));
    bg->addChild(menu);
    // A switch that is not on the panel is not kept.
    pSoundBtn = settings ? sound : nullptr;
    pPushBtn = third;

    if (inBattle) {
        engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA4444);
        // bLDP is set together with the notice, so later pauses skip it for as long as the flag
        // stays set.
        if (mode == PAUSE_MODE_BATTLE && data && !data->bLDP) {
            data->bLDP = true;
            if (auto* game = dynamic_cast<Game*>(getParent()))
                game->ShowPopup(Commons::GetStringFromKey("main_lost_dia", "main_lost_dia"));
        }
    }

    // The flag refuses a second GoPause until PauseRight clears it. A paused director still draws
    // and delivers touches, so the panel's buttons keep working.
    helper->bPausePanelOpen = true;
    engine::Director::getInstance()->pause();
}

void StoryLayer::PauseLeft(engine::RefObject*) {
    Click();
    // Comes first so that the director runs again and the open flag is clear before the scene is
    // left. The null sender avoids a second click sound, and nPauseMode survives the call for the
    // test below.
    PauseRight(nullptr);  // the panel closes as with the right button

    if (nPauseMode == PAUSE_MODE_BATTLE) {
        if (auto* game = dynamic_cast<Game*>(getParent())) {
            // Both flags are set before BackBack so that they are in place when it runs.
            game->bBattleOver = true;
            game->bRetreat = true;
            game->BackBack(true);
        }
    } else if (auto* lobbyLayer = dynamic_cast<Intro*>(getParent())) {
        lobbyLayer->GoFinishClose(nullptr);
    }
}

void StoryLayer::PauseRight(engine::RefObject* sender) {
    if (sender) Click();
    // Destroys the buttons along with the panel, so the two raw pointers are cleared right after;
    // otherwise they would dangle.
    removeChildByTag(kPanelTag, true);
    pSoundBtn = nullptr;
    pPushBtn = nullptr;
    records::Helper()->bPausePanelOpen = false;
    engine::Director* director = engine::Director::getInstance();
    director->startAnimation();
    director->resume();
}

void StoryLayer::SoundOnOff(engine::RefObject*) {
    // The switch's own click is heard whatever it is set to.
    gameshared::PlayEffectFullAlways("btn1.wav");
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    GameHelperData* data = records::HelperData();
    if (!data) return;
    if (!data->bSound) {
        data->bSound = true;
        RemoveOffMarker(pSoundBtn);
        // Switching off stops the music outright, so switching on starts main.mp3 again, looped,
        // instead of resuming it.
        audio.playBackgroundMusic("main.mp3", true);
        audio.setEffectsVolume(1.0f);
    } else {
        data->bSound = false;
        AddOffMarker(pSoundBtn);
        // Volume zero mutes effects started later, while the stop call ends those already playing.
        audio.setEffectsVolume(0.0f);
        audio.stopAllEffects();
        audio.stopBackgroundMusic(false);
    }
}

void StoryLayer::PushOnOff(engine::RefObject*) {
    Click();
    GameHelperData* data = records::HelperData();
    if (!data) return;
    if (!data->PushNo) {
        data->PushNo = true;
        // Switching off also removes the local notifications. Switching on again just clears the
        // flag; nothing is scheduled here.
        Commons::RemoveLocalPush();
        AddOffMarker(pPushBtn);
    } else {
        data->PushNo = false;
        RemoveOffMarker(pPushBtn);
    }
}

void StoryLayer::GoReview(engine::RefObject*) {
    Click();
    Commons::OpenURL(IntroSettings::STORE_LINK());
    // Records that the store link was opened, not that a review was written.
    if (GameHelperData* data = records::HelperData()) data->bReview = true;
}

void StoryLayer::GoCrossGame(engine::RefObject*) {
    Click();
    Commons::OpenURL(Setting(kMoreGamesLinkKey, kMoreGamesLinkDefault));
}
