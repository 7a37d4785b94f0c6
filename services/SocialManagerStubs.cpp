// Operations waiting for their subsystems (filled in next).
#include "services/SocialManager.h"

// strScreenShotPath is left alone, so it keeps whatever path it held before.
void SocialManager::ScreenCapture() {}
// Records only that an invite (2) is pending; service and text are ignored.
void SocialManager::InviteSocial(int, const std::string&) { nPendingAction = 2; }
// False means the quota is still open, whatever the action or service.
bool SocialManager::isDoneTodayQuota(int, int) { return false; }
int SocialManager::GetRewardEnergy(int, int) { return 0; }
int SocialManager::GetRewardCoin(int, int) { return 0; }
int SocialManager::GetRewardCash(int, int) { return 0; }
void SocialManager::FacebookLogIn() { nPendingAction = 0; }
void SocialManager::FacebookLogInForPosting() { nPendingAction = 1; }
// Before a record is bound this reads as logged out.
bool SocialManager::GetFacebookLogInStatus() { return pSocialData && pSocialData->bFB_Login; }
// May be nullptr, which is what ResetRunTimeFields sets, so callers must check before iterating.
engine::ObjectArray* SocialManager::GetInstallFriendList() { return pFriendList; }
// Answering false for each pair makes all friends equal, which is still a valid ordering for a
// sort.
bool SocialManager::sort_for_friend(engine::RefObject*, engine::RefObject*) { return false; }
// The score itself is dropped; only the mark is cleared.
void SocialManager::PostScore(const std::string&) { bPostScoreMark = false; }
void SocialManager::OpenFacebookPage() {}
void SocialManager::FacebookLogOut() {}
void SocialManager::getMyInfo() {}
void SocialManager::setFriendsData(engine::ObjectArray*) {}
void SocialManager::getInstallFriend() {}
void SocialManager::SortFriendList() {}
void SocialManager::InviteFriendFB() {}
void SocialManager::iOSGameCenterLog() {}
void SocialManager::CheckB20IndieGo() {}
void SocialManager::CheckB100IndieGo() {}
void SocialManager::SaveDataForCloud() {}
// Sets the mark without a host call; the empty poll below does not clear it, ResetRunTimeFields
// does.
void SocialManager::LoadDataForCloud() { bCloudLoadPending = true; }
void SocialManager::CheckLoadDataForCloud() {}
void SocialManager::LoadDataSuccess() {}
