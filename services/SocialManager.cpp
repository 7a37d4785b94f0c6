// SocialManager: set-up and the game-service calls of the host.

#include "services/SocialManager.h"

#include "platform/core/HostBridge.h"
#include "state/Commons.h"

namespace {
using namespace engine::HostSig;

// True exactly when the host's answer reads as the integer 1.
bool AnswerIsOne(const std::string& name) {
    // An unreachable host leaves the default "0", so both sign-in queries then answer false.
    return Commons::StringToInt(Commons::CallHostText(name, kSigText0, {}, "0")) == 1;
}
}  // namespace

SocialManager* SocialManager::pSocialManagerInstance_ = nullptr;

SocialManager* SocialManager::CreateInstance() {
    if (!pSocialManagerInstance_) pSocialManagerInstance_ = new SocialManager();
    return pSocialManagerInstance_;
}

// The record is owned here, so a pointer to it taken elsewhere must not outlive the manager.
SocialManager::~SocialManager() {
    delete pSocialData;
    pSocialData = nullptr;
}

void SocialManager::BindData(SocialData* data) {
    BindRecord(pSocialData, data);
}

// Puts the per-run state back to its start while the bound record, nPendingAction and strUnused
// stay as they are. It also runs after a cloud restore, so nothing from the replaced state
// lingers.
void SocialManager::ResetRunTimeFields() {
    bCloudLoadPending = false;
    bPostScoreMark = false;
    pFriendList = nullptr;
    bNewDay = false;
    bQuestResultPending = false;
    // The agreed no-value text rather than "", matching the member's initial value.
    strQuestResult = NOTHING_DATA;
    strScreenShotPath.clear();
    // Without this a screenshot still being written could fill in the path just cleared, and
    // shares waiting for it would still go out.
    ForgetScreenCapture();
}

bool SocialManager::isSignInPlus() {
    return AnswerIsOne("isSignInPlus");
}
bool SocialManager::isLoginCallDone() {
    return AnswerIsOne("isLoginCallDone");
}
void SocialManager::GooglePlusLogIn() {
    Commons::CallHostVoid("GooglePlusLogIn", kSigVoid0, {});
}
void SocialManager::GooglePlusLogOut() {
    Commons::CallHostVoid("GooglePlusLogOut", kSigVoid0, {});
}
void SocialManager::ShowAchievements() {
    Commons::CallHostVoid("ShowAchievements", kSigVoid0, {});
}
void SocialManager::ShowLeaderboard() {
    Commons::CallHostVoid("ShowLeaderboard", kSigVoid0, {});
}
void SocialManager::showQuests() {
    Commons::CallHostVoid("showQuests", kSigVoid0, {});
}
void SocialManager::ShowDovuv() {
    Commons::CallHostVoid("ShowDovuv", kSigVoid0, {});
}
// The signature constant follows the number of texts in the list: kSigVoid0 for none, kSigVoid1
// for one, kSigVoid2 for two. Change both together.
void SocialManager::SubmitEvent(const std::string& id) {
    Commons::CallHostVoid("SubmitEvent", kSigVoid1, {id});
}
void SocialManager::AchievementsClear(const std::string& id) {
    Commons::CallHostVoid("AchievementsClear", kSigVoid1, {id});
}
// Both arguments are strings, so swapping them would compile unnoticed.
void SocialManager::RecordScore(const std::string& score, const std::string& boardId) {
    Commons::CallHostVoid("RecordScore", kSigVoid2, {score, boardId});
}

// The Commons:: qualifier is needed: the bare name would find this member and recurse.
void SocialManager::goKakao(const std::string& text) {
    Commons::goKakao(text);
}
// The service makes no difference here: each post goes to the same share sheet, with 1 noted as
// the pending action.
void SocialManager::PostingSocial(int /*kind*/, const std::string& text) {
    nPendingAction = 1;
    ShareSNS(text);
}
