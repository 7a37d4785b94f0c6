// The rewarded-video ladder of the shop: the cool-down tick, the start from
// the shop's video row, the grant and the close without reward. The host
// calls and the outcome poll are the ad bridge's (AdManager).

#include "economy/EconomySound.h"
#include "lobby/GameShared.h"
#include "lobby/Intro.h"
#include "lobby/TopLayer.h"
#include "platform/core/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Saturate.h"
#include "platform/visuals/Label.h"
#include "progression/ButtonPanel.h"
#include "progression/MainBtnLayer.h"
#include "services/AdManager.h"
#include "services/ServiceAccess.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/SocialData.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"

namespace {

using records::HelperData;

// The current step; "nNowVRID" below 1 is stored as 1 first.
VideoRewardItem* CurrentStep(GameHelperData* data) {
    if (!data) return nullptr;
    if (data->nNowVRID < 1) data->nNowVRID = 1;
    return records::Helper()->GetNowRewardVideoItem(data->nNowVRID);
}

int Remaining(const VideoRewardItem* step) {
    long long left = static_cast<long long>(step->nNeedTime) - step->nPastTime;
    return left > 0 ? static_cast<int>(left) : 0;
}

Intro* LobbyOf(engine::Node* layer) {
    return dynamic_cast<Intro*>(layer->getParent());
}

void LobbyNotice(engine::Node* layer, const std::string& key, const std::string& fallback) {
    if (Intro* lobby = LobbyOf(layer)) lobby->ShowPopup(Commons::GetStringFromKey(key, fallback));
}

}  // namespace

void MainBtnLayer::UpdateTimerForReward() {
    GameHelperData* data = HelperData();
    if (!data || !data->bRewardStart) return;
    VideoRewardItem* step = CurrentStep(data);
    if (!step) return;
    step->nPastTime = engine::SaturatingAdd(step->nPastTime, 1);
    if (records::Helper()->nSceneId != SCENE_LOBBY || !bShopOpen) return;
    int left = Remaining(step);
    std::string text;
    if (left > 0) {
        text = Commons::GetTimeStr(left);
    } else {
        text = "OK";
        data->bRewardStart = false;
    }
    if (bRewardLabelOn && pRewardTimeLabel) {
        pRewardTimeLabel->setString(text);
        pRewardTimeLabel->setPosition(35 - pRewardTimeLabel->getContentSize().width / 2, 6.5f);
    }
}

void MainBtnLayer::ShowRewardVideo(engine::RefObject*) {
    GameHelper* helper = records::Helper();
    VideoRewardItem* step = CurrentStep(HelperData());
    if (!step) return;
    if (Remaining(step) > 0) {
        LobbyNotice(this, "waiting", "Waiting");
        return;
    }
    if (bBuyBusy || helper->bPopupOpen) return;
    economy::PlaySound("btn1.wav");
    if (Commons::StringToInt(Commons::CallHostText("isViedeoAd", "()Ljava/lang/String;", {}, "0")) != 1) {
        LobbyNotice(this, "iap_not", "iap_not");
        return;
    }
    ButtonPanel::Drop(this, false);
    TouchTreasureBtn(nullptr);
    engine::AudioEngine::instance().pauseBackgroundMusic();
    AdManager::CreateInstance()->ShowVideoReward();
    if (SocialData* social = records::Social())
        social->nEmailInvite = engine::SaturatingAdd(social->nEmailInvite, 1);
    bBuyBusy = true;
}

void MainBtnLayer::RefreshRewardVideo() {
    bBuyBusy = false;
    GameHelper* helper = records::Helper();
    GameHelperData* data = HelperData();
    MoneyData* money = records::Money();
    VideoRewardItem* step = CurrentStep(data);
    if (!step || !money) return;
    int gems = static_cast<int>(step->nVal);
    money->nCash = engine::SaturatingAdd(money->nCash, gems);
    economy::PlaySound("area_pass.mp3");
    if (helper->pTopLayer) helper->pTopLayer->UpdateCash();

    int next = helper->GetNextRewardVideoId();
    if (VideoRewardItem* nextStep = helper->GetNowRewardVideoItem(next)) nextStep->nPastTime = 0;
    data->nNowVRID = next;
    data->bRewardStart = true;
    // Saved at once, the ladder first: a crash after the video keeps the gems
    // and never pays the same step twice.
    data->SaveData();
    money->SaveData();

    engine::MessageBox(Commons::FormatText(Commons::GetStringFromKey("get_metaps", "get_metaps"), gems),
                       Commons::GetStringFromKey("notice", "notice"));
    // The shop is shown again at once. Closing it through its fade would let
    // the fade's end clear the reopened shop's panel mark and label.
    helper->bPopupOpen = false;
    if (bShopOpen) {
        ButtonPanel::Drop(this, false);
        bShopOpen = false;
        bRewardLabelOn = false;
        if (helper->nSceneId == SCENE_LOBBY) TouchTreasureBtn(nullptr);
    }
    helper->bPopupOpen = false;
}

void MainBtnLayer::CloseRewardVideo() {
    bBuyBusy = false;
    // The shop stays open: its panel keeps bPanelOpen, so no second panel
    // can open over it.
    if (!bShopOpen || !getChildByTag(MainBtnLayerTag::kPanel)) bPanelOpen = false;
    records::Helper()->bPopupOpen = false;
}
