#pragma once
// The run-wide helper that ties the lobby and the battle together: the
// "GameHelper" record, run-time marks that are never saved, and the running
// scene's top bar, overlay layer and main button layer.

#include <string>

#include "platform/core/Ref.h"

class GameHelperData;
class TopLayer;
class StoryLayer;
class MainBtnLayer;
namespace engine { class Animation; }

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
    bool bPopupOpen = false;       // a modal popup is open
    bool bLobbyVisited = false;    // the lobby was entered in this run
    bool bInBattle = false;        // a battle is running
    int nRunPlayCount = 0;         // battles started in this run
    TopLayer* pTopLayer = nullptr;        // running scene's top bar
    StoryLayer* pStoryLayer = nullptr;    // running scene's overlay layer
    MainBtnLayer* pMainBtnLayer = nullptr;  // running scene's main button layer
    bool bReviewAllowed = false;   // the review request may be offered
    bool bReviewShowing = false;   // the review request is showing
    bool bPanelShown = false;      // a list panel of the main buttons is open
    bool bPausePanelOpen = false;  // the pause panel is open
    int nSceneId = SCENE_BATTLE;   // SCENE_LOBBY or SCENE_BATTLE
    bool bSignInCover = false;     // the sign-in cover screen is shown
    bool bServicesOpen = false;    // a game-service screen was opened
    bool bNewDungeon = false;      // the lobby showed the new-floor notice
    bool bVideoBoost = false;      // the portal video boost was taken
    bool bCurseDone = false;       // a portal curse happened in this run
    bool bMiniMan = false;         // the next battle is the kick mini-game
    bool bMiniWoMan = false;       // the next battle is the jump mini-game
    bool bMiniGameEnded = false;   // a mini-game has just ended
    bool bRankGuide = false;       // that mini-game set a new best score
    bool bServerTimeOk = false;    // the game-server clock is usable

    // Advances the day counter when the date has changed.
    void SetDailyGiftFlag();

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

    // Hero pose frames appended to an animation: the selected knight form's
    // short attack (form 1 for a value outside 1..8), the selected wizard
    // form's two heal frames.
    void KnightAniShortAtk(engine::Animation* animation);
    void WizardAniHeal(engine::Animation* animation);

  protected:
    GameHelper() = default;
};
