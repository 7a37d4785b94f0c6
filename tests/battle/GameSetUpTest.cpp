// Battle scene creation, set-up, timers, node disposal and tear-down.

#include "battle/BattleFixture.h"
#include "lobby/StoryLayer.h"
#include "lobby/TopLayer.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Texture.h"
#include "progression/MainBtnLayer.h"
#include "state/rules/HeroManager.h"

namespace battletest {
namespace {

// Each test opens a battle through the fixture, advances simulated time, and then looks at the
// layer's children, its scheduled callbacks, the shared logic state and the captured log or host
// calls. The logic, helper and save objects outlive a battle, so several tests dirty them first or
// open battles in a row to see what set-up and exit reset. Tests concerned only with timers or
// node disposal set bRetreat, which keeps contact between heroes and enemies out of the result.
class BattleSetUpTest : public BattleFixture {
  protected:
    // Counts small waves by their log line. The whole line must match, and the count covers
    // everything since the capture was last cleared, so tests clear it before they start timing.
    static int Waves() { return CountLog("MAKEUNDEAD 2"); }
    static int CountLog(const std::string& line) {
        int n = 0;
        for (const auto& l : LogLines()) n += l == line ? 1 : 0;
        return n;
    }
};

TEST_F(BattleSetUpTest, SceneHoldsOneBattleLayerWithItsOverlays) {
    // Both host calls are made while the battle opens, so their answers have to be in place
    // beforehand.
    host().setAnswer("LogEvent", "");
    host().setAnswer("RecordScore", "");
    Game* game = OpenBattle(3);
    ASSERT_NE(game, nullptr);
    GameHelper* helper = Helper();
    EXPECT_EQ(helper->nSceneId, SCENE_BATTLE);

    ASSERT_NE(helper->pTopLayer, nullptr);
    EXPECT_EQ(helper->pTopLayer->getParent(), game);
    EXPECT_EQ(helper->pTopLayer->getZOrder(), 5);
    EXPECT_EQ(helper->pTopLayer->getPosition(), engine::Vec2(0, 664));

    ASSERT_NE(game->pStoryLayer, nullptr);
    // The layer is reachable through the helper and through the battle itself; both pointers must
    // name the same object, or code using one would miss changes made through the other.
    EXPECT_EQ(helper->pStoryLayer, game->pStoryLayer);
    EXPECT_EQ(game->pStoryLayer->getZOrder(), 11);

    auto* buttons = game->getChildByTag<MainBtnLayer>(kTagMainBtnLayer);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(helper->pMainBtnLayer, buttons);
    EXPECT_EQ(buttons->getZOrder(), 10);

    EXPECT_NE(game->getChildByTag(kTagProgressPath), nullptr);
    EXPECT_NE(game->getChildByTag(kTagBossIcon), nullptr);
    EXPECT_NE(game->pBgBase, nullptr);
    EXPECT_NE(game->pFlash, nullptr);
    EXPECT_TRUE(game->isKeypadEnabled());
    EXPECT_TRUE(game->isTouchEnabled());

    EXPECT_EQ(CallsTo({"LogEvent"}), (std::vector<std::string>{"LogEvent GAME_SCENE -"}));
    EXPECT_EQ(CallsTo({"RecordScore"}), (std::vector<std::string>{"RecordScore 3 D"}));
    // This format is global to the texture cache, so it stays in force for textures loaded after
    // the battle has opened.
    EXPECT_EQ(engine::TextureCache::defaultAlphaPixelFormat(), engine::PixelFormat::RGBA4444);
}

// Every value written here differs from the one expected after set-up, so a field that set-up
// forgets keeps its old value and fails. The battle uses the same logic object, as the pLogic
// check confirms.
TEST_F(BattleSetUpTest, SetUpResetsTheStateLeftByTheLastBattle) {
    GameLogicManager* logic = Logic();
    logic->nKill = 7;
    logic->fSpeed = 0.1f;
    logic->nTick = 30;
    logic->nBigWave = 4;
    logic->bNewWorker = true;
    logic->bMiniLock = true;
    logic->nUndeadID = 500;
    logic->fHP = 1;
    HeroSkillManager* skills = HeroSkillManager::CreateInstance();
    skills->bRecording = skills->bCommandOpen = skills->bSkillRunning = true;

    Game* game = OpenBattle(1);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->pLogic, logic);
    EXPECT_EQ(logic->nKill, 0);
    EXPECT_FLOAT_EQ(logic->fSpeed, 1.0f);
    EXPECT_EQ(logic->nBigWave, 0);
    EXPECT_FALSE(logic->bNewWorker || logic->bMiniLock);
    EXPECT_TRUE(logic->bJumpReady && logic->bMagicOK);
    EXPECT_TRUE(logic->nBossArt == 1 || logic->nBossArt == 2);
    // HP was lowered to 1 above, so this proves a refill from the hero data and not just an
    // untouched full value.
    EXPECT_FLOAT_EQ(logic->fHP,
                    static_cast<float>(HeroManager::CreateInstance()->GetHeroData(HERO_DATA_M_HP)));
    EXPECT_FLOAT_EQ(logic->fMP, static_cast<float>(HeroManager::CreateInstance()->GetHeroData(HERO_DATA_MP)));
    // The boss preview used id 1.
    EXPECT_EQ(logic->nUndeadID, 1);
    EXPECT_FALSE(skills->bRecording || skills->bCommandOpen || skills->bSkillRunning);

    EXPECT_EQ(game->nPortalCount, 1);
    EXPECT_TRUE(game->bNoWizardBtn && game->bNoKnightBtn);
    EXPECT_FALSE(game->bBattleOver || game->bRetreat || game->bPause || game->bBossPhase);
    EXPECT_FALSE(game->bUsedGetDia || game->bUsedJenkever || game->bPuppyShield || game->bUFOMode);
    // The preview takes an id but does not join the enemy array, so the field starts empty.
    EXPECT_TRUE(Enemies(game).empty());
}

// The track depends on the play count before this battle: 0 and 6 are even and give the first
// track, 1 is odd and gives the second. With sound off no track starts, yet the count still goes
// up.
TEST_F(BattleSetUpTest, MusicFollowsSoundAndThePlayCountParity) {
    struct Case {
        bool sound;
        int countBefore;
        const char* music;
    } cases[] = {{true, 0, "battle_bg1.mp3"},
                 {true, 1, "battle_bg2.mp3"},
                 {true, 6, "battle_bg1.mp3"},
                 {false, 1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countBefore);
        HelperData()->bSound = c.sound;
        HelperData()->nGameCount = c.countBefore;
        // Cleared before opening, because the music starts during set-up and calls from the
        // previous case would be counted too.
        engine::AudioEngine::instance().clearCalls();
        ASSERT_NE(OpenBattle(1), nullptr);
        std::vector<std::string> music;
        for (const auto& call : engine::AudioEngine::instance().calls()) {
            // Other audio calls are recorded in the same list, so only those that start background
            // music are kept.
            if (call.rfind("playBackgroundMusic", 0) == 0) music.push_back(call);
        }
        if (c.music)
            EXPECT_EQ(music,
                      (std::vector<std::string>{std::string("playBackgroundMusic ") + c.music + " loop"}));
        else
            EXPECT_TRUE(music.empty());
        EXPECT_EQ(HelperData()->nGameCount, c.countBefore + 1);
    }
}

// Big waves belong to the tenth floor and the mid-stage enemy to floors 12 and 19, while floor 11
// has neither. The six common callbacks run on every floor in the table.
TEST_F(BattleSetUpTest, TimersPerFloorKindAndSpeed) {
    struct Case {
        int floor;
        bool fast;
        bool bigWaves;
        bool midStage;
    } cases[] = {{10, false, true, false}, {10, true, true, false}, {11, false, false, false},
                 {12, false, false, true}, {12, true, false, true}, {19, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor << (c.fast ? " fast" : ""));
        // The speed is set before the battle opens, so the timers are started with the intervals
        // for that speed.
        Energy()->bIsDouble = c.fast;
        Game* game = OpenBattle(c.floor);
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(game->bTimerStarted);
        for (auto fn : {&Game::updateGame, &Game::GameControll, &Game::MakeUndead, &Game::NormalWomanTalk,
                        &Game::NormalManTalk, &Game::ChargeMP}) {
            EXPECT_TRUE(game->isScheduled(fn));
        }
        EXPECT_EQ(game->isScheduled(&Game::MakeBigUndead), c.bigWaves);
        EXPECT_EQ(game->isScheduled(&Game::MakePrevUndead), c.midStage);
        game->bRetreat = true;  // no contact resolution while the timers are timed

        engine::LogCapture::instance().clear();
        const double wave = c.fast ? 0.875 : 1.75;
        const double bigStart = c.fast ? 1.0 : 2.0;
        // The checks bracket each due time by 0.05 s. At normal speed the clock reads 1.70 with no
        // wave, then 1.80 with one.
        StepSeconds(wave - 0.05);
        EXPECT_EQ(Waves(), 0);
        StepSeconds(0.1);
        EXPECT_EQ(Waves(), 1);
        if (c.bigWaves) {
            // From 1.80 this step leads to 1.95, just short of the 2.0 s start of the big waves,
            // and the next to 2.05. The last step adds 1.5 and ends at 3.55, past the second small
            // wave at 3.5. Double speed follows the same path with 0.95, 1.05 and 1.80.
            StepSeconds(bigStart - wave - 0.1);
            EXPECT_FALSE(game->isScheduled(&Game::MakeBigUndeadReal));
            StepSeconds(0.1);
            EXPECT_TRUE(game->isScheduled(&Game::MakeBigUndeadReal));
            StepSeconds(2 * wave - bigStart);
        } else {
            // This also ends 0.05 s after the second wave is due, so the count below holds for
            // both branches.
            StepSeconds(wave);
        }
        EXPECT_EQ(Waves(), 2);
        Energy()->bIsDouble = false;
    }
}

TEST_F(BattleSetUpTest, MidStageEnemyComesAtHalfTheClearTime) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        Energy()->bIsDouble = fast;
        Game* game = OpenBattle(12);  // clear time 42
        ASSERT_NE(game, nullptr);
        game->bRetreat = true;
        // Double speed halves the clear time as well, so half of it is a quarter of 42: 10.5 s
        // instead of 21 s.
        const double at = fast ? 42 * 0.25 : 42 * 0.5;
        auto bigs = [&] {
            int n = 0;
            // Stage bosses can be of the same kind, so they are left out of the count.
            for (UndeadItem* e : Enemies(game)) n += e->nType == UNDEAD_BIG && !e->bStageBoss ? 1 : 0;
            return n;
        };
        StepSeconds(at - 0.1);
        EXPECT_EQ(bigs(), 0);
        StepSeconds(0.2);
        EXPECT_EQ(bigs(), 1);
        // The callback fires once and removes itself, so no second mid-stage enemy follows.
        EXPECT_FALSE(game->isScheduled(&Game::MakePrevUndead));
    }
    Energy()->bIsDouble = false;
}

// With BATTLE_S_G false the scene is built in full, but no timer runs until FirstStart is called.
// Three seconds of frames therefore leave the tick at 0.
TEST_F(BattleSetUpTest, FirstBattleOfAFreshSaveWaitsForTheIntroStory) {
    HelperData()->BATTLE_S_G = false;
    Game* game = OpenBattle(1);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->bTimerStarted);
    EXPECT_FALSE(game->GetStartGameFlag());
    EXPECT_FALSE(game->isScheduled(&Game::GameControll));
    EXPECT_FALSE(game->isScheduled(&Game::MakeUndead));
    EXPECT_NE(game->getChildByTag(kTagProgressPath), nullptr);
    StepSeconds(3);
    EXPECT_EQ(Logic()->nTick, 0);
    game->FirstStart();
    EXPECT_TRUE(game->GetStartGameFlag());
    EXPECT_TRUE(game->isScheduled(&Game::MakeUndead));
}

TEST_F(BattleSetUpTest, ASecondSetSchedulerStartsNothingAgain) {
    Game* game = OpenBattle(1);
    ASSERT_NE(game, nullptr);
    game->bRetreat = true;
    engine::LogCapture::instance().clear();
    StepSeconds(1.0);
    // A story page closing calls FirstStart: the running timers keep their
    // count-down (a restart would push the first wave back).
    game->FirstStart();
    game->SetScheduler();
    // The clock now reads 1.8 s, just past the first wave at 1.75 s. Had the calls above restarted
    // the timers at 1.0 s, that wave would not come before 2.75 s.
    StepSeconds(0.8);
    EXPECT_EQ(Waves(), 1);
    StepSeconds(2.0);
    // At 3.8 s a one-second tick has fired three times; a callback scheduled twice would have
    // counted further.
    EXPECT_EQ(Logic()->nTick, 3);
}

// Floor 7 answers true from two enemies on, while floor 3 needs four. Floor 8, with two enemies,
// shows that the lower threshold does not carry over to its neighbour.
TEST_F(BattleSetUpTest, ZombieCountQuestionDependsOnFloorSeven) {
    struct Case {
        int floor;
        int enemies;
        bool answer;
    } cases[] = {{7, 2, true}, {8, 2, false}, {7, 1, false}, {3, 4, true}, {7, 4, true}, {3, 3, false}};
    for (const Case& c : cases) {
        Game* game = OpenBattle(c.floor);
        ASSERT_NE(game, nullptr);
        for (int i = 0; i < c.enemies; ++i)
            game->arUndead->addObject(Logic()->GetUndead(UNDEAD_SMALL1, false));
        EXPECT_EQ(game->IsZmobieHere(), c.answer) << c.floor << "/" << c.enemies;
    }
}

TEST_F(BattleSetUpTest, FinishedNodesAreDisposedOfByTag) {
    Game* game = OpenBattle(1);
    ASSERT_NE(game, nullptr);
    game->bRetreat = true;
    UndeadItem* a = Logic()->GetUndead(UNDEAD_SMALL1, false);
    UndeadItem* b = Logic()->GetUndead(UNDEAD_SMALL1, false);
    game->arUndead->addObject(a);
    game->arUndead->addObject(b);
    engine::Node* spriteA = engine::Node::create();
    // The tag ties a sprite to its record: the enemy id plus the base. Disposal uses it to find
    // the entry to drop from the enemy array.
    game->addChild(spriteA, 4, a->nID + kTagUndeadBase);
    // A node with b's tag that is not a direct child of the layer.
    engine::Node* holder = engine::Node::create();
    game->addChild(holder, 4);
    engine::Node* nested = engine::Node::create();
    holder->addChild(nested, 0, b->nID + kTagUndeadBase);

    game->ObjctMoveFinished(spriteA);
    EXPECT_EQ(spriteA->getParent(), nullptr);
    EXPECT_EQ(Enemies(game), (std::vector<UndeadItem*>{b}));
    // The nested node leaves its parent, but its record stays in the array although the tag
    // matches, because the node is not a direct child of the battle layer.
    game->ObjctMoveFinished(nested);
    EXPECT_EQ(Enemies(game), (std::vector<UndeadItem*>{b}));
    EXPECT_EQ(holder->getChildrenCount(), 0u);

    engine::Node* magic = engine::Node::create();
    game->addChild(magic, 7, kAttackMagic);
    game->arAttack->addObject(magic);
    // An attack node has to leave both the layer and the attack array.
    game->ObjctMoveFinished(magic);
    EXPECT_EQ(game->arAttack->count(), 0u);
    EXPECT_EQ(game->getChildByTag(kAttackMagic), nullptr);

    engine::Node* hpGroup = engine::Node::create();
    game->addChild(hpGroup, 5, kTagHpGroup);
    // The HP group is the exception: it is still attached after the call.
    game->ObjctMoveFinished(hpGroup);
    EXPECT_EQ(hpGroup->getParent(), game);

    engine::Node* coin = engine::Node::create();
    game->addChild(coin, 8, 50);
    game->ObjctMoveFinished(coin);
    EXPECT_EQ(coin->getParent(), nullptr);
}

TEST_F(BattleSetUpTest, LeavingTheBattleLeavesNothingBehind) {
    Game* game = OpenBattle(10);
    ASSERT_NE(game, nullptr);
    StepSeconds(3);
    // The extra reference keeps the layer alive after its scene is replaced, so its members can
    // still be read. It is paired with the release at the end.
    game->retain();
    engine::AnimationCache::instance().addAnimation(engine::Animation::create(), "left over");
    ASSERT_GT(game->getChildrenCount(), 0u);

    // The frames stepped next let the scene change take place; the checks below need the old layer
    // to have exited.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    StepFrames();
    EXPECT_EQ(game->getChildrenCount(), 0u);
    EXPECT_EQ(game->pStoryLayer, nullptr);
    EXPECT_EQ(engine::AnimationCache::instance().count(), 0u);
    EXPECT_EQ(Helper()->pTopLayer, nullptr);
    EXPECT_EQ(Helper()->pStoryLayer, nullptr);
    EXPECT_EQ(Helper()->pMainBtnLayer, nullptr);
    // A tick that stands still for five seconds shows that no timer of the old battle is running
    // any more.
    const int tick = Logic()->nTick;
    StepSeconds(5);
    EXPECT_EQ(Logic()->nTick, tick);
    game->release();
}

TEST_F(BattleSetUpTest, TheNextScenesOverlaysSurviveTheBattlesExit) {
    ASSERT_NE(OpenBattle(1), nullptr);
    // A second battle replaces the first: its overlays are the ones kept.
    Game* second = OpenBattle(2);
    ASSERT_NE(second, nullptr);
    // The first battle's exit must not clear helper pointers that by now name the second battle's
    // layers.
    StepFrames();
    EXPECT_EQ(RunningGame(), second);
    ASSERT_NE(Helper()->pTopLayer, nullptr);
    EXPECT_EQ(Helper()->pTopLayer->getParent(), second);
    EXPECT_EQ(Helper()->pStoryLayer, second->pStoryLayer);
}

TEST_F(BattleSetUpTest, TouchingTheFieldChangesNothing) {
    Game* game = OpenBattle(1);
    ASSERT_NE(game, nullptr);
    // Two seconds is past the first wave at 1.75 s, so the taps reach a field already in play.
    StepSeconds(2);
    const std::size_t children = game->getChildrenCount();
    const float hp = Logic()->fHP;
    Tap(200, 400);
    Tap(60, 330);
    EXPECT_EQ(game->getChildrenCount(), children);
    EXPECT_FLOAT_EQ(Logic()->fHP, hp);
    EXPECT_FALSE(game->bPause);
}

}  // namespace
}  // namespace battletest
