#include "battle/GameFight.h"

#include <algorithm>

#include "lobby/GameHelper.h"
#include "platform/core/Audio.h"
#include "platform/scene/Node.h"
#include "platform/visuals/Particles.h"
#include "state/Commons.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/KnightData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/KnightManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace fight {

namespace {
RandomSource& Source() {
    static RandomSource source;
    return source;
}

int Draw(bool zeroBased, int n) {
    const int low = zeroBased ? 0 : 1;
    if (n < 1) return low;
    if (!Source()) return Commons::GetRandom(zeroBased, n);
    const int high = zeroBased ? n - 1 : n;
    return std::clamp(Source()(zeroBased, n), low, high);
}
}  // namespace

GameHelperData* HelperData() { return GameHelper::CreateInstance()->pGameHelperData; }
EnergyData* Energy() { return EnergyManager::CreateInstance()->pEnergyData; }
MoneyData* Money() { return MoneyManager::CreateInstance()->pMoneyData; }
StageData* Stage() { return StageManager::CreateInstance()->pStageData; }

int KnightFormStored() {
    KnightData* d = KnightManager::CreateInstance()->pKnightData;
    return d ? d->nSelectKnight : 1;
}

int KnightForm() {
    const int form = KnightFormStored();
    return form >= 1 && form <= 8 ? form : 1;
}

int WizardForm() {
    WizardData* d = WizardManager::CreateInstance()->pWizardData;
    return d ? d->nSelectMagic : 1;
}

int Floor() {
    StageData* s = Stage();
    return s ? s->nNowB : 1;
}

bool SoundOn() {
    GameHelperData* d = HelperData();
    return d && d->bSound;
}

void PlaySound(const std::string& file) {
    if (SoundOn()) engine::AudioEngine::instance().playEffect(file);
}

void PlaySoundFull(const std::string& file) {
    if (!SoundOn()) return;
    engine::AudioEngine::instance().setEffectsVolume(1.0f);
    engine::AudioEngine::instance().playEffect(file);
}

int R0(int n) { return Draw(true, n); }
int R1(int n) { return Draw(false, n); }
void SetRandomSource(RandomSource source) { Source() = std::move(source); }

std::string Text(const std::string& key) { return Commons::GetStringFromKey(key, key); }
std::string Text(const std::string& key, const std::string& fallback) {
    return Commons::GetStringFromKey(key, fallback);
}
std::string NumberFont() { return Commons::GetStringFromKey("font_name2", "Thonburi"); }
std::string GuideFont() { return Commons::GetStringFromKey("font_name", "Thonburi"); }

engine::ParticleSystem* Burst(const std::string& plist, float life, float duration) {
    engine::ParticleSystem* p = engine::ParticleSystem::create(plist);
    if (!p) return nullptr;
    p->setAnchorPoint(engine::Vec2(0, 0));
    if (life > 0) p->setLife(life);
    if (duration > 0) p->setDuration(duration);
    p->setAutoRemoveOnFinish(true);
    return p;
}

void CentreOn(engine::Node* node, const engine::Vec2& p, float scale) {
    if (!node) return;
    const engine::Size& s = node->getContentSize();
    node->setPosition(p.x - scale * s.width / 2, p.y - scale * s.height / 2);
}

engine::Vec2 Centre(const engine::Node* node) {
    const engine::Vec2& p = node->getPosition();
    const engine::Size& s = node->getContentSize();
    return {p.x + s.width / 2, p.y + s.height / 2};
}

}  // namespace fight
