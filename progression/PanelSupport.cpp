/*
 * Collects the records that the panels read and pay from, and passes pause, resume and notice
 * calls to whichever scene holds the button layer. The scene is chosen anew at each call from
 * nSceneId in the helper record: the lobby is reached as the layer's parent, the battle through
 * the functions of panel::battle. Numbers and prices are rounded here in one way, so a label and a
 * charge agree. A call that finds no lobby or no top bar does nothing.
 */
#include "progression/PanelSupport.h"

#include <cmath>

#include "economy/MineRules.h"
#include "lobby/Intro.h"
#include "lobby/TopLayer.h"
#include "platform/core/Audio.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelBattle.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroManager.h"
#include "state/rules/HeroSkillManager.h"
#include "state/rules/InvestManager.h"
#include "state/rules/KnightManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace panel {

Records Records::Get() {
    Records r;
    r.money = records::Money();
    r.stage = records::Stage();
    r.energy = records::Energy();
    r.helper = records::HelperData();
    r.knight = records::Knight();
    r.wizard = records::Wizard();
    // The result is dropped on purpose: the call has the hero record made and loaded before its
    // manager is handed out. The skill record below follows the same order.
    records::Hero();
    r.heroes = HeroManager::CreateInstance();
    records::HeroSkill();
    r.skills = HeroSkillManager::CreateInstance();
    r.invest = records::Invest();
    return r;
}

bool InLobby() {
    return records::Helper()->nSceneId == SCENE_LOBBY;
}

void SoundAlways(const char* file) {
    engine::AudioEngine::instance().playEffect(file);
}

std::string Commas(double value) {
    // Sized to the number: a capacity grows ten-fold without bound.
    return SignedThousandsCommas(Commons::FormatText("%.0lf", value));
}

double WholePrice(double price) {
    // Infinity and NaN have no whole number to round to, so they go back unchanged.
    if (!std::isfinite(price)) return price;
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    return std::nearbyint(price);  // as printf rounds "%.0lf" in the default rounding mode
}

Intro* Lobby(const MainBtnLayer* layer) {
    // The cast gives null when the layer has no parent or hangs under another kind of node, so
    // callers test the result.
    return layer ? dynamic_cast<Intro*>(layer->getParent()) : nullptr;
}

void PauseScene(const MainBtnLayer* layer) {
    if (InLobby()) {
        if (Intro* lobby = Lobby(layer)) lobby->GamePauseAll();
    } else {
        battle::PauseAll(layer);
    }
}

void ResumeScene(const MainBtnLayer* layer) {
    if (InLobby()) {
        if (Intro* lobby = Lobby(layer)) lobby->GameResumeAll();
    } else {
        battle::ResumeAll(layer);
    }
}

void Notice(const MainBtnLayer* layer, const std::string& text) {
    if (InLobby()) {
        if (Intro* lobby = Lobby(layer)) lobby->ShowPopup(text);
    } else {
        battle::ShowPopup(layer, text);
    }
}

void NeedGems(const MainBtnLayer* layer) {
    Intro* lobby = InLobby() ? Lobby(layer) : nullptr;
    if (!lobby) return;
    lobby->NeedDiaPopup();
    lobby->NeedJweryGuide();
}

void RefreshCash() {
    if (TopLayer* top = records::Helper()->pTopLayer) top->UpdateCash();
}

void RefreshCoin() {
    if (TopLayer* top = records::Helper()->pTopLayer) top->UpdateCoin();
}

}  // namespace panel
