#pragma once
// The one object through which the game reaches the host's ad networks:
// banner and full-screen ads, the house ad, the rewarded video and the
// install check of the maker's other title, plus a native-ad path through
// the native-ad port (NativeAd.h), which nothing in the game starts.
//
// EnergyData "bIapDouble" is the ad-free flag: ShowAd, ShowFullAd, FullAd,
// ReadyFullAd, ShowHousAd and ViDeoAd return at once while it is set. The
// set-up calls, the banner hide calls and the video calls are not gated.
//
// Set-up (GameApp::InitMangerAll): ResetRunTimeFields(), BindData(new AdData()),
// ResetRunTimeFields().

#include <string>

#include "platform/core/Ref.h"
#include "state/records/AdData.h"

class NativeAdRequest;
class NativeAdModel;

class AdManager : public engine::RefObject {
  public:
    static AdManager* pAdManagerInstance_;
    static AdManager* CreateInstance();

    ~AdManager() override;

    // --- Set-up -------------------------------------------------------------
    // Takes ownership (the previous record is deleted); nullptr makes a new
    // record bound to "Ad". Loads it when it is not loaded.
    void BindData(AdData* data);
    // Icon dropped, init marks, video marks, after-shop mark and the lobby
    // turn counter cleared; the unnamed integers to 0 and 1.
    void ResetRunTimeFields();

    // --- Host ad calls ------------------------------------------------------
    void InitAd();
    bool install_zipline();
    void InitVideoAd();
    void ShowBannerAd(int a, int b);
    void HideBannerAd(int a, int b);
    void ShowAd();
    void HideAd();
    void ShowFullAd(int a, int b);
    void FullAd();
    bool IsFullAdEnable();
    void ReadyFullAd();
    void InitFullAd();
    void ShowHousAd();
    void ViDeoAd(int n);
    bool IsVideoAdEnabel();

    // --- Rewarded video -----------------------------------------------------
    // Marks a video running (earned and finished cleared) and asks the host
    // to show one, passing AdData "bEqualReq" as "1" or "0".
    void ShowVideoReward();
    // Top bar's one-second poll of the running video's outcome. At its end
    // the listener hears whether it was earned (not told of an earned video
    // while the run's video boost is on).
    void CheckVideoReward();
    // The screens register the listener (lobby/ScreenHooks.cpp); the
    // services never include a screen.
    using VideoEndListener = void (*)(bool earned);
    static void SetVideoEndListener(VideoEndListener listener);

    // --- Native ad ----------------------------------------------------------
    void RequestPubAd();
    void request_ready_callback(NativeAdRequest* request, bool ok);
    void model_ready_callback(NativeAdModel* model, bool ok);
    // Opens the click link when it is an https or store link.
    void ClickPubAd();

    // True while the ad-free flag (EnergyData "bIapDouble") is set.
    static bool IsAdFree();

    // --- Members ------------------------------------------------------------
    AdData* pAdData = nullptr;  // owned
    bool bFullAdAfterShop = false;
    bool bVideoEarned = false;
    bool bVideoFinished = false;
    bool bVideoRunning = false;
    long long nVideoPolls = 0;  // polls since the video started
    int nUnusedA = 0;
    bool bAdInited = false;
    bool bVideoAdInited = false;
    int nLobbyAdTurns = 0;
    int nUnusedB = 1;
    std::string strPubTitle;
    engine::RefObject* pPubIcon = nullptr;  // retained
    std::string strPubClickUrl;

  private:
    AdManager() = default;
};
