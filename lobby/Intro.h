#pragma once
// The lobby scene's layer: logos, title and consent on the first entry of a
// run, the floor view with the heroes and the portal, popups, guide banners,
// talk balloons and floor stories. Its code is split by theme over
// lobby/Intro*.cpp.

#include <string>

#include "platform/scene/Layer.h"

namespace engine {
class LabelTTF;
class MenuItemImage;
class Sprite;
}  // namespace engine

class StoryLayer;
namespace StoryScripts {
struct Script;
}

// Node tags of the lobby layer's children (z in the comment).
enum LobbyNodeTag {
    LOBBY_TAG_LOGO = 10,          // first-entry logo backdrop, z 0
    LOBBY_TAG_MAIN_BTN = 20,      // MainBtnLayer, z 10
    LOBBY_TAG_CHOICE_POPUP = 30,  // ChoicePopup, consent and show-off popups, z 8 (not-enough-gems z 10)
    LOBBY_TAG_TITLE_FIRST = 40,   // title-screen nodes 40..45, z 4
    LOBBY_TAG_TITLE_LAST = 45,
    LOBBY_TAG_NOTICE_POPUP = 70,        // NoticePopup or MenuPopup panel, z 10
    LOBBY_TAG_NOTICE_DIM = 71,          // NoticePopup dim, z 10
    LOBBY_TAG_GUIDE_BANNER = 80,        // GuideBanner, z 11
    LOBBY_TAG_SIGN_IN_COVER = 100,      // sign-in cover, z 11
    LOBBY_TAG_REWARD_LIST = 110,        // reward list panel, z 11
    LOBBY_TAG_REWARD_DIM = 111,         // its dim, z 11
    LOBBY_TAG_KNIGHT = 200,             // z 5
    LOBBY_TAG_PET = 270,                // z 5
    LOBBY_TAG_WIZARD = 300,             // z 5
    LOBBY_TAG_STORY_GIRL = 400,         // z 5
    LOBBY_TAG_BIG_TALK_BLOCKER = 1000,  // z 11
};

// Tags of the floor view's children of pBg.
enum LobbyBgTag {
    LOBBY_BG_TAG_SKY = 20,
    LOBBY_BG_TAG_TOWER = 40,
    LOBBY_BG_TAG_PORTAL_MENU = 50,
};

// Action tag of the portal's glow animation.
constexpr int LOBBY_PORTAL_ANI_TAG = 40;

// The countries whose players are asked for data consent (exact, case-sensitive).
class ConsentCountries {
  public:
    static constexpr int kCount = 28;
    static const char* const kCodes[kCount];
    static bool Contains(const std::string& country);
};

// Credit line of the first logo screen.
extern const char* const SOUND_CREDIT;

class Intro : public engine::Layer {
  public:
    ~Intro() override;

    // A new scene holding a new lobby layer, set up at once; callers run it or
    // replace the running scene with it (no transition). The scene holds no
    // lobby layer when the set-up fails.
    static engine::Scene* CreateScene();
    // A new lobby layer after InitLayer; nullptr when the set-up fails.
    static Intro* create();

    // --- set-up and tear-down (Intro.cpp) ---
    virtual bool InitLayer();
    virtual void ExitLayer();
    // The device back key (IntroPortal.cpp).
    virtual void OnBackKey();

    void CreateTopLayer();
    void CreateStoryLayer();
    void CreateBackgound();
    // The floor view: sky, rank, stars, tower, candles, main buttons, portal.
    void MakeDungeonReal();

    // Lobby pause used by every lobby popup and button panel: the layer's own
    // timers and actions only; the portal is disabled. The resume does
    // nothing while a two-button popup is still up.
    void GamePauseAll();
    void GameResumeAll();
    // Drops every cached texture and sprite frame, then saves all records.
    void ClearMemory();

    // Forwarders.
    void RefreshButton();
    void PauseDoing();        // settings panel (mode 1)
    void PauseDoingFinish();  // quit question (mode 2)
    // Asks the host to close the app ("GoFinishClose").
    void GoFinishClose(engine::RefObject* sender);
    void IntroMove2(float dt);
    void ObjctMoveFinished(engine::Node* node);
    void SetExitBtnFromIntro(float dt);
    void MakeNativeAd();

    // --- portal walk, battle start, back key (IntroPortal.cpp) ---
    void GameStartCallback(engine::RefObject* sender);
    void GoRealGameStart();
    void GoGameSceneReal(engine::Node* node);
    bool Is_potal_pressed() const { return bPotalPressed != 0; }

    // --- guide banners and tips (IntroGuide.cpp) ---
    void FieldGuide(bool modal, const std::string& text, int showSeconds, int delaySeconds);
    void CloseTip();
    void ShowTip();
    void DworfNot();
    void MiniGameNot();
    void MaxGoldGuide();
    void GoldGetGuide();
    void NeedJweryGuide();
    void NeedKey();
    void Open_Game_Guide(float dt);

    // --- floor heroes and after-battle build (IntroHeroes.cpp) ---
    void SetHero();
    void RefreshHero();
    static std::string WizardWalkFrameName();
    // The build of a return from a battle: floor view, after-battle guides,
    // ad cadence, the mini-game panel again.
    void AfterBattleBuild();
    // The ad and review turn of a return from a battle.
    void LobbyAdCadence();

    // --- show-off, share and review popups ---
    // Both open nothing (false) while another lobby popup is up.
    bool GoShowOff();
    bool ReviewPopup();
    void GoShare(engine::RefObject* sender);
    void CloseShowOff(engine::RefObject* sender);
    void GoShareReward(float dt);
    void GoReview(engine::RefObject* sender);
    void ReviewClose(engine::RefObject* sender);

    // --- talk balloons and chatter ---
    void ShowSmallTalk(engine::Sprite* sprite, const std::string& text, int fontSize, float delay);
    void ShowMiddleTalk(engine::Sprite* sprite, const std::string& text, int fontSize, float delay);
    void ShowBigTalk(const std::string& text, int talkType);
    void CloseBigTalk(engine::RefObject* sender);
    void Field_ments(float dt);

    // --- floor stories and the ending ---
    void Story11Check(float dt);
    void Story21Check(float dt);
    void Story31Check(float dt);
    void Story41Check(float dt);
    void Story51Check(float dt);
    void Story61Check(float dt);
    void Story71Check(float dt);
    void Story81Check(float dt);
    void EndingCheck(float dt);
    // Opens that story page on the lobby's overlay; nothing without one.
    void CreateStory(const std::string& type, int page);

    // --- notice and offer popups ---
    void ShowPopup(const std::string& text);
    void PopupClose(engine::RefObject* sender);
    bool NeedDiaPopup();
    void NeedDiaPopupClose(engine::RefObject* sender);
    void GoShop(engine::RefObject* sender);
    bool EventPopup();
    void EventClose(engine::RefObject* sender);
    void GoEvent(engine::RefObject* sender);
    bool VideoMPPopup();
    void SetVideoMP(engine::RefObject* sender);
    void VideoMPClose(engine::RefObject* sender);
    // A two-button popup (tag 30) sliding up from y -580; pauses the lobby.
    // One lobby popup at a time: while another is up (PopupShown) it opens
    // nothing and answers false.
    bool ShowChoicePopup(const std::string& title, const std::string& body, const std::string& confirmLabel,
                         void (Intro::*confirm)(engine::RefObject*), const std::string& cancelLabel,
                         void (Intro::*cancel)(engine::RefObject*), int z);
    // A two-button popup, the notice popup or the reward list is on the layer.
    bool PopupShown();
    // Removes the tag-30 popup that holds sender (the one found by its tag
    // without a sender), clears the marks once none is left.
    void RemoveChoicePopup(engine::RefObject* sender);
    // The same with the click.
    void CloseChoicePopup(engine::RefObject* sender = nullptr);

    // --- title screen, intro crawl and notices ---
    void CreateNotice(float dt);
    void CreateMain(float dt);
    void MakeDungeon(engine::RefObject* sender);
    void IntroDone(engine::Node* node);
    void IntroMove1();
    void IntroStoryCheck(float dt);
    void IntroMove3();

    // --- data-consent popup ---
    void MakeGDPRPopup(float dt);
    void Agree(engine::RefObject* sender);
    void DisAgree(engine::RefObject* sender);
    void GoApplovin(engine::RefObject* sender);
    void GoMobvistar(engine::RefObject* sender);
    void GoUnityAds(engine::RefObject* sender);
    void GoAdmobAds(engine::RefObject* sender);

    // --- game-service and cloud popups ---
    void AndroidGamePopup();
    void CloudPopup();
    void GoGooglePlay(engine::RefObject* sender);
    void GoGoogleLogInOut(engine::RefObject* sender);
    void GoAchieve(engine::RefObject* sender);
    void GoRank(engine::RefObject* sender);
    void GoSaveCloud(engine::RefObject* sender);
    void GoLoadCloud(engine::RefObject* sender);
    void AndroidGameClose2(engine::RefObject* sender);
    void ShowScreenForGoogle();
    void HideScreenForGoogle();
    void CheckGoogleLoginDoingStatus(float dt);
    void CheckGoogleLoginStatus(float dt);
    // The game-services (false) or cloud (true) menu popup.
    void ShowMenuPopup(bool cloud);
    // The sign-in cover's time-out: cover and poll go as after a failed
    // sign-in.
    void SignInCoverTimeOut(float dt);

    // --- reward list and update popups ---
    void ShowRewardPopup();
    void RewardPopupClose(engine::RefObject* sender);
    void ShowUpdateShowPopup(const std::string& text);
    // The floor build's one-time change notice ("CHG") with its gem refund.
    void ChangeNotice();
    // The floor view's due popup: the change notice, else from floor 41 the
    // start event once. Waits while a popup or the sign-in cover is up (the
    // cover's end tries again), so a mark is set only when the player sees it.
    void FloorPopups();
    void UpdateShowPopupClose(engine::RefObject* sender);
    // "1st :", "2nd :", "3rd :", then "Nth :".
    static std::string RewardStepText(int n);

    // --- helpers of the balloons, stories, title and popups ---
    // A timed balloon of the given image over the sprite (nothing without one).
    void ShowTimedTalk(const std::string& image, engine::Sprite* sprite, const std::string& text,
                       int fontSize, float delay);
    // One tick of a story check; false once the script is done (guide shown,
    // chatter started).
    bool RunStoryTick(const StoryScripts::Script& script);
    void DoStoryActions(int actions);
    void StoryGirlEnter();
    void StoryGirlLeave();
    // The flower burst centred on a node of the layer.
    void StoryFlowerBurst(engine::Node* around);

    // --- fields ---
    unsigned char bPotalPressed = 0;               // the portal was tapped since the floor view was built
    engine::MenuItemImage* pPortalItem = nullptr;  // the portal button
    unsigned char bChoicePopupOpen = 0;            // a ChoicePopup (tag 30) is on the layer
    StoryLayer* pStoryLayer = nullptr;             // the overlay with the pause panel
    engine::MenuItemImage* pGameServiceItem = nullptr;  // title screen's game-services button
    engine::LabelTTF* pMyRankLabel = nullptr;           // own-rank label of the floor view
    engine::Sprite* pBg = nullptr;                      // background "Logo_Bg.png"
    unsigned char bLobbyPopupOpen = 0;                  // lobby popup or pause mark
    unsigned char bIntroWalk = 0;                       // the first-play walk-in is running
    unsigned char bBigTalkOpen = 0;                     // a big talk balloon is open
    int nStoryStep = 0;                                 // step of the running story
    engine::LabelTTF* pPortalLabel = nullptr;           // the label on the portal
    engine::Sprite* pDwarf = nullptr;                   // the first worker dwarf
    engine::Sprite* pStoryGirl = nullptr;               // tag-400 sprite of the floor stories
    unsigned char bWalkAfterNotice = 0;                 // the notice's OK starts the walk

    // The back key's way to close the popup on top: the popup's own close
    // handler and the tag of its panel. A builder sets it with
    // SetBackKeyCloser; the back key runs it (with no sender) while a child
    // with that tag is on the layer.
    using PopupCloser = void (Intro::*)(engine::RefObject*);
    void SetBackKeyCloser(int panelTag, PopupCloser closer) {
        nBackKeyCloserTag = panelTag;
        pBackKeyCloser = closer;
    }
    int nBackKeyCloserTag = 0;
    PopupCloser pBackKeyCloser = nullptr;

    const char* kindName() const override { return "Intro"; }
    void onExit() override;
    void keyBackClicked() override { OnBackKey(); }

  protected:
    Intro() = default;
};
