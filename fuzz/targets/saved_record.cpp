// A saved record loaded from arbitrary JSON (the first byte picks which of
// the thirteen), then the rules that read it: the launch, the chest catch-up
// and tick, hero values and an upgrade, server clock replies, and the
// background save.

#include "FuzzSupport.h"
#include "platform/net/HttpClient.h"
#include "services/CloudSaveBlob.h"
#include "services/ServerControl.h"
#include "services/ServiceAccess.h"
#include "state/GameApp.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroManager.h"
#include "state/rules/HeroSkillManager.h"
#include "state/rules/StageManager.h"

using namespace engine;

namespace {

void ClockReply(const std::string& body) {
    HttpRequest* req = HttpRequest::create();
    req->setTag(SERVER_TAG_CHK_TIME);
    RefPtr<HttpResponse> res(
        new HttpResponse(req, true, 200, std::vector<char>(body.begin(), body.end()), ""));
    res->release();  // the RefPtr holds it
    ServerControl::CreateInstance()->onHttpRequestCompleted(HttpClient::getInstance(), res.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzsupport::GameSetUp();
    const auto& keys = CloudSaveBlob::Keys();
    fuzzsupport::StoreRecord(keys[data[0] % keys.size()], fuzzsupport::Text(data + 1, size - 1));
    GameApp app;
    app.OnLaunch();
    EnergyManager* energy = EnergyManager::CreateInstance();
    energy->AdjustEnergy();
    energy->ControllEnergy(1.0f);
    energy->GetRemainTime();
    energy->GetNowNextSkillTime();
    HeroManager* hero = HeroManager::CreateInstance();
    for (int t = HERO_DATA_MP; t <= HERO_DATA_W_HEAL; ++t) {
        auto type = static_cast<HERO_DATA_TYPE>(t);
        hero->GetHeroData(type);
        hero->GetHeroDataForAdjust(type);
        hero->GetUpgradeHeroDataPrice(type);
        hero->IsUpgradeJwery(type);
    }
    hero->UpgradeHeroData(HERO_DATA_M_ATK);
    HeroSkillManager* skill = HeroSkillManager::CreateInstance();
    for (int slot = 1; slot <= 3; ++slot) skill->GetSkillBallImg(slot);
    if (skill->pHeroSkillData) {
        HeroSkillManager::GetHeroSkillBookImg(skill->pHeroSkillData->nNowSkill);
        skill->GetSkillStatus(skill->pHeroSkillData->nSkill1);
    }
    skill->IsFullSkill();
    skill->UseSkill();
    StageManager::CreateInstance()->ClearConditionTime();
    ClockReply("{\"currentTime\":1700000100,\"gift\":\"Coin_5\"}");
    ClockReply("{\"currentTime\":1600000000}");
    app.OnEnterBackground();
    fuzzsupport::Reset();
    return 0;
}
