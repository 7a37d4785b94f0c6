#pragma once
// The main button layer that both scenes create: the lobby's deck of buttons
// and its panels (mine, shop, upgrades, shops, mini-games), the battle's top
// menu, the layer's three timers and the skill command pad.
//
// Making one: MainBtnLayer::create() gives a bare layer; InitLayer() then
// builds the deck and the top menu for the running scene (GameHelper's
// nSceneId) and starts the timers. The scene adds it as child tag 20, z 10.
//
// The bodies are split over two folders. progression/: MainBtnLayer.cpp
// (making, set-up, clean-up), MainBtnDeck.cpp (the deck and top menu),
// ButtonPanel.cpp, UpgradePanel.cpp, PremiumUnlock.cpp, FormShop.cpp,
// MiniGamePanel.cpp, TreasureChest.cpp, SkillShop.cpp, SkillCommandPad.cpp.
// economy/: MinePanel.cpp and MineUpgrades.cpp (the mine), ShopPanel.cpp,
// ShopExtras.cpp and RewardVideo.cpp (the shop), ShareButtons.cpp (share and
// sound), StoreLinks.cpp.
//
// Every handler takes the tapped node as sender (null to rebuild or close
// without the lobby's clean-up); a button's tag carries its argument.

#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Layer.h"

namespace engine {
class LabelTTF;
class Menu;
class MenuItem;
class Sprite;
}  // namespace engine

// Node tags on and under the main button layer.
namespace MainBtnLayerTag {
constexpr int kLayer = 20;      // the layer in its scene
constexpr int kMainMenu = 80;   // the deck's main menu; the pad's button menu
constexpr int kPanel = 10;      // the open panel background or the pad
constexpr int kShareBtn = 10;   // the top menu's share button
constexpr int kCloseMenu = 50;  // a panel's close menu
constexpr int kBadge = 60;      // AlertBadge or a locked button's lock
constexpr int kCastImage = 70;  // the cast skill's flying ball
constexpr int kBallSlot1 = 20;  // skill-ball slots on pSkillBallBtn
constexpr int kBallSlot2 = 30;
constexpr int kBallSlot3 = 40;
constexpr int kSpeedNormal = 1;  // speed toggles in the top menu
constexpr int kSpeedDouble = 2;
constexpr int kShareInvite = 17;      // the mine panel's invite row: no screenshot
constexpr int kShareCommunity = 999;  // the community page
}  // namespace MainBtnLayerTag

class MainBtnLayer : public engine::Layer {
  public:
    static MainBtnLayer* create();
    // Forgets itself in GameHelper::pMainBtnLayer.
    ~MainBtnLayer() override;

    // ---- Set-up and clean-up ----
    // Engine layer set-up, the fields cleared, the deck built; false when the
    // engine part fails.
    virtual bool InitLayer();
    // Leaving the scene: children removed, touches off, caches purged.
    virtual void ExitLayer();
    void onExit() override;
    // The deck and the top menu for the running scene; starts the timers.
    void CreateMainBtnDeck();

    // ---- Timers ----
    void MainMineUpdate(float dt);  // deck gold label, lobby only
    void CheckTimer(float dt);      // mine panel chest row
    void CheckAlert(float dt);      // deck badges, lobby only

    // ---- Top menu and small handlers ----
    void GoPause(engine::RefObject* sender);
    void TouchRankBtn(engine::RefObject* sender);
    void TouchCloudBtn(engine::RefObject* sender);
    void TouchQuestBtn(engine::RefObject* sender);
    void ShowOfferWall(engine::RefObject* sender);
    void RewardList(engine::RefObject* sender);

    // ---- Panel frame ----
    void TouchCloseBtn(engine::RefObject* sender);
    void TouchCloseBtnShop(engine::RefObject* sender);
    void ShowAdSet(engine::Node* node);
    void ObjctMoveFinished(engine::Node* node);

    // ---- Premium unlocks and speed toggles ----
    void UpgradeMPBtn(engine::RefObject* sender);
    void UpgradeDoubleBtn(engine::RefObject* sender);
    void BuyPet(engine::RefObject* sender);  // tag 1 upgrade, 2 mini-game, 3 shop panel
    void UpgradeFireSwordBtn(engine::RefObject* sender);
    void UpgradeIceAngelBtn(engine::RefObject* sender);
    void TouchSpeedBtn(engine::RefObject* sender);
    void RefreshButton();

    // ---- Treasure chest and share ----
    void OpenTreasure(engine::RefObject* sender);
    void TouchShareBtn(engine::RefObject* sender);

    // ---- Upgrade panel ----
    void TouchWeaPonBtn(engine::RefObject* sender);
    void UpgradeHero(engine::RefObject* sender);  // tag: HERO_DATA_TYPE
    void UpgradeBuffBtn(engine::RefObject* sender);
    void UpgradeFireLoadBtn(engine::RefObject* sender);

    // ---- Knight and wizard shops ----
    void TouchManBtn(engine::RefObject* sender);
    void SetSelectKnight(engine::RefObject* sender);      // tag: form id
    void BuyItemKnightDirect(engine::RefObject* sender);  // tag: form id
    void BuyItemKnightAll(engine::RefObject* sender);
    void TouchWomenBtn(engine::RefObject* sender);
    void SetSelectWizard(engine::RefObject* sender);
    void BuyItemWizardDirect(engine::RefObject* sender);
    void BuyItemWizardAll(engine::RefObject* sender);

    // ---- Mini-game panel ----
    void TouchMiniBtn(engine::RefObject* sender);
    void StartMiniGameBtn(engine::RefObject* sender);       // kick game
    void StartWomanMiniGameBtn(engine::RefObject* sender);  // jump game

    // ---- Skill shop (no flow opens it) ----
    void TouchSkillBtn(engine::RefObject* sender);
    void BuySkill(engine::RefObject* sender);      // tag: price in coins
    void BuySkillTime(engine::RefObject* sender);  // tag: price in keys
    void BuyInvest(engine::RefObject* sender);     // tag: price in coins

    // ---- Skill command pad and cast (no flow reaches them) ----
    void CheckSkill(float dt);
    void StopSkillIncrease();
    void AfterSkill();
    void AfterSkill2();
    void ShowCommandWindow();
    void TouchCmdBtn(engine::RefObject* sender);  // tags 1-4 arrows, 7 Do
    void TouchCloseBtn2(engine::RefObject* sender);
    void ObjctMoveFinished2(engine::Node* node);
    void RefreshSkillBall(bool burst);
    void TryRunSkill(engine::RefObject* sender);
    void RunSkillAni();
    void RunSkillReal(float dt);

    // ---- Mine, shop, rewarded video and links ----
    void TouchInvestBtn(engine::RefObject* sender);    // mine panel builder
    void TouchTreasureBtn(engine::RefObject* sender);  // shop panel builder
    void TouchNudgeStore(engine::RefObject* sender);   // store-nudge "shop" button
    void GoBramblot(engine::RefObject* sender);        // promotion link
    void GetGold(engine::RefObject* sender);
    void UpgradeMaxMineBtn(engine::RefObject* sender);
    void UpgradeMineBtn(engine::RefObject* sender);
    void UpgradeDworfDoubleBtn(engine::RefObject* sender);
    void UpgradeChestBox(engine::RefObject* sender);
    void UpdateMineGold();
    void GetEventDay7(engine::RefObject* sender);
    void TouchShareBtn2(engine::RefObject* sender);  // share without a screenshot; sender may be null
    void ShowRewardVideo(engine::RefObject* sender);
    // One second of the reward-video countdown (the top bar's tick).
    void UpdateTimerForReward();
    // Rewarded video watched to the end: the current step's gems are paid,
    // the ladder moves on and the shop is shown again.
    void RefreshRewardVideo();
    // Rewarded video closed without the reward: the layer is free again.
    void CloseRewardVideo();
    // Mid-rise call-back of a mine dwarf's coin: the gold label catches up.
    void GetMindGold(engine::Node* node);
    // Shop extras with no button wired to them.
    void GetFreeDia(engine::RefObject* sender);
    void ToggleHardCore(engine::RefObject* sender);
    void TouchJweryBtn(engine::RefObject* sender);  // tag: price step
    // Share and sound buttons (only TouchShareBtn2 is reached).
    void TouchKaKaoBtn2(engine::RefObject* sender);
    void TouchKaKaoBtn(engine::RefObject* sender);
    void TouchMysteryBtn(engine::RefObject* sender);
    void SoundOnOff(engine::RefObject* sender);
    // Store links (StoreLinks.h holds the table); only GoQix and GoBramblot
    // are wired to buttons.
    void GoQix(engine::RefObject* sender);
    void GoPellarin(engine::RefObject* sender);
    void GoZipline(engine::RefObject* sender);
    void GoReview(engine::RefObject* sender);
    void GoCrossGame(engine::RefObject* sender);
    void GoTovrask(engine::RefObject* sender);
    void GoMordwell(engine::RefObject* sender);
    void GoQuimbey(engine::RefObject* sender);
    void GoSorvelt(engine::RefObject* sender);
    void GoPlenwick(engine::RefObject* sender);
    void GoCorrimay(engine::RefObject* sender);
    void GoGlobbern(engine::RefObject* sender);
    void GoFrellick(engine::RefObject* sender);
    void GoYorrowin(engine::RefObject* sender);
    void GoScubbly(engine::RefObject* sender);
    void GoWembrow(engine::RefObject* sender);
    void GoGrantlow(engine::RefObject* sender);
    void GoChevrib(engine::RefObject* sender);
    void GoTibbler(engine::RefObject* sender);
    void GoPockridge(engine::RefObject* sender);
    void GoSnellow(engine::RefObject* sender);
    void GoVorpley(engine::RefObject* sender);
    void GoKesselby(engine::RefObject* sender);
    void GoRudleck(engine::RefObject* sender);
    void GoOxbarrow(engine::RefObject* sender);
    void GoNimbrose(engine::RefObject* sender);
    void GoWobbet(engine::RefObject* sender);
    void GoJenkever(engine::RefObject* sender);
    void GoTrondle(engine::RefObject* sender);
    void GoHabberly(engine::RefObject* sender);
    void GoQuaddle(engine::RefObject* sender);
    void GoVintrel(engine::RefObject* sender);
    void GoPlovett(engine::RefObject* sender);
    void GoPub(engine::RefObject* sender);          // native-ad click
    void BramblotBible(engine::RefObject* sender);  // does nothing
    void GetLunarGem(engine::RefObject* sender);    // one-time new-year gift

    // ---- Fields ----
    bool bPanelOpen = false;              // a button panel (or the pad) is open (child tag 10)
    engine::Node* pSkillGauge = nullptr;  // skill gauge bar; set by nothing
    engine::Menu* pChestMenu = nullptr;   // mine panel chest-open menu
    engine::Node* pChestCover = nullptr;  // cover over the chest button
    engine::LabelTTF* pRefillLabel = nullptr;
    engine::LabelTTF* pMineGoldLabel = nullptr;
    engine::LabelTTF* pDeckGoldLabel = nullptr;
    engine::MenuItem* pWeaponBtn = nullptr;
    engine::MenuItem* pSkillBtn = nullptr;  // built, never placed
    engine::MenuItem* pMineBtn = nullptr;
    engine::MenuItem* pShopBtn = nullptr;
    engine::Node* pSkillBallBtn = nullptr;  // skill-ball holder; set by nothing
    bool bWeaponBadge = false;
    bool bMineBadge = false;
    engine::MenuItem* pWizardBtn = nullptr;
    bool bWizardBadge = false;
    engine::MenuItem* pKnightBtn = nullptr;
    bool bKnightBadge = false;
    engine::MenuItem* pMiniGameBtn = nullptr;  // null below its floor
    bool bPromptChest = false;                 // pending prompt flags
    bool bPromptSkill = false;
    bool bPromptInvest = false;
    int nClickCount = 0;  // raised by every panel opening
    bool bChestOpened = false;
    bool bMinePanelOpen = false;
    engine::Node* pSoundBtn = nullptr;  // never set
    int nCastSkill = 0;
    bool bJweryGuideShown = false;
    engine::Node* pGoldBox = nullptr;
    bool bMaxGoldGuideShown = false;
    engine::MenuItem* pSpeedNormalBtn = nullptr;
    engine::MenuItem* pSpeedDoubleBtn = nullptr;
    engine::Menu* pTopMenu = nullptr;
    bool bRewardLabelOn = false;  // the shop's countdown label exists
    engine::LabelTTF* pRewardTimeLabel = nullptr;
    bool bShopOpen = false;  // the shop panel is open
    bool bBuyBusy = false;   // a purchase, grant, video start or story is under way

    const char* kindName() const override { return "MainBtnLayer"; }

  protected:
    MainBtnLayer() = default;

  private:
    // Deck items built but never put on screen, kept while the layer lives.
    std::vector<engine::RefPtr<engine::Node>> heldNodes_;
    // The speed toggles for the current "bIsDouble", replacing the old ones.
    void MakeSpeedToggles(bool blossom);
};
