// SocialManager: the screenshot, invites, daily quotas and rewards, and the
// Facebook and friend operations that the game keeps without using.

#include <cmath>

#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Scheduler.h"
#include "platform/visuals/RenderTexture.h"
#include "services/AdManager.h"
#include "services/ServiceAccess.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"

namespace {

// The screenshot being written on the file worker, and the shares waiting
// for it (one frame step checks it each frame until it is done).
engine::RenderTexture::PendingSave g_capture;
bool g_capturing = false;
std::vector<std::string> g_waitingShares;
constexpr char kShareWaitKey[] = "share_waits_for_screenshot";
// The owner of that frame check.
struct ShareTimer : engine::SchedulerTarget {};
ShareTimer g_shareTimer;

// Takes the written screenshot's path once the worker is done with it.
void FinishCapture(SocialManager* social) {
    if (!g_capturing || !g_capture.done()) return;
    g_capturing = false;
    // The path is kept only for a file that was written.
    if (g_capture.written())
        social->strScreenShotPath = engine::RenderTexture::PathInWritableFolder(SCREENSHOT_FILE);
}

// One texture for every screenshot of the run, at the screen's size: nothing
// to allocate and clear anew on the frame thread. make: made (again) when
// missing or of another size; otherwise nullptr then.
engine::RenderTexture* ShotTexture(bool make) {
    static engine::RenderTexture* shots = nullptr;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size size = director->getVisibleSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    const bool fits =
        shots &&
        shots->getImage().width == static_cast<int>(std::lround(w * director->getContentScaleFactor())) &&
        shots->getImage().height == static_cast<int>(std::lround(h * director->getContentScaleFactor()));
    if (fits || !make) return fits ? shots : nullptr;
    if (shots) shots->release();
    shots = engine::RenderTexture::create(w, h);
    if (shots) shots->retain();
    return shots;
}

}  // namespace

void SocialManager::PrepareScreenCapture() {
    ShotTexture(true);
}

bool SocialManager::ScreenCaptureReady() {
    return ShotTexture(false) != nullptr;
}

void SocialManager::ForgetScreenCapture() {
    engine::Director::getInstance()->getScheduler()->unschedule(&g_shareTimer, kShareWaitKey);
    g_waitingShares.clear();
    g_capturing = false;
}

void SocialManager::ShareSNS(const std::string& text) {
    FinishCapture(this);
    if (g_capturing)
        g_waitingShares.push_back(text);
    else
        Commons::ShareSNS(text, strScreenShotPath);
}

void SocialManager::ScreenCapture() {
    AdManager::CreateInstance()->HideAd();
    engine::Director* director = engine::Director::getInstance();
    engine::Size size = director->getVisibleSize();
    engine::Scene* scene = director->getRunningScene();
    engine::RenderTexture* texture = scene ? ShotTexture(true) : nullptr;
    if (texture) {
        texture->setPosition(size.width / 2, size.height / 2);
        texture->begin();
        texture->visit(scene);
        texture->end();
        // Encoded and written on the file worker; a share waits for it.
        FinishCapture(this);
        g_capture = texture->saveToFileInBackground(SCREENSHOT_FILE, engine::ImageFormat::JPEG);
        g_capturing = true;
        // Each frame until it is written: then its path, then the shares that wait.
        director->getScheduler()->schedule(
            &g_shareTimer, kShareWaitKey,
            [this](float) {
                FinishCapture(this);
                if (g_capturing) return;
                engine::Director::getInstance()->getScheduler()->unschedule(&g_shareTimer, kShareWaitKey);
                std::vector<std::string> shares;
                shares.swap(g_waitingShares);
                for (const std::string& t : shares) Commons::ShareSNS(t, strScreenShotPath);
            },
            0, engine::Scheduler::kRepeatForever, 0, false);
    }
    AdManager::CreateInstance()->ShowAd();
}

void SocialManager::InviteSocial(int kind, const std::string& /*text*/) {
    if (kind == SOCIAL_EMAIL) {
        nPendingAction = 2;
        return;
    }
    Commons::ShowSystemLoadingUI();
    nPendingAction = 2;
    if (kind == SOCIAL_FACEBOOK && !GetFacebookLogInStatus()) {
        Commons::HideSystemLoadingUI();
        records::Helper()->bLobbyVisited = true;
        ServiceAccess::OpenFreshLobby();
    }
}

namespace {

struct QuotaRow {
    int SocialData::*invites;
    int SocialData::*posts;
    int postLimit;  // posts done when the count is above this
    int energyInvite, energyPost, coinInvite, coinPost, cashInvite, cashPost;
};

// Rows by SOCIAL_TYPE.
const QuotaRow kQuota[] = {
    {&SocialData::nTwitterInvite, &SocialData::nTwitterPost, 1, 1, 1, 100, 0, 0, 0},
    {&SocialData::nFacebookInvite, &SocialData::nFacebookPost, 1, 1, 1, 100, 0, 0, 1},
    {&SocialData::nEmailInvite, &SocialData::nEmailPost, 1, 0, 1, 0, 0, 0, 0},
    {&SocialData::nKaKaoInvite, &SocialData::nKaKaoPost, 2, 2, 2, 200, 200, 0, 1},
};

const QuotaRow* Row(int kind) {
    if (kind < 0 || kind >= static_cast<int>(sizeof kQuota / sizeof kQuota[0])) return nullptr;
    return &kQuota[kind];
}

}  // namespace

bool SocialManager::isDoneTodayQuota(int dist, int kind) {
    const QuotaRow* row = Row(kind);
    if (!row || !pSocialData) return false;
    if (dist == DIST_INVITE) return pSocialData->*(row->invites) > 0;
    return pSocialData->*(row->posts) > row->postLimit;
}

int SocialManager::GetRewardEnergy(int dist, int kind) {
    const QuotaRow* row = Row(kind);
    return row ? (dist == DIST_INVITE ? row->energyInvite : row->energyPost) : 0;
}

int SocialManager::GetRewardCoin(int dist, int kind) {
    const QuotaRow* row = Row(kind);
    return row ? (dist == DIST_INVITE ? row->coinInvite : row->coinPost) : 0;
}

int SocialManager::GetRewardCash(int dist, int kind) {
    const QuotaRow* row = Row(kind);
    return row ? (dist == DIST_INVITE ? row->cashInvite : row->cashPost) : 0;
}

void SocialManager::FacebookLogIn() {
    nPendingAction = 0;
}
void SocialManager::FacebookLogInForPosting() {
    nPendingAction = 1;
}
bool SocialManager::GetFacebookLogInStatus() {
    return pSocialData && pSocialData->bFB_Login;
}

engine::ObjectArray* SocialManager::GetInstallFriendList() {
    SortFriendList();
    return pFriendList;
}

bool SocialManager::sort_for_friend(engine::RefObject*, engine::RefObject*) {
    return false;
}
void SocialManager::PostScore(const std::string&) {
    bPostScoreMark = false;
}

// Kept for the interface; the game has no Facebook or friend-list service.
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
