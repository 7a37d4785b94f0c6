// AdManager: set-up and the host's ad calls.

#include "services/AdManager.h"

#include "platform/core/Audio.h"
#include "platform/core/HostBridge.h"
#include "platform/core/Log.h"
#include "services/ServiceAccess.h"
#include "services/ServiceSettings.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/rules/RecordAccess.h"

namespace {
using namespace engine::HostSig;
}  // namespace

// Turns the game's ad requests into calls to host methods named by string, with numbers passed as
// text. bAdInited and bVideoAdInited let InitAd and InitVideoAd reach the host once until
// ResetRunTimeFields clears them. A rewarded video runs on its own: ShowVideoReward starts it, and
// CheckVideoReward, called repeatedly, asks the host how it went, tells the listener and clears
// the marks.
AdManager* AdManager::pAdManagerInstance_ = nullptr;

AdManager* AdManager::CreateInstance() {
    if (!pAdManagerInstance_) pAdManagerInstance_ = new AdManager();
    return pAdManagerInstance_;
}

AdManager::~AdManager() {
    if (pPubIcon) pPubIcon->release();
    delete pAdData;
}

void AdManager::BindData(AdData* data) {
    BindRecord(pAdData, data);
}

void AdManager::ResetRunTimeFields() {
    // The icon is released before its pointer is dropped, which gives up the retained reference.
    // pAdData is left alone, so a reset does not lose the bound record.
    if (pPubIcon) pPubIcon->release();
    pPubIcon = nullptr;
    bAdInited = false;
    bVideoAdInited = false;
    bVideoRunning = false;
    bVideoEarned = false;
    bVideoFinished = false;
    bFullAdAfterShop = false;
    nLobbyAdTurns = 0;
    nUnusedA = 0;
    nUnusedB = 1;
}

bool AdManager::IsAdFree() {
    EnergyData* energy = records::Energy();
    // Without the record the player counts as ad-free (the flag's default).
    return !energy || energy->bIapDouble;
}

void AdManager::InitAd() {
    // Checked at each call, ahead of the init mark, so an install since the last call is still
    // noticed. The flag is only set here, not cleared when the package is gone.
    if (pAdData && Commons::isPackageExisted(ServiceSettings::PromoPackageId()) == 1)
        pAdData->zipline_install = true;
    if (!bAdInited) {
        Commons::CallHostVoid("InitAd", kSigVoid0, {});
        bAdInited = true;
    }
}

bool AdManager::install_zipline() {
    return pAdData && pAdData->zipline_install;
}

void AdManager::InitVideoAd() {
    if (bVideoAdInited) return;
    Commons::CallHostVoid("InitVideoAd", kSigVoid0, {});
    bVideoAdInited = true;
}

void AdManager::ShowBannerAd(int a, int b) {
    Commons::CallHostVoid("ShowBannerAd", kSigVoid2, {Commons::IntToString(a), Commons::IntToString(b)});
}

void AdManager::HideBannerAd(int a, int b) {
    Commons::CallHostVoid("HideBannerAd", kSigVoid2, {Commons::IntToString(a), Commons::IntToString(b)});
}

void AdManager::ShowAd() {
    if (IsAdFree()) return;
    std::string language = Commons::GetLanguage();
    if (language == "ko" || language == "ko-KR")
        ShowBannerAd(0, pAdData ? pAdData->nKorAd : 0);
    else
        ShowBannerAd(1, 0);
}

void AdManager::HideAd() {
    HideBannerAd(1, 0);
    HideBannerAd(2, 0);
}

void AdManager::ShowFullAd(int a, int b) {
    if (IsAdFree()) return;
    Commons::CallHostVoid("ShowFullAd", kSigVoid2, {Commons::IntToString(a), Commons::IntToString(b)});
}

void AdManager::FullAd() {
    if (IsAdFree()) return;
    ShowFullAd(1, 0);
}

bool AdManager::IsFullAdEnable() {
    return true;
}

void AdManager::ReadyFullAd() {
    if (IsAdFree()) return;
    Commons::CallHostVoid("ReadyFullAd", kSigVoid0, {});
}

void AdManager::InitFullAd() {
    Commons::CallHostVoid("InitFullAd", kSigVoid0, {});
}

void AdManager::ShowHousAd() {
    if (IsAdFree()) return;
    Commons::CallHostVoid("ShowHousAd", kSigVoid0, {});
}

void AdManager::ViDeoAd(int n) {
    if (IsAdFree()) return;
    Commons::CallHostVoid("ViDeoAd", kSigVoid1, {Commons::IntToString(n)});
}

bool AdManager::IsVideoAdEnabel() {
    if (!pAdData || pAdData->nVideo == 0) return false;
    GameHelperData* data = records::HelperData();
    int count = data ? data->nGameCount : 0;
    // Up to game 5 this holds at 0 and 5, after that at multiples of 4: 8, 12, 16. A missing
    // record counts as 0 and so passes.
    return count <= 5 ? count % 5 == 0 : count % 4 == 0;
}

void AdManager::ShowVideoReward() {
    bVideoRunning = true;
    bVideoEarned = false;
    bVideoFinished = false;
    // Restarted here and not in ResetRunTimeFields or at the end of a video, so that each video
    // gets the full timeout.
    nVideoPolls = 0;
    bool equal = pAdData && pAdData->bEqualReq;
    Commons::CallHostVoid("ShowVideoReward", kSigVoid1, {equal ? "1" : "0"});
}

namespace {
// One slot for the whole program: registering again replaces the former listener, and nullptr
// switches the call off.
AdManager::VideoEndListener gVideoEnd = nullptr;
}  // namespace

void AdManager::SetVideoEndListener(VideoEndListener listener) {
    gVideoEnd = listener;
}

void AdManager::CheckVideoReward() {
    if (!bVideoRunning) return;
    bVideoEarned = Commons::CallHostText("GetVideoRewardCallBackStatus", kSigText0, {}, "0") == "1";
    bVideoFinished = Commons::CallHostText("FinishRewardVideo", kSigText0, {}, "0") == "1";
    // A poll is counted only while the video is unfinished, so a close reported on what would be
    // the last poll still keeps its reward.
    if (!bVideoFinished && ++nVideoPolls >= ServiceSettings::VideoTimeoutSeconds()) {
        // A host that never reports the close must not keep the shop busy.
        engine::Log("rewarded video: no close after %lld s; ended without reward", nVideoPolls);
        bVideoFinished = true;
        bVideoEarned = false;
    }
    if (!bVideoFinished) return;
    GameHelper* helper = records::Helper();
    if (gVideoEnd && !(bVideoEarned && helper->bVideoBoost)) gVideoEnd(bVideoEarned);
    helper->bPopupOpen = false;
    // Cleared after the listener has run, so during that call the marks still hold the outcome.
    bVideoRunning = false;
    bVideoEarned = false;
    bVideoFinished = false;
    engine::AudioEngine::instance().resumeBackgroundMusic();
}
