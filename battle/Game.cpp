// Game: the battle scene, its set-up, timers and tear-down, the node
// disposal and the small forwarding operations.

#include "battle/Game.h"

#include "battle/BattleAccess.h"
#include "battle/GameLogicManager.h"
#include "events/PortalEventTable.h"
#include "lobby/StoryLayer.h"
#include "lobby/TopLayer.h"
#include "platform/core/Audio.h"
#include "platform/core/Values.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Resources.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "progression/MainBtnLayer.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/rules/HeroSkillManager.h"

// Returns null when the set-up fails, so callers must check before switching scenes. On success
// the scene's child list holds the only reference left from here: addChild takes its own, and
// release gives up the one from new.
engine::Scene* Game::CreateScene() {
    Game* layer = new Game();
    if (!layer->SetUpBattle()) {
        layer->release();
        return nullptr;
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    layer->release();
    return scene;
}

Game::~Game() {
    // Each release pairs with a retain in SetUpBattle. The lists are still null when Layer::init
    // failed there, hence the checks.
    if (arUndead) arUndead->release();
    if (arAttack) arAttack->release();
    if (arBgTiles) arBgTiles->release();
}

// Runs in a fixed order: flags and shared state first, then the object lists, then the overlays
// and background, and last the heroes and timers of the chosen mode, which build on all of these.
bool Game::SetUpBattle() {
    if (!engine::Layer::init()) return false;
    // A new scene: what the lobby alone showed may go; what this one shows is
    // asked for again (most of it decoded during the walk).
    engine::TextureCache::instance().beginScene();
    PreloadBattle(records::Floor());

    GameHelper* helper = records::Helper();
    GameHelperData* helperData = records::HelperData();

    if (helperData->bSound) {
        // Alternates the two tracks by play count: a count of 7 leaves remainder 1 and plays
        // battle_bg2, 8 plays battle_bg1. The count is read before IncreaseGamePlayCount runs
        // below.
        engine::AudioEngine::instance().playBackgroundMusic(
            helperData->nGameCount % 2 != 0 ? "battle_bg2.mp3" : "battle_bg1.mp3", true);
    }

    pPortal = nullptr;
    pKeyBubble = nullptr;
    bPortalOn = false;
    bPortalDue = false;
    nPortalCount = 1;
    ResetEventFlags();
    bKickStun = false;
    bMiniStarted = false;
    bNoWizardBtn = true;
    bNoKnightBtn = true;
    bEndStoryDone = false;
    bStageClear = false;
    nBattleGem = 0;
    bBigTalk = false;
    nStoryStep = 0;
    bRetreat = false;
    helper->nSceneId = SCENE_BATTLE;
    helper->bInBattle = true;
    pKnight = nullptr;
    pWizard = nullptr;
    bBattleOver = false;
    bBossPhase = false;
    pClearLabel = nullptr;
    pBoss = nullptr;
    pBgBase = nullptr;
    bPause = false;
    bTimerStarted = false;
    bExitStarted = false;
    bGuidePaused = false;

    HeroSkillManager* skills = HeroSkillManager::CreateInstance();
    skills->bSkillRunning = false;
    skills->bRecording = false;
    skills->bCommandOpen = false;

    setKeypadEnabled(true);
    Commons::LogEvent("GAME_SCENE", "-");
    helper->IncreaseGamePlayCount();

    // The battle state is reached through CreateInstance and not released by this layer, so every
    // value a new battle depends on is set here explicitly. HP and MP start at the heroes' current
    // stats.
    pLogic = GameLogicManager::CreateInstance();
    pLogic->nUndeadID = 0;
    pLogic->bNewWorker = false;
    pLogic->fHP = static_cast<float>(battle::HeroStat(HERO_DATA_M_HP));
    pLogic->fMP = static_cast<float>(battle::HeroStat(HERO_DATA_MP));
    pLogic->bShortAtk = false;
    pLogic->bLongAtk = false;
    pLogic->bHealing = false;
    pLogic->bMagicAtk = false;
    pLogic->nTick = 0;
    pLogic->nKill = 0;
    pLogic->nBossArt = Commons::GetRandom(false, 2);
    pLogic->bJumpReady = true;
    pLogic->bNewBest = false;
    pLogic->bMiniLock = false;
    pLogic->fSpeed = 1.0f;
    pLogic->bMagicOK = true;
    pLogic->nBigWave = 0;
    pLogic->bLeftKick = false;
    pLogic->bRightKick = false;
    pLogic->bLeftHit = false;
    pLogic->bRightHit = false;
    pLogic->nMiniScore = 0;

    // The extra retain keeps each list alive for the life of the layer; the destructor gives it
    // back. They are made before the builders below, which may fill them.
    arUndead = engine::ObjectArray::create();
    arUndead->retain();
    arAttack = engine::ObjectArray::create();
    arAttack->retain();
    arBgTiles = engine::ObjectArray::create();
    arBgTiles->retain();

    setTouchEnabled(true);

    CreateTopLayer();
    CreateStoryLayer();
    CreateMainBtnLayer();
    CreateBg();

    // One of three modes is set up; bMiniMan wins if both mini flags are set. The mini-games start
    // their own schedulers and never reach SetScheduler from here.
    if (helper->bMiniMan) {
        CreateMiniManBattleBtn();
        MakeMiniManHero();
        CreateSucessCounter();
        SetSchedulerM();
    } else if (helper->bMiniWoMan) {
        CreateMiniWoManBattleBtn();
        MakeMiniWoManHero();
        CreateSucessCounter();
        SetSchedulerW();
    } else {
        CreateBattleBtn();
        MakeHPMP();
        MakeBShow();
        ShowBossGuide();
        MakeClearGuide();
        // With BATTLE_S_G unset the battle stands still until SetScheduler is called later, as
        // FirstStart does.
        if (helperData->BATTLE_S_G) SetScheduler();
        MakeHero();
    }

    SocialManager::CreateInstance()->RecordScore(Commons::FormatText("%d", records::Floor()), "D");
    // Set after the battle's own set-up, so it governs only textures made from here on; RGBA4444
    // takes 16 bits a pixel.
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA4444);
    return true;
}

void Game::ResetEventFlags() {
    events::ClearEventFlags(this);
    bUFOMode = false;
    nGodRuns = 0;
}

void Game::CreateTopLayer() {
    TopLayer* top = TopLayer::create();
    if (!top) return;
    top->setAnchorPoint(engine::Vec2(0, 0));
    top->setPosition(0, 664);
    addChild(top, 5);
    // Shared through the helper so that UpdateCounter can reach it; LeaveBattle clears it again.
    records::Helper()->pTopLayer = top;
}

void Game::CreateStoryLayer() {
    pStoryLayer = StoryLayer::create();
    // Stored even when creation failed, so the helper does not keep an earlier scene's story
    // layer.
    records::Helper()->pStoryLayer = pStoryLayer;
    if (!pStoryLayer) return;
    pStoryLayer->setAnchorPoint(engine::Vec2(0, 0));
    pStoryLayer->setPosition(0, 0);
    // At 11 the story lies over the main buttons at 10 and the top bar at 5.
    addChild(pStoryLayer, 11);
}

void Game::CreateMainBtnLayer() {
    MainBtnLayer* layer = MainBtnLayer::create();
    if (!layer || !layer->InitLayer()) return;
    layer->setAnchorPoint(engine::Vec2(0, 0));
    layer->setPosition(0, 0);
    // The tag is how the forwarding methods below find this layer. If InitLayer fails nothing is
    // added, and those calls do nothing.
    addChild(layer, 10, kTagMainBtnLayer);
    records::Helper()->pMainBtnLayer = layer;
}

void Game::SetScheduler() {
    // Makes repeated calls harmless: the timers are set up once per battle, whether SetUpBattle or
    // FirstStart comes first.
    if (bTimerStarted) return;
    bTimerStarted = true;

    const int floor = records::Floor();
    // The last digit picks the extra spawns. Floor 20 gives 0 and schedules the big enemy; floor
    // 12 gives 2 and schedules the early wave, at 30 seconds for a clear time of 60, or 15 in fast
    // mode; floor 11 gets neither.
    const int e = floor % 10;
    const float cct = static_cast<float>(battle::Stages()->ClearConditionTime());
    const bool fast = battle::FastMode();

    // An interval of 0 runs updateGame on every frame.
    schedule(&Game::updateGame, 0.0f);
    schedule(&Game::GameControll, 1.0f);
    if (e == 0) scheduleOnce(&Game::MakeBigUndead, fast ? 1.0f : 2.0f);
    if (e >= 2) scheduleOnce(&Game::MakePrevUndead, fast ? cct * 0.25f : cct * 0.5f);
    schedule(&Game::MakeUndead, fast ? 0.875f : 1.75f);
    schedule(&Game::NormalWomanTalk, 10.0f);
    schedule(&Game::NormalManTalk, 15.0f);
    schedule(&Game::ChargeMP, 0.19f);
}

void Game::FirstStart() {
    SetScheduler();
}

bool Game::GetStartGameFlag() {
    return bTimerStarted;
}

void Game::CreateStory(const std::string& type, int page) {
    if (pStoryLayer) pStoryLayer->CreateStory(type, page);
}

void Game::CloseMainBtn() {
    if (auto* layer = getChildByTag<MainBtnLayer>(kTagMainBtnLayer)) layer->TouchCloseBtn(nullptr);
}

void Game::ShowCommandWindow() {
    if (auto* layer = getChildByTag<MainBtnLayer>(kTagMainBtnLayer)) layer->ShowCommandWindow();
}

void Game::ShowSkill() {
    if (auto* layer = getChildByTag<MainBtnLayer>(kTagMainBtnLayer)) layer->TouchSkillBtn(nullptr);
}

void Game::ReleseBuyBusy() {
    if (auto* layer = getChildByTag<MainBtnLayer>(kTagMainBtnLayer)) layer->bBuyBusy = false;
}

bool Game::IsZmobieHere() {
    if (!arUndead) return false;
    const std::size_t n = arUndead->count();
    // Four enemies count as a crowd, but two are enough on floor 7: three enemies give false on
    // floor 6 and true on floor 7.
    return n > 3 || (records::Floor() == 7 && n > 1);
}

void Game::UpdateCounter() {
    TopLayer* top = records::Helper()->pTopLayer;
    if (!top) return;
    top->UpdateCoin();
    top->UpdateCash();
}

// Gives UpdateCounter the signature a timer callback needs; the elapsed time is not used.
void Game::MUpdateDia(float) {
    UpdateCounter();
}

void Game::GodAttack() {
    records::Helper();
}

void Game::OnTouchesBegan(const std::vector<engine::Touch*>&) {
    GodAttack();
}

void Game::OnTouchesMoved(const std::vector<engine::Touch*>&) {
    GodAttack();
}

void Game::OnTouchesEnded(const std::vector<engine::Touch*>&) {}

void Game::RegisterTouchHandling() {
    // Mode and priority are set before the base call registers the layer with them. That call must
    // stay qualified: the plain name is overridden to forward here and would recurse without end.
    setTouchMode(engine::TouchMode::AllAtOnce);
    setTouchPriority(0);
    engine::Layer::registerWithTouchDispatcher();
}

// Sorts nodes by tag: 100 and up are enemies, 10 to 15 attack objects, 80 the guide banner, 60 the
// HP group, and anything else is simply removed. Lists are updated before the node leaves the
// tree, since removal may free it.
void Game::ObjctMoveFinished(engine::Node* node) {
    if (!node) return;
    const int tag = node->getTag();
    if (tag >= kTagUndeadBase) {
        // Only an enemy sprite (a direct child) takes its record along.
        if (node->getParent() == this && arUndead) {
            for (std::size_t i = 0; i < arUndead->count(); ++i) {
                auto* item = arUndead->at<UndeadItem>(i);
                if (item && item->nID + kTagUndeadBase == tag) {
                    arUndead->removeObjectAtIndex(i);
                    // Removing shifts the later entries down, so the loop stops at once instead of
                    // going on with a stale index.
                    break;
                }
            }
        }
        node->removeFromParentAndCleanup(true);
    } else if (tag >= kAttackMagic && tag <= kAttackHelperCreature) {
        if (arAttack) arAttack->removeObject(node);
        node->removeFromParentAndCleanup(true);
    } else if (tag == kTagGuideBanner) {
        // Closed first, while the banner is still in the tree, because closing is what resumes a
        // battle the guide froze.
        FieldGuideClose(nullptr);
        node->removeFromParentAndCleanup(true);
    } else if (tag == kTagHpGroup) {
        // The HP bar group stays.
    } else {
        node->removeFromParentAndCleanup(true);
    }
}

// Tear-down order matters: the shared pointers are compared while the overlays are still alive,
// then the children go, and only then are caches purged, when the battle's nodes no longer hold
// their images.
void Game::LeaveBattle() {
    // The shared pointers are dropped only while they still name this
    // battle's overlays (the next scene sets its own before this one leaves).
    GameHelper* helper = records::Helper();
    auto mine = [this](engine::Node* n) { return n && n->getParent() == this; };
    if (mine(helper->pTopLayer)) helper->pTopLayer = nullptr;
    if (mine(helper->pStoryLayer)) helper->pStoryLayer = nullptr;
    if (mine(helper->pMainBtnLayer)) helper->pMainBtnLayer = nullptr;

    removeAllChildrenWithCleanup(true);
    // The story layer was held only as a child, so the pointer is dropped with it and CreateStory
    // becomes a no-op.
    pStoryLayer = nullptr;
    unregisterWithTouchDispatcher();
    engine::PurgeUnusedCaches();
    // Calls the base version by name, because Game::onExit leads back into this method.
    engine::Layer::onExit();
}

void Game::onExit() {
    LeaveBattle();
}
