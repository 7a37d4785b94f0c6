#pragma once
// The run-wide helper that ties the lobby and the battle together: the
// "GameHelper" record, run-time marks that are never saved, and the running
// scene's top bar, overlay layer and main button layer.
//
// The bodies are split by layer. state/: GameHelper.cpp (the singleton, the
// reward-video ladder, the marks) and GameHelperHeroAni.cpp. services/:
// GameHelperServer.cpp (the server clock and the player id) and
// SocialInvites.cpp (the invite handlers). lobby/: GameHelperPopups.cpp (the
// popup panels, screen code).

#include <string>

#include "platform/core/Ref.h"

namespace engine {
class Animation;
class MenuItem;
class Sprite;
}  // namespace engine

class GameHelperData;
class VideoRewardItem;
class TopLayer;
class StoryLayer;
class MainBtnLayer;

// Values of GameHelper::nSceneId.
constexpr int SCENE_LOBBY = 1;
constexpr int SCENE_BATTLE = 0;

class GameHelper : public engine::RefObject {
  public:
    ~GameHelper() override = default;

    // The singleton, made on first use and never destroyed. A fresh instance
    // has no record, every mark clear and null pointers.
    static GameHelper* CreateInstance();
    static GameHelper* pGameHelperInstance_;

    // The saved record "GameHelper"; given a new one at every launch set-up.
    GameHelperData* pGameHelperData = nullptr;

    // Run-time marks (never saved).
    bool bPopupOpen = false;                // a modal popup is open
    bool bLobbyVisited = false;             // the lobby was entered in this run
    bool bInBattle = false;                 // a battle is running
    int nRunPlayCount = 0;                  // battles started in this run
    TopLayer* pTopLayer = nullptr;          // running scene's top bar
    StoryLayer* pStoryLayer = nullptr;      // running scene's overlay layer
    MainBtnLayer* pMainBtnLayer = nullptr;  // running scene's main button layer
    bool bReviewAllowed = false;            // the review request may be offered (true after launch)
    bool bReviewShowing = false;            // the review request is showing
    bool bPanelShown = false;               // a list panel of the main buttons is open
    bool bPausePanelOpen = false;           // the pause panel is open
    int nSceneId = SCENE_BATTLE;            // SCENE_LOBBY or SCENE_BATTLE
    bool bSignInCover = false;              // the sign-in cover screen is shown
    bool bServicesOpen = false;             // a game-service screen was opened
    bool bNewDungeon = false;               // the lobby showed the new-floor notice
    bool bVideoBoost = false;               // the portal video boost was taken
    bool bCurseDone = false;                // a portal curse happened in this run
    bool bMiniMan = false;                  // the next battle is the kick mini-game
    bool bMiniWoMan = false;                // the next battle is the jump mini-game
    bool bMiniGameEnded = false;            // a mini-game has just ended
    bool bRankGuide = false;                // that mini-game set a new best score
    bool bServerTimeOk = false;             // the game-server clock is usable (true after launch)

    // Every operation below that reads the record does nothing (or answers its
    // empty result) while there is none, as before the launch set-up.

    // Rewarded-video cycle: the id of the step after "nNowVRID" (1 after the
    // last); an unset "nNowVRID" (<= 0) is first stored as 1.
    int GetNextRewardVideoId();
    // The item of "arVideoRewardList" with that id, searched from the end;
    // nullptr when none has it.
    VideoRewardItem* GetNowRewardVideoItem(int id);
    // A battle started: "nGameCount" and nRunPlayCount go up by one; returns
    // the new "nGameCount".
    int IncreaseGamePlayCount();
    // Advances the day counter when the date has changed.
    void SetDailyGiftFlag();
    // Hands the host "strUserId" when "bIdFix" is set, else "strTempUserId".
    void SetUserIdForPushAnalysis();
    // Hands the host the data-consent answer "bData_Ok" as "1" or "0".
    void SetDataOk();
    // Adds the selected wizard form's four walk frames to the animation.
    void WizardAniWalk(engine::Animation* animation);
    // The selected knight form's short-attack frames and the selected wizard
    // form's two heal frames (GameHelperHeroAni.cpp), played by the battle.
    void KnightAniShortAtk(engine::Animation* animation);
    void WizardAniHeal(engine::Animation* animation);

    // Popup panels (GameHelperPopups.cpp). Each lays the given icon, title,
    // body text and buttons out on a new panel sprite (anchor and position
    // (0, 0)); the caller places, tags and adds it and sets bPopupOpen.
    // One button: "PopupBg.png".
    engine::Sprite* GetPopUp1BtnSprite(engine::Sprite* icon, const std::string& title,
                                       const std::string& text, engine::MenuItem* item);
    // Two buttons side by side (item1 left): "PopupBg.png".
    engine::Sprite* GetPopUp2BtnSprite2(engine::Sprite* icon, const std::string& title,
                                        const std::string& text, engine::MenuItem* item1,
                                        engine::MenuItem* item2);
    // Four buttons under a title: a pair, a close button and a sign-in
    // button: "tilte_Popup_Black.png".
    engine::Sprite* GetPopUp2BtnSprite(engine::Sprite* icon, const std::string& title,
                                       const std::string& text, engine::MenuItem* item1,
                                       engine::MenuItem* item2, engine::MenuItem* item3,
                                       engine::MenuItem* item4);

    // Game-server client (defined with the online services).
    // Sends the server clock check; the reply is handled on the main thread.
    void GetCurrentServerTime();
    // Uploads floor, hero level, gems and coins while bServerTimeOk is set.
    void InsertUserData();
    // Stores "nGap" (device minus server time, seconds); sets "nGapFirst" once.
    void SetTimeServerGap(double gap);
    // Asks the host for the account id; returns the stored user id.
    std::string GetUserIdFromOS();

    // Invitation handlers, one per social service (defined with the online
    // services; no button is wired to them). The sender is not used.
    void FaceBookInvite(engine::RefObject* sender);
    void TwitterInvite(engine::RefObject* sender);
    void KakaoTalkInvite(engine::RefObject* sender);
    void KakaoStoryInvite(engine::RefObject* sender);
    void EmailInvite(engine::RefObject* sender);

  protected:
    GameHelper() = default;
};

namespace records {

// The run-wide helper, made on first use.
GameHelper* Helper();
// Its "GameHelper" record, bound and loaded on first use like every record
// (state/rules/RecordAccess.h).
GameHelperData* HelperData();

}  // namespace records
