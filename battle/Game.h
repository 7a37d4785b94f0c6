#pragma once
// The battle layer: every floor battle and both mini-games run on it. It owns
// the battle's node tree, the enemy and attack-object lists and the battle
// flags; the battle state proper lives in GameLogicManager (pLogic).
//
// The bodies are split by theme over two folders. battle/: Game.cpp (scene,
// set-up, timers, tear-down, forwarding), GameClock.cpp (clock, spawners,
// boss), GameBackground.cpp, GameBoard.cpp, GameStageEnd.cpp, GamePause.cpp,
// GameStory.cpp, GameHeroes.cpp, GameHpMp.cpp, GameButtons.cpp and
// GameUpdate.cpp (the frame step). events/: MysteryPortal.cpp and
// PortalEvents.cpp (the portal and its draw), GiftEvents.cpp, HelperEvents.cpp,
// MassEvents.cpp, CameoEvents.cpp (the events), GameMagic.cpp (wizard magic),
// KickGame.cpp and JumpGame.cpp (the mini-games).

#include <string>
#include <vector>

#include "platform/scene/Layer.h"

namespace engine {
class LabelTTF;
class MenuItem;
class MenuItemImage;
class ObjectArray;
class Sprite;
class Touch;
}  // namespace engine

class StoryLayer;
class GameLogicManager;
class UndeadItem;

// Node tags of the battle layer's children.
enum BattleNodeTag {
    kTagMainBtnLayer = 20,   // main button layer (the clear walk's dwarf also carries 20, added later)
    kTagHpGroup = 60,        // HP bar group; ObjctMoveFinished leaves it in place
    kTagMpGroup = 65,        // mana bar group
    kTagProgressPath = 67,   // progress path; its spot is its child tag 20
    kTagNoticePopup = 70,    // notice popup panel
    kTagNoticeDim = 71,      // notice popup dim layer
    kTagIntroBoss = 73,      // the dark girl of the intro story
    kTagBossIcon = 75,       // boss icon of the progress board
    kTagGuideBanner = 80,    // guide banner
    kTagGuideCatcher = 81,   // guide tap catcher
    kTagTalkBlocker = 90,    // blocker holding a big talk box
    kTagMysteryPortal = 95,  // mystery portal
    kTagUndeadBase = 100,    // enemy sprite: 100 + nID
};

// Tags on other nodes.
constexpr int kTagCurseIcon = 110;    // curse icon on a hero sprite
constexpr int kTagBurnEffect = 90;    // burning-hit effect on an enemy sprite
constexpr int kTagUndeadHpBack = 20;  // HP bar back on an enemy sprite
constexpr int kTagUndeadHpFill = 30;  // HP bar fill, child of the back
constexpr int kTagUndeadLevel = 80;   // level label on an enemy sprite
constexpr int kTagProgressSpot = 20;  // the spot on the progress path

// Node tags of attack objects (arAttack).
enum AttackObjectTag {
    kAttackMagic = 10,
    kAttackBlackHole = 11,
    kAttackBigUndead = 12,
    kAttackSmallUndead = 13,
    kAttackHelperFigure = 14,
    kAttackHelperCreature = 15,
};

class Game : public engine::Layer {
  public:
    // A new scene holding a new battle layer that has run SetUpBattle; the
    // scene holds no layer when the set-up fails.
    static engine::Scene* CreateScene();

    // --- virtual operations, in slot order ---
    ~Game() override;
    virtual bool SetUpBattle();
    virtual void LeaveBattle();
    virtual void OnTouchesBegan(const std::vector<engine::Touch*>& touches);
    virtual void OnTouchesMoved(const std::vector<engine::Touch*>& touches);
    virtual void OnTouchesEnded(const std::vector<engine::Touch*>& touches);
    virtual void RegisterTouchHandling();
    virtual void OnBackKey();

    // Engine entry points forwarding to the operations above.
    void onExit() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override { OnTouchesBegan(touches); }
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override { OnTouchesMoved(touches); }
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override { OnTouchesEnded(touches); }
    void registerWithTouchDispatcher() override { RegisterTouchHandling(); }
    void keyBackClicked() override { OnBackKey(); }
    const char* kindName() const override { return "Game"; }

    // --- battle layer: set-up, timers, forwarding ---
    void SetScheduler();
    void FirstStart();
    bool GetStartGameFlag();
    void CreateTopLayer();
    void CreateStoryLayer();
    void CreateMainBtnLayer();
    void CreateStory(const std::string& type, int page);
    void CloseMainBtn();
    void ReleseBuyBusy();
    void ShowCommandWindow();
    void ShowSkill();
    bool IsZmobieHere();
    void UpdateCounter();
    void MUpdateDia(float dt);
    void GodAttack();
    // Action-end disposal of a finished node, by its tag.
    void ObjctMoveFinished(engine::Node* node);

    // --- stage end and return to the lobby ---
    void GameClear();
    void GoBackMain(engine::Node* node);
    void GoBack(float dt);
    void MakeKey(const engine::Vec2& point);
    void UndeadRealBossFinished(engine::Node* node);
    void BackBack(bool fromPause);
    void GoBackFail(float dt);
    void GameOver_Delay_For_Screen(float dt);
    void GameOverMake();
    void MakeGameOver();
    void GoGameOver(float dt);
    // Starts decoding the lobby's images on the loader threads, so the
    // switch back finds them ready (each is queued once).
    static void PreloadLobby();
    // Queues what a battle on the floor shows: the battle's list, the floor's
    // backdrop and enemy families, the heroes' frames, the chosen magic's
    // pictures and the shared panels.
    static void PreloadBattle(int floor);
    // The pictures a cast of the wizard's magic kind (1..8) shows.
    static std::vector<std::string> MagicImages(int kind);
    // Switches to a new lobby scene.
    static void ToLobby();
    void LastUndeadTalk(engine::Node* node);
    void FieldGuideClose(engine::RefObject* sender);
    void CreateGameOver();
    void ShowPercent();
    void ScreenCapture();
    void CreatePostBtn(float dt);
    void PostingCallback(engine::RefObject* sender);
    void PercentClose(engine::RefObject* sender);
    void BestEffect();
    void GameOverShowAd();
    void EnableMasic();

    // --- battle story and chatter ---
    void ShowBigTalk(const std::string& text, int talkType);
    void CloseBigTalk(engine::RefObject* sender);
    void ShowSmallTalk(engine::Node* sprite, const std::string& text, int fontSize, float delay);
    void ShowMiddleTalk(engine::Node* sprite, const std::string& text, int fontSize, float delay);
    void BattleStory1(float dt);
    void BattleStoryCheck(float dt);
    void BattleStory2();
    void BattleStory3(float dt);
    void BattleEndStory1(float dt);
    void BattleEndStoryCheck(float dt);
    void BattleEndStory2(float dt);
    void DisapearBoss();
    void NormalWomanTalk(float dt);
    void NormalManTalk(float dt);
    void TalkNormal();
    void ShowTalk(const std::string& text);
    void CloseTalk();

    // --- pause, back key, guides and popups ---
    void GamePauseAll();
    void GameResumeAll();
    void OpenPause();
    void GamePause();
    void FieldGuide(bool pause, bool large, const std::string& text, int seconds);
    void ShowPopup(const std::string& text);
    void PopupClose(engine::RefObject* sender);
    void AndroidGamePopup();
    void AndroidGameClose(engine::RefObject* sender);
    void GoAchieve(engine::RefObject* sender);
    void GoRank(engine::RefObject* sender);
    void GoGoogleLogInOut(engine::RefObject* sender);
    void AndroidGameClosePopup();
    void GoFinishClose(engine::RefObject* sender);
    void AndroidGameClose2(engine::RefObject* sender);
    void GoClosePopup(engine::RefObject* sender);
    void GameResume(engine::RefObject* sender);
    void PauseCheck(float dt);
    void GoMain(engine::RefObject* sender);
    void GoReview(engine::RefObject* sender);
    void DoneReview(engine::RefObject* sender);
    void ShowHealGuide();
    void GoBackRealMain();
    void KeyGuide();
    void KeyGuideReal();
    void ClearMemory();

    // --- per-frame update ---
    void updateGame(float dt);
    void UndeadEnble(engine::Node* node);
    void UndeadFireDone(engine::Node* node);
    void UndeadFinished(engine::Node* node);
    void UndeadFinished2(engine::Node* node);
    void ObjctDieMoveFinished(engine::Node* node);
    void RealBossFinished(engine::Node* node);
    void LahelMoveFinished(engine::Node* node);
    void ShotBowDone(engine::Node* node);

    // --- scrolling background ---
    void CreateBg();
    void StartBg(engine::Node* node);
    void StopBg(engine::Node* node);
    void BossRun(float dt);

    // --- stage clock, spawning and the boss ---
    void GameControll(float dt);
    void MakeUndead(float dt);
    void MakePrevUndead(float dt);
    void MakeBigUndead(float dt);
    void MakeBigUndeadReal(float dt);
    void MakeBoss();
    void BossBattle(engine::Node* node);
    void CreateBoss();
    void MatchBoss();
    void StartPetAttack();
    void PetAttack();
    void HeroBow();
    void HeroJump();
    void ShotBow(engine::Node* node);
    void AfterShotBow(engine::Node* node);

    // --- stage progress board and boss guide ---
    void MakeBShow();
    void ShowBossGuide();
    void MakeClearGuide();

    // --- heroes ---
    void MakeHero();
    void MakeMiniManHero();
    void MakeMiniWoManHero();
    void HeroSetDefaultLocation();
    void HeroWalk();
    void HeroinWalk();
    void HealAction();
    void God_Skill_Zombie_Stop();
    void God_Skill_Zombie_Release();
    void TouchDelay(float dt);
    void StartAdventure(float dt);

    // --- hit points and mana ---
    void MakeHPMP();
    void UpdateHP();
    void UpdateMP();
    void ChargeMP(float dt);
    void ManaRecoverCallBack(engine::RefObject* sender);
    void UseMP(bool onKnight);
    void ChargeHP(int amount);
    void UseHP(int amount);
    void HealMagicReal(engine::Node* node);
    void MMPCrash(float dt);
    void MKnightHPCrash(float dt);
    void ShowWarningNeedMP();
    void SetUseMPLabel(engine::MenuItem* item);

    // --- battle buttons ---
    void CreateBattleBtn();
    void EnableBtn(float dt);
    void MakeCoolTimeCover(engine::MenuItem* item, float seconds);
    void ShortATKCallBack(engine::RefObject* sender);
    void LongATKCallBack(engine::RefObject* sender);
    void HealCallBack(engine::RefObject* sender);
    void AttackCallBack(engine::RefObject* sender);
    void ShortATKDone(float dt);
    void LongATKDone(float dt);
    void HealDone(float dt);
    void AttackDone(float dt);
    void firstBtnGuide(float dt);

    // --- portal events, magic and mini-games ---
    void MakeMPotal(const engine::Vec2& point, const engine::Size& size);
    void DoingMPotal(engine::RefObject* sender);
    void MakeMagic();
    void ChangeGameSpeed();
    void MCurseMP();
    void MCurseHP();
    void MGetDia(const engine::Vec2& point, const engine::Size& size);
    bool IsUFO_Mode();
    void ChangeEnemySize(float factor);
    void CreateMiniManBattleBtn();
    void CreateMiniWoManBattleBtn();
    void CreateSucessCounter();
    void SetSchedulerM();
    void SetSchedulerW();
    void MakeUndeadM(float dt);
    void MakeUndeadW(float dt);
    void Start_mini_game_flag(float dt);
    // Portal (events/MysteryPortal.cpp).
    void MPotalDone(engine::Node* node);
    void StartPortalEvent(int index, const engine::Vec2& point, const engine::Size& size);
    // Confused enemy, crossing helpers and curses (events/PortalEvents.cpp).
    void MCallUndead(bool big);
    void MSoccer();
    void MPlain();
    void MSpear();
    // Diamonds, bubbles, guard dog, eggs (events/GiftEvents.cpp).
    void MBubble();
    void MPuppy();
    void Release_MPuppy(float dt);
    void MRice(const engine::Vec2& point, const engine::Size& size);
    // Wizard magic and weather (events/GameMagic.cpp).
    void IceEnable(engine::Node* node);
    void IceMagicDone(engine::Node* node);
    void IceFreeze();
    void IceOverlays();
    void SnowEffect();
    void RainEffect();
    void FlowerEffect();
    void HealEffectGo(float dt);
    void GoIceAngel(engine::RefObject* sender);
    void IceAngelDone(engine::Node* node);
    // Mass-effect events (events/MassEvents.cpp).
    void MDeath();
    void MAllDie_PreAction(float dt);
    void MAllDie(float dt);
    void MBlackHole();
    void MWatch();
    void Release_MWatch(float dt);
    void MUFO(const engine::Vec2& point, const engine::Size& size);
    void Release_MUFO(float dt);
    void MAssassin();
    void MAssDie(float dt);
    void MGod();
    void MGodChange(float dt);
    void MRain();
    // Helper-figure events (events/HelperEvents.cpp).
    void MTaekwondo();
    void MCatDog();
    void MBlackAngel();
    void MZombie();
    void MMurder();
    void MHero();
    void MDino();
    void MRobot();
    void MLupper();
    // Partner cameos (events/CameoEvents.cpp).
    void MMordwell();
    void MQuimbey();
    void MSnellow();
    void MVorpley();
    void MTibbler();
    void MPlenwick();
    void MChevrib();
    void MGrantlow();
    void MSorvelt();
    void MCorrimay();
    void MGlobbern();
    void MFrellick();
    void MYorrowin();
    void MWembrow();
    void MScubbly(const engine::Vec2& point, const engine::Size& size);
    void MPockridge();
    void MKesselby();
    void MRudleck();
    void MOxbarrow();
    void MTrondle();
    void MQuaddle();
    void MVintrel();
    void MPlovett();
    void MHabberly();
    void MNimbrose();
    void MWobbet();
    void MJenkever();
    // Kick mini-game (events/KickGame.cpp).
    void LeftKick(engine::RefObject* sender);
    void RightKick(engine::RefObject* sender);
    void ReleaseLeftKick(float dt);
    void ReleaseRightKick(float dt);
    void NoLeftKick(float dt);
    void NoRightKick(float dt);
    void NoReleaseLeftKick(float dt);
    void NoReleaseRightKick(float dt);
    void MakeManMiniUndead(int side, int targetX);
    void LeftCheck();
    void RightCheck();
    void PuckSound(float dt);
    void ShowMiniManGameResult();
    // Jump mini-game (events/JumpGame.cpp).
    void JumpJump(engine::RefObject* sender);
    void JumpDone(engine::Node* node);

    // --- fields, in declaration order ---
    StoryLayer* pStoryLayer = nullptr;
    engine::ObjectArray* arBgTiles = nullptr;  // owned
    GameLogicManager* pLogic = nullptr;
    engine::Sprite* pKnight = nullptr;
    engine::Sprite* pWizard = nullptr;
    engine::Node* pIceAngel = nullptr;
    engine::Sprite* pPet = nullptr;
    engine::Sprite* pBoss = nullptr;
    engine::ObjectArray* arUndead = nullptr;  // owned; UndeadItem records
    engine::ObjectArray* arAttack = nullptr;  // owned; attack-object nodes
    engine::Sprite* pBgBase = nullptr;
    engine::Sprite* pFlash = nullptr;
    engine::Sprite* pStunMark = nullptr;
    bool bBossPhase = false;
    bool bTimerStarted = false;
    bool bPause = false;
    bool bBigTalk = false;
    int nStoryStep = 0;
    bool bStageClear = false;
    bool bEndStoryDone = false;
    bool bNoWizardBtn = false;
    bool bNoKnightBtn = false;
    int nHeroHitCount = 0;
    int nBattleGem = 0;
    bool bPortalOn = false;
    engine::MenuItem* pPortal = nullptr;
    bool bPortalDue = false;
    int nPortalCount = 0;
    // Once-per-battle portal event flags and event state.
    bool bUsedGetDia = false, bUsedCurseHP = false, bUsedCurseMP = false, bUsedBlackHole = false,
         bUsedRice = false, bUsedDeath = false, bUsedPlain = false, bUsedSpear = false, bUsedSoccer = false,
         bUsedUFO = false, bUsedTaekwondo = false, bUsedWatch = false, bUsedZombie = false,
         bUsedBubble = false, bUsedGod = false;
    int nGodRuns = 0;
    bool bUsedAssassin = false, bUsedBlackAngel = false, bUsedCatDog = false, bUsedRain = false,
         bUsedHero = false, bUsedMurder = false;
    bool bPuppyShield = false;
    bool bUFOMode = false;
    bool bUsedDino = false, bUsedRobot = false, bUsedLupper = false;
    bool bUsedMordwell = false, bUsedQuimbey = false, bUsedSnellow = false, bUsedVorpley = false,
         bUsedTibbler = false, bUsedPlenwick = false, bUsedChevrib = false, bUsedGrantlow = false,
         bUsedSorvelt = false, bUsedCorrimay = false, bUsedGlobbern = false, bUsedFrellick = false,
         bUsedYorrowin = false, bUsedWembrow = false, bUsedScubbly = false, bUsedPockridge = false,
         bUsedKesselby = false, bUsedRudleck = false, bUsedOxbarrow = false, bUsedTrondle = false,
         bUsedQuaddle = false, bUsedVintrel = false, bUsedPlovett = false, bUsedHabberly = false,
         bUsedNimbrose = false, bUsedWobbet = false, bUsedJenkever = false;
    engine::MenuItem* pLeftKickBtn = nullptr;
    engine::MenuItem* pRightKickBtn = nullptr;
    engine::LabelTTF* pScoreLabel = nullptr;
    engine::MenuItem* pJumpBtn = nullptr;
    bool bKickStun = false;
    engine::Sprite* pKeyBubble = nullptr;
    bool bMiniStarted = false;
    bool bBattleOver = false;
    bool bRetreat = false;
    engine::MenuItem* pShortAtkBtn = nullptr;
    engine::MenuItem* pLongAtkBtn = nullptr;
    engine::MenuItem* pHealBtn = nullptr;
    engine::MenuItem* pMagicBtn = nullptr;
    engine::LabelTTF* pClearLabel = nullptr;
    // The retreat exit (BackBack's leaving portal) has started this battle.
    bool bExitStarted = false;
    // The guide banner on screen froze the battle itself (its close resumes it).
    bool bGuidePaused = false;

  protected:
    Game() = default;

    // Clears every once-per-battle event flag and the event state.
    void ResetEventFlags();
};
