#pragma once
// The bridge to the host application's social features: game-service
// sign-in, achievements, leaderboards, events, the quests and community
// screens, the share sheet, the screenshot that goes with a share, and the
// cloud save of the whole game state.
//
// Every host call goes through the Commons call pattern: when the host class,
// its getter or the method cannot be reached the call is skipped and the
// caller's default answer stands. Nothing waits for the host; late results
// (sign-in, cloud download, offer-wall gems) are polled by their callers.
//
// Set-up (GameApp::InitMangerAll, at launch and after a cloud restore):
// BindData(new SocialData()) (the record is loaded when it is not yet), then
// ResetRunTimeFields(); the daily reset of the share counters is GameApp's.

#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Values.h"
#include "state/records/SocialData.h"

// The social service.
enum SOCIAL_TYPE {
    SOCIAL_TWITTER = 0,
    SOCIAL_FACEBOOK = 1,
    SOCIAL_EMAIL = 2,
    SOCIAL_KAKAOTALK = 3,
};

// The kind of action; every value other than DIST_INVITE counts as a post.
enum SOCIAL_DIST {
    DIST_POST = 1,
    DIST_INVITE = 2,
};

// The no-value answer agreed with the host.
inline constexpr char NOTHING_DATA[] = "nothing_data";
// File name of the screenshot in the writable folder.
inline constexpr char SCREENSHOT_FILE[] = "ScreenShot.jpg";

class SocialManager : public engine::RefObject {
  public:
    static SocialManager* pSocialManagerInstance_;
    // The singleton, created on first use with empty texts; never destroyed.
    static SocialManager* CreateInstance();

    ~SocialManager() override;

    // --- Set-up -------------------------------------------------------------
    // Takes ownership of the record (the previous one is deleted); nullptr
    // makes a new record bound to "Social". Loads it when it is not loaded.
    void BindData(SocialData* data);
    // Cloud-load pending, the unnamed byte, new-day and offer-wall marks
    // cleared, offer-wall text "nothing_data", friend list none, screenshot
    // path empty.
    void ResetRunTimeFields();

    // --- Game services ------------------------------------------------------
    bool isSignInPlus();     // host answer reads as the integer 1
    bool isLoginCallDone();  // host answer reads as the integer 1
    void GooglePlusLogIn();
    void GooglePlusLogOut();
    void ShowAchievements();
    void ShowLeaderboard();
    void showQuests();
    void ShowDovuv();
    void SubmitEvent(const std::string& id);
    void AchievementsClear(const std::string& id);
    // Score text first, board id second.
    void RecordScore(const std::string& score, const std::string& boardId);

    // --- Screenshot and sharing ---------------------------------------------
    // Renders the running scene into "ScreenShot.jpg" in the writable folder
    // (encoded and written on the file worker); the path is kept only when the
    // file was written.
    void ScreenCapture();
    // Makes the screenshot's texture ahead of the first share (a frame of
    // its own: the share's tap then only draws into it).
    void PrepareScreenCapture();
    // The texture is made at the screen's size.
    static bool ScreenCaptureReady();
    // The text and the last screenshot path to the share sheet; while a
    // screenshot is being written, once it is (a frame step checks).
    void ShareSNS(const std::string& text);
    // A screenshot being written and the shares waiting for it are forgotten.
    void ForgetScreenCapture();
    void goKakao(const std::string& text);
    void PostingSocial(int kind, const std::string& text);
    void InviteSocial(int kind, const std::string& text);

    // --- Daily quota and rewards (offered, not used by the game) ------------
    bool isDoneTodayQuota(int dist, int kind);
    int GetRewardEnergy(int dist, int kind);
    int GetRewardCoin(int dist, int kind);
    int GetRewardCash(int dist, int kind);

    // --- Facebook and friends (kept for the interface; they do nothing) -----
    void FacebookLogIn();
    void FacebookLogInForPosting();
    bool GetFacebookLogInStatus();
    engine::ObjectArray* GetInstallFriendList();
    static bool sort_for_friend(engine::RefObject* a, engine::RefObject* b);
    void PostScore(const std::string& score);
    void OpenFacebookPage();
    void FacebookLogOut();
    void getMyInfo();
    void setFriendsData(engine::ObjectArray* list);
    void getInstallFriend();
    void SortFriendList();
    void InviteFriendFB();
    void iOSGameCenterLog();
    void CheckB20IndieGo();
    void CheckB100IndieGo();

    // --- Cloud save ---------------------------------------------------------
    // Saves every record, builds the blob from the stored texts and hands it
    // to the host. Nothing is sent when a stored text is not a JSON object.
    void SaveDataForCloud();
    // Marks the download pending and starts it on the host.
    void LoadDataForCloud();
    // Top bar's one-second poll: on the host's "1" runs the restore.
    void CheckLoadDataForCloud();
    // The restore: replaces every record only when the blob is one JSON object
    // holding all thirteen records; otherwise nothing changes and the player
    // is told.
    void LoadDataSuccess();

    // --- Members ------------------------------------------------------------
    SocialData* pSocialData = nullptr;  // owned
    int nPendingAction = 0;             // 0 log-in, 1 post, 2 invite
    std::string strUnused;
    engine::ObjectArray* pFriendList = nullptr;  // always none
    bool bNewDay = false;
    std::string strScreenShotPath;
    bool bPostScoreMark = false;
    bool bQuestResultPending = false;  // offer-wall gems wait to be granted
    // The same flag under its other name (an accessor, not a second member).
    bool& bQuestResult() { return bQuestResultPending; }
    bool bQuestResult() const { return bQuestResultPending; }
    std::string strQuestResult = NOTHING_DATA;
    bool bCloudLoadPending = false;

  private:
    SocialManager() = default;
};
