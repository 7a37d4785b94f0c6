// Intro: scene creation and tear-down, the lobby set-up, the first-entry
// logos, the floor view, the lobby pause and the small forwarders.

#include "lobby/Intro.h"

#include "lobby/IntroRecords.h"
#include "lobby/ScenePreload.h"
#include "lobby/StoryLayer.h"
#include "lobby/TopLayer.h"
#include "platform/core/Audio.h"
#include "platform/core/Clock.h"
#include "platform/scene/Action.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Resources.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "progression/MainBtnLayer.h"
#include "services/ServiceAccess.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/rules/RecordAccess.h"

// kCount fixes the size, so a new code needs the count raised with it. One entry too many does not
// compile, while a count left too high fills the tail with null pointers, which Contains would
// then compare with a string.
const char* const ConsentCountries::kCodes[ConsentCountries::kCount] = {
    "AT", "BE", "HR", "BG", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE",
    "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB"};

// An empty or lower-case country matches nothing, so CreateBackgound then goes on to the title
// instead of the consent popup.
bool ConsentCountries::Contains(const std::string& country) {
    for (const char* code : kCodes)
        if (country == code) return true;
    return false;
}

const char* const SOUND_CREDIT = "Sound effects: freesound.org";

namespace {

const char* const kPreloadMusic[] = {"main.mp3", "battle_bg1.mp3", "battle_bg2.mp3"};
const char* const kPreloadEffects[] = {"btn1.wav",      "btn2.mp3",     "me_down.mp3",   "change_flight.wav",
                                       "fire.wav",      "long_atk.mp3", "short_atk.mp3", "fireball.mp3",
                                       "safe_pung.mp3", "ice.wav",      "area_pass.mp3", "wind.wav",
                                       "thunder.wav",   "dragon.mp3",   "bigsword.wav",  "blackhole.wav"};

// Fade in 1 s, stay 1 s, fade out 1 s, from transparent.
void RunLogoFade(engine::Node* node) {
    node->setOpacity(0);
    // The steps take 1 + 1 + 1 = 3 s, the same as the 3.0f delays in CreateBackgound, so the next
    // screen comes as the logo has faded. Change both together.
    node->runAction(engine::Sequence::create(
        {engine::FadeIn::create(1), engine::DelayTime::create(1), engine::FadeOut::create(1)}));
}

// Several children may carry the same tag and each call removes one, hence the loop until none is
// found.
void RemoveAllByTag(engine::Node* parent, int tag) {
    while (parent->getChildByTag(tag)) parent->removeChildByTag(tag, true);
}

// Places a (0,0)-anchored child centred on its parent's content.
void CentreOn(engine::Node* child, const engine::Node* parent) {
    child->setAnchorPoint({0, 0});
    // Uses the unscaled content sizes: a child 60 wide in a parent 100 wide lands at x 20. A
    // scaled child would be off centre.
    const engine::Size& p = parent->getContentSize();
    const engine::Size& c = child->getContentSize();
    child->setPosition((p.width - c.width) / 2, (p.height - c.height) / 2);
}

}  // namespace

Intro::~Intro() = default;

engine::Scene* Intro::CreateScene() {
    engine::Scene* scene = engine::Scene::create();
    if (Intro* layer = Intro::create()) scene->addChild(layer);
    return scene;
}

Intro* Intro::create() {
    // The scene owns the layer; a layer whose set-up failed goes with the pool.
    Intro* layer = engine::autoreleased(new Intro());
    return layer->InitLayer() ? layer : nullptr;
}

bool Intro::InitLayer() {
    Commons::LogEvent("INTRO_SCENE", "-");
    if (!init()) return false;
    // A new scene: what the battle alone showed may go; the lobby's images are
    // asked for again (most of them decoded while the battle ended).
    engine::TextureCache::instance().beginScene();
    scenepreload::Lobby();

    GameHelper* helper = records::Helper();
    GameHelperData* data = records::HelperData();
    // An empty id or "1" counts as not yet assigned. Draws of 37 and 4 with a clock of 1000 give
    // "GLOV3710004", which no longer meets this test, so the id then stays.
    if (data && (data->strTempUserId == "1" || data->strTempUserId.empty())) {
        // Each part is drawn in turn, in this order.
        const int first = Commons::GetRandom(false, 50);
        const long long now = static_cast<long long>(engine::WallClock::now());
        const int last = Commons::GetRandom(false, 10);
        data->strTempUserId = "GLOV" + std::to_string(first) + std::to_string(now) + std::to_string(last);
    }

    bPotalPressed = 0;
    pPortalItem = nullptr;
    bChoicePopupOpen = 0;
    bLobbyPopupOpen = 0;
    bIntroWalk = 0;
    bBigTalkOpen = 0;
    nStoryStep = 0;
    pPortalLabel = nullptr;
    pDwarf = nullptr;
    bWalkAfterNotice = 0;
    setKeypadEnabled(true);
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);

    // The helper outlives the scene, so marks set by an earlier scene are reset here before
    // anything below reads them.
    helper->nSceneId = SCENE_LOBBY;
    helper->bVideoBoost = false;
    helper->bPopupOpen = false;
    // The main button layer of the scene before is gone; ours comes with the
    // floor view. Until then the top bar's tick must not reach the old one.
    helper->pMainBtnLayer = nullptr;

    const int floor = records::Floor();
    // The comparison is strict: an item with unlock_floor 10 opens on floor 11, not on 10. Items
    // are only ever opened here, so one opened some other way stays open on a lower floor.
    if (WizardData* wizard = records::Wizard(); wizard && wizard->arMagicList) {
        for (engine::RefObject* o : wizard->arMagicList->items())
            if (auto* item = dynamic_cast<WizardItem*>(o); item && item->unlock_floor < floor)
                item->is_open = true;
    }
    if (KnightData* knight = records::Knight(); knight && knight->arKnightList) {
        for (engine::RefObject* o : knight->arKnightList->items())
            if (auto* item = dynamic_cast<KnightItem*>(o); item && item->unlock_floor < floor)
                item->is_open = true;
    }

    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // CreateBackgound tests the same flag later in this set-up to choose between logos and floor
    // view. It must not change in between, or the first entry would preload the sounds and then
    // skip the logos.
    if (!helper->bLobbyVisited) {
        AdManager::CreateInstance()->InitAd();
        for (const char* m : kPreloadMusic) audio.preloadBackgroundMusic(m);
        for (const char* e : kPreloadEffects) audio.preloadEffect(e);
        if (data) helper->SetDailyGiftFlag();
    }
    if (data && data->bSound) {
        audio.playBackgroundMusic("main.mp3", true);
        audio.setBackgroundMusicVolume(1.0f);
    }
    // Set even with sound off, because gameshared::PlayEffect checks bSound at each call and sets
    // no volume itself.
    audio.setEffectsVolume(1.0f);

    // bMD records that bM has been decided, so this runs once per record. A player first seen here
    // on floor 2 gets bM false, and reaching floor 5 later does not change it here.
    if (data && !data->bMD) {
        data->bM = floor >= 3;
        data->bMD = true;
    }

    // Both overlays come before CreateBackgound: on a return from a battle it builds the floor
    // view at once, and that shows the top layer through the helper's pointer.
    CreateTopLayer();
    CreateStoryLayer();
    CreateBackgound();
    return true;
}

void Intro::CreateTopLayer() {
    TopLayer* top = TopLayer::create();
    if (!top) return;
    top->setAnchorPoint({0, 0});
    top->setPosition(0, 664);
    addChild(top, 3);
    // Hidden so that the bar does not show during logos and title; MakeDungeonReal makes it
    // visible.
    top->setVisible(false);
    records::Helper()->pTopLayer = top;
}

void Intro::CreateStoryLayer() {
    StoryLayer* story = StoryLayer::create();
    if (!story) return;
    story->setAnchorPoint({0, 0});
    story->setPosition(0, 0);
    // Above the lobby's z-11 layers (a floor story's talk balloon, the guide
    // banner), so the pause panel and story pages are always on top.
    addChild(story, 12);
    pStoryLayer = story;
    records::Helper()->pStoryLayer = story;
}

// On the first entry of a run this shows the logo and schedules exactly one follow-up: the notice,
// the consent popup or the title. On later entries it goes straight to the after-battle build. pBg
// is created first in both cases, since the floor view hangs its parts on it.
void Intro::CreateBackgound() {
    pBg = Commons::CreateSprite("Logo_Bg.png");
    pBg->setAnchorPoint({0, 0});
    pBg->setPosition(0, 0);
    addChild(pBg, 0);

    GameHelper* helper = records::Helper();
    if (!helper->bLobbyVisited) {
        if (AdData* ad = records::Ad()) ad->nKorAd = 0;

        engine::Sprite* backdrop = Commons::CreateSprite("Logo_Bg.png");
        backdrop->setAnchorPoint({0, 0});
        backdrop->setPosition(0, 0);
        addChild(backdrop, 0, LOBBY_TAG_LOGO);
        const engine::Size& bs = backdrop->getContentSize();

        engine::Sprite* logo = Commons::CreateSprite("Logo.png");
        logo->setScale(0.7f);
        logo->setAnchorPoint({0, 0});
        const engine::Size& ls = logo->getContentSize();
        // CentreOn is not used because the content size ignores the scale. With a backdrop 480
        // wide and a logo 400 wide, the logo is drawn 280 wide and x is (480 - 280) / 2 = 100.
        logo->setPosition((bs.width - 0.7f * ls.width) / 2, (bs.height - 0.7f * ls.height) / 2);
        backdrop->addChild(logo, 0, LOBBY_TAG_LOGO);
        RunLogoFade(logo);

        GameHelperData* data = records::HelperData();
        // With a day count of 3 the notice takes this turn, so neither the credit line nor the
        // consent test below runs.
        if (data && data->nDayCount == 3) {
            scheduleOnce(&Intro::CreateNotice, 3.0f);
        } else {
            engine::LabelTTF* credit = Commons::CreateTextLabel(SOUND_CREDIT, Commons::GetFontName(), 14);
            credit->setColor({0, 0, 0});
            credit->setAnchorPoint({0, 0});
            credit->setPosition((bs.width - credit->getContentSize().width) / 2, 10);
            backdrop->addChild(credit, 0, 20);
            RunLogoFade(credit);

            // Consent is asked for while bGDPR_P is unset, and also when there is no record to
            // read it from.
            const bool consent = ConsentCountries::Contains(Commons::GetISOCountry());
            if (consent && !(data && data->bGDPR_P))
                scheduleOnce(&Intro::MakeGDPRPopup, 3.0f);
            else
                scheduleOnce(&Intro::CreateMain, 3.0f);
        }
        helper->GetCurrentServerTime();
    } else {
        AfterBattleBuild();
    }

    if (MoneyData* money = records::Money())
        SocialManager::CreateInstance()->RecordScore(Commons::IntToString(money->nCash), "C");
}

void Intro::MakeDungeonReal() {
    bPotalPressed = 0;
    for (int tag = LOBBY_TAG_TITLE_FIRST; tag <= LOBBY_TAG_TITLE_LAST; ++tag) RemoveAllByTag(this, tag);
    // Tags are looked up per parent. Under pBg, 20 and 40 are the sky and the tower, while on the
    // layer itself the same numbers mean the main buttons and the first title node.
    for (int tag : {20, 80, 40, 50, 60}) RemoveAllByTag(pBg, tag);

    engine::Sprite* sky = Commons::CreateSprite("Bg_Intro_Sky.png");
    CentreOn(sky, pBg);
    pBg->addChild(sky, 0, LOBBY_BG_TAG_SKY);

    const int rank = Commons::StringToInt(Commons::GetMyRank("D"));
    if (rank > 0) {
        const std::string format = Commons::GetStringFromKey("my_stage_rank", "my_stage_rank");
        pMyRankLabel =
            Commons::CreateTextLabel(Commons::FormatText(format, rank), Commons::GetFontName(), 11);
        pMyRankLabel->setAnchorPoint({0, 0});
        pMyRankLabel->setPosition(5, 630);
        pBg->addChild(pMyRankLabel, 9);
    }

    engine::Sprite* stars = Commons::CreateSprite("BG2_Star1.png");
    stars->setAnchorPoint({0, 0});
    stars->setPosition(0, 390);
    pBg->addChild(stars, 3);
    stars->runAction(gameshared::FramesForever({"BG2_Star1.png", "BG2_Star2.png"}, 0.5f));

    engine::Sprite* tower = Commons::CreateSprite("Bg_Intro.png");
    CentreOn(tower, pBg);
    pBg->addChild(tower, 0, LOBBY_BG_TAG_TOWER);
    // Both candles run the same 4 x 0.3 = 1.2 s cycle, but the second starts two frames (0.6 s)
    // ahead, so they do not flicker in step. Frame 2 closes each list so that the loop passes
    // smoothly back to its start.
    const std::vector<std::vector<std::string>> candleFrames = {
        {"Cadle_1.png", "Cadle_2.png", "Cadle_3.png", "Cadle_2.png"},
        {"Cadle_3.png", "Cadle_2.png", "Cadle_1.png", "Cadle_2.png"}};
    const float candleX[] = {22.5f, 167.0f};
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* candle = Commons::CreateSprite("Cadle_1.png");
        candle->setAnchorPoint({0, 0});
        candle->setPosition(candleX[i], 358);
        tower->addChild(candle);
        candle->runAction(gameshared::FramesForever(candleFrames[i], 0.3f));
    }

    GameHelper* helper = records::Helper();
    if (helper->pTopLayer) helper->pTopLayer->setVisible(true);

    MainBtnLayer* buttons = MainBtnLayer::create();
    // Unlike Intro::create, MainBtnLayer::create is followed by a separate InitLayer call. If that
    // fails, the layer is not added and the helper's pointer is left as it was.
    if (buttons && buttons->InitLayer()) {
        buttons->setAnchorPoint({0, 0});
        buttons->setPosition(0, 0);
        addChild(buttons, 10, LOBBY_TAG_MAIN_BTN);
        helper->pMainBtnLayer = buttons;
    }

    pPortalItem = Commons::CreateImageMenuItem("portal.png", "portal_t.png", this, &Intro::GameStartCallback);
    pPortalItem->setAnchorPoint({0, 0});
    // The anchor is the lower-left corner, so half the width is taken off to centre the button on
    // x 197 - 76 = 121. A button 100 wide is placed at x 71.
    pPortalItem->setPosition(197 - pPortalItem->getContentSize().width / 2 - 76, 249);
    engine::Sprite* glow = Commons::CreateSprite("portal0.png");
    CentreOn(glow, pPortalItem);
    pPortalItem->addChild(glow, 0);
    engine::Action* glowLoop =
        gameshared::FramesForever({"portal0.png", "portal1.png", "portal2.png", "portal3.png"}, 0.05f);
    glowLoop->setTag(LOBBY_PORTAL_ANI_TAG);
    glow->runAction(glowLoop);

    GameHelperData* data = records::HelperData();
    const bool introDone = data && data->INTRO_G;
    const int floor = records::Floor();
    // Floor 12 reads "B12F". From floor 1000 on the text has at least six characters, so the font
    // drops from 13 to 8.
    const std::string portalText = introDone ? "B" + Commons::IntToString(floor) + "F" : "Start";
    pPortalLabel = Commons::CreateTextLabel(portalText, Commons::GetFontName(Commons::FontKey::Second),
                                            floor < 1000 ? 13 : 8);
    CentreOn(pPortalLabel, pPortalItem);
    pPortalItem->addChild(pPortalLabel, 1);

    engine::Menu* portalMenu = engine::Menu::create({pPortalItem});
    portalMenu->setAnchorPoint({0, 0});
    portalMenu->setPosition(0, 0);
    pBg->addChild(portalMenu, 0, LOBBY_BG_TAG_PORTAL_MENU);

    AdManager::CreateInstance()->ShowAd();

    // During the walk-in the label starts transparent, and it must exist before this point.
    if (bIntroWalk) {
        pPortalLabel->setOpacity(0);
        IntroMove1();
    }
    if (introDone) SetHero();

    if (MoneyData* money = records::Money())
        SocialManager::CreateInstance()->RecordScore(Commons::DoubleToString(money->nCoin), "G");

    // Comes last so that a popup which pauses the lobby finds the portal button already built and
    // can disable it.
    FloorPopups();
}

void Intro::FloorPopups() {
    GameHelper* helper = records::Helper();
    GameHelperData* data = records::HelperData();
    if (helper->bPopupOpen || helper->bSignInCover || !data) return;
    const int floor = records::Floor();
    // One popup at most per call: while the change notice is due, the event has to wait for a
    // later call.
    if (!data->CHG) {
        ChangeNotice();
    } else if (floor > 40) {
        // STEvent is set only if the popup really opened, so a refusal is tried again. On floor 55
        // with STEvent unset, this call offers the event and IAPE waits for a later one.
        if (!data->STEvent) {
            if (EventPopup()) data->STEvent = true;
        } else if (floor > 50) {
            data->IAPE = true;
        }
    }
}

void Intro::GamePauseAll() {
    // This is a mark, not a count: two pauses are undone by a single GameResumeAll.
    bLobbyPopupOpen = 1;
    pauseSchedulerAndActions();
    if (pPortalItem) pPortalItem->setEnabled(false);
}

void Intro::GameResumeAll() {
    // A close handler therefore has to take its popup off the layer before resuming, or the lobby
    // stays paused.
    if (getChildByTag(LOBBY_TAG_CHOICE_POPUP)) return;
    bLobbyPopupOpen = 0;
    resumeSchedulerAndActions();
    if (pPortalItem) pPortalItem->setEnabled(true);
}

void Intro::ClearMemory() {
    engine::TextureCache& textures = engine::TextureCache::instance();
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
    textures.removeUnusedTextures();
    textures.removeAllTextures(/*keepAsked=*/true);  // what the lobby preloads stays decoded
    frames.removeUnusedSpriteFrames();
    frames.purge();  // every frame goes, the cache is empty
    engine::AnimationCache::instance().purge();
    GameApp::SaveDataAll();
}

// The children go first, so that the images they held can count as unused when the caches are
// purged. Pointers such as pBg and pPortalItem must not be used afterwards, and the emptied layer
// cannot be shown again; a new one comes from CreateScene.
void Intro::ExitLayer() {
    removeAllChildren();
    unregisterWithTouchDispatcher();
    engine::PurgeUnusedCaches();
    // The base version is named explicitly. A plain onExit() would call Intro::onExit, which calls
    // ExitLayer again without end.
    engine::Layer::onExit();
}

void Intro::onExit() {
    ExitLayer();
}

void Intro::RefreshButton() {
    // Found by tag, so a call before the floor view is built does nothing.
    if (auto* buttons = getChildByTag<MainBtnLayer>(LOBBY_TAG_MAIN_BTN)) buttons->RefreshButton();
}

void Intro::PauseDoing() {
    if (pStoryLayer) pStoryLayer->GoPause(PAUSE_MODE_SETTINGS);
}

void Intro::PauseDoingFinish() {
    if (pStoryLayer) pStoryLayer->GoPause(PAUSE_MODE_QUIT);
}

void Intro::GoFinishClose(engine::RefObject*) {
    // "()V" is the JNI signature of a method that takes no arguments and returns nothing, which is
    // why the argument list is empty.
    Commons::CallHostVoid("GoFinishClose", "()V", {});
}

void Intro::IntroMove2(float) {
    // The step is reset before the timer starts, so the first tick of the check, 0.1 s later,
    // begins at step 0.
    nStoryStep = 0;
    schedule(&Intro::IntroStoryCheck, 0.1f);
}

void Intro::ObjctMoveFinished(engine::Node*) {}
void Intro::SetExitBtnFromIntro(float) {}
void Intro::MakeNativeAd() {}
