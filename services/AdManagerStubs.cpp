// Minimal bodies until the ad bridge is complete.
#include "services/AdManager.h"

// Takes the place of the host-backed manager: the record is still bound, loaded and owned, but the
// ad calls do nothing and the queries give fixed answers, install_zipline apart. It defines
// members that AdManager.cpp defines too, so a program can link just one of the two.
AdManager* AdManager::pAdManagerInstance_ = nullptr;

AdManager* AdManager::CreateInstance() {
    if (!pAdManagerInstance_) pAdManagerInstance_ = new AdManager();
    return pAdManagerInstance_;
}
AdManager::~AdManager() { delete pAdData; }
void AdManager::BindData(AdData* data) {
    if (!data) data = new AdData(DATA_KEY_AD);
    // Binding the record already held must not delete it, as it is used again right below.
    if (data != pAdData) delete pAdData;
    pAdData = data;
    if (!pAdData->IsLoaded()) pAdData->LoadData();
}
void AdManager::ResetRunTimeFields() {
    bAdInited = bVideoAdInited = false;
    bVideoEarned = bVideoFinished = bVideoRunning = false;
    bFullAdAfterShop = false;
    nLobbyAdTurns = 0;
    nUnusedA = 0;
    nUnusedB = 1;
}
void AdManager::InitManager() {
    BindData(nullptr);
    ResetRunTimeFields();
}
void AdManager::InitAd() {}
bool AdManager::install_zipline() { return pAdData && pAdData->zipline_install; }
void AdManager::InitVideoAd() {}
void AdManager::ShowBannerAd(int, int) {}
void AdManager::HideBannerAd(int, int) {}
void AdManager::ShowAd() {}
void AdManager::HideAd() {}
void AdManager::ShowFullAd(int, int) {}
void AdManager::FullAd() {}
bool AdManager::IsFullAdEnable() { return true; }
void AdManager::ReadyFullAd() {}
void AdManager::InitFullAd() {}
void AdManager::ShowHousAd() {}
void AdManager::ViDeoAd(int) {}
// In step with ShowVideoReward, which here starts nothing and leaves bVideoRunning clear.
bool AdManager::IsVideoAdEnabel() { return false; }
void AdManager::ShowVideoReward() {}
void AdManager::CheckVideoReward() {}
void AdManager::RequestPubAd() {}
void AdManager::request_ready_callback(NativeAdRequest*, bool) {}
void AdManager::model_ready_callback(NativeAdModel*, bool) {}
void AdManager::ClickPubAd() {}
bool AdManager::IsAdFree() { return true; }
