// One-time unlocks bought with gems (EnergyData flags), the floor buff, and
// the speed toggles of the top menu.

#include "progression/PremiumUnlock.h"

#include "lobby/Intro.h"
#include "platform/visuals/Menu.h"
#include "progression/ButtonPanel.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelSupport.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/StageData.h"

namespace {

// Stands for "no floor condition"; Buy compares with it before it installs the gate.
constexpr int kNoFloor = -1;

}  // namespace

// The first string must match a name in SetFlag letter for letter, since the flag is found by its
// text. Here the price is 700 gems and the floor has to be above 400, so 401 is the first floor
// that passes.
const PremiumUnlock PremiumUnlock::kMana = {
    "bHasMana", 700, 400, PremiumUnlock::Step::None, "mana_item_desc_ori", "mana_item_desc"};
const PremiumUnlock PremiumUnlock::kDouble = {"bHasDouble",   600,    600, PremiumUnlock::Step::RefreshButton,
                                              "double_speed", nullptr};
const PremiumUnlock PremiumUnlock::kPet = {"bHasP", 1500,   kNoFloor, PremiumUnlock::Step::RefreshHero,
                                           nullptr, nullptr};
const PremiumUnlock PremiumUnlock::kFireSword = {"bFS",   300,    kNoFloor, PremiumUnlock::Step::RefreshHero,
                                                 nullptr, nullptr};
const PremiumUnlock PremiumUnlock::kIceAngel = {
    "bICE", 400, 60, PremiumUnlock::Step::RefreshHero, "ice_angel_desc1", "ice_angel_desc2"};
const PremiumUnlock PremiumUnlock::kFireLoad = {"bFL",   500,    200, PremiumUnlock::Step::RefreshHero,
                                                nullptr, nullptr};

// Finds the field by comparing names. The copy into std::string makes == compare the text and not
// the pointers. A name that matches no line leaves the record unchanged, so a new unlock needs its
// own line here.
void PremiumUnlock::SetFlag(EnergyData& energy) const {
    const std::string f = flag;
    if (f == "bHasMana") energy.bHasMana = true;
    // Owning double speed and having it switched on are two fields. Both are set, so the faster
    // speed applies at once; TouchSpeedBtn later changes only bIsDouble.
    if (f == "bHasDouble") energy.bHasDouble = energy.bIsDouble = true;
    if (f == "bHasP") energy.bHasP = true;
    if (f == "bFS") energy.bFS = true;
    if (f == "bICE") energy.bICE = true;
    if (f == "bFL") energy.bFL = true;
}

// Describes the purchase as a set of callbacks and leaves the order of payment, saving and
// rebuilding to PanelPurchase::Run. The callbacks capture this, which stays valid because the
// unlocks are static constants, and a copy of the record pointers. Missing records end the
// purchase before anything is charged.
bool PremiumUnlock::Buy(MainBtnLayer* layer, PanelHandler rebuild) const {
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return false;
    PanelPurchase p;
    p.currency = PanelPurchase::Currency::Gems;
    p.price = gems;
    const int condition = floor;
    if (condition != kNoFloor) {
        // The comparison is strict. For kIceAngel, with a floor of 60, a player on floor 60 gets
        // the notice and one on floor 61 may buy.
        p.gate = [layer, condition, r] {
            if (r.stage->nNowB > condition) return true;
            panel::Sound("btn1.wav");
            panel::Notice(layer, Commons::FormatText(panel::Text("condition_bf"), condition));
            return false;
        };
    }
    p.apply = [this, r] { SetFlag(*r.energy); };
    p.save = [r] { r.energy->SaveData(); };
    p.rebuild = rebuild;
    p.after = [this, layer] {
        // In the battle this is null, so only the success notice below is shown: the refresh steps
        // and the guide banner belong to the lobby.
        Intro* lobby = panel::InLobby() ? panel::Lobby(layer) : nullptr;
        if (lobby && step == Step::RefreshButton) lobby->RefreshButton();
        if (lobby && step == Step::RefreshHero) lobby->RefreshHero();
        panel::Notice(layer, panel::Text("iap_sucess"));
        // The second key is only used together with the first; an unlock with guide1 null shows no
        // banner.
        if (lobby && guide1) {
            std::string text = panel::Text(guide1);
            if (guide2) text += "\n" + panel::Text(guide2);
            lobby->FieldGuide(false, text, 6, 2);
        }
    };
    return p.Run(layer);
}

// ---- The members ----

void MainBtnLayer::UpgradeMPBtn(engine::RefObject* sender) {
    // The purchase may rebuild the panel that contains the pressed item, so this reference keeps
    // the item alive until the method returns. The other handlers do the same.
    engine::RefPtr<engine::RefObject> keep(sender);
    PremiumUnlock::kMana.Buy(this, &MainBtnLayer::TouchWeaPonBtn);
}

void MainBtnLayer::UpgradeDoubleBtn(engine::RefObject* sender) {
    engine::RefPtr<engine::RefObject> keep(sender);
    PremiumUnlock::kDouble.Buy(this, &MainBtnLayer::TouchWeaPonBtn);
}

void MainBtnLayer::UpgradeFireSwordBtn(engine::RefObject* sender) {
    engine::RefPtr<engine::RefObject> keep(sender);
    PremiumUnlock::kFireSword.Buy(this, &MainBtnLayer::TouchWeaPonBtn);
}

void MainBtnLayer::UpgradeIceAngelBtn(engine::RefObject* sender) {
    engine::RefPtr<engine::RefObject> keep(sender);
    PremiumUnlock::kIceAngel.Buy(this, &MainBtnLayer::TouchWeaPonBtn);
}

void MainBtnLayer::UpgradeFireLoadBtn(engine::RefObject* sender) {
    engine::RefPtr<engine::RefObject> keep(sender);
    PremiumUnlock::kFireLoad.Buy(this, &MainBtnLayer::TouchWeaPonBtn);
}

void MainBtnLayer::BuyPet(engine::RefObject* sender) {
    // A tap that arrives while a popup is open is dropped before any record is read.
    if (records::Helper()->bPopupOpen) return;
    engine::RefPtr<engine::RefObject> keep(sender);
    auto* node = dynamic_cast<engine::Node*>(sender);
    // The pet is sold from several panels and the button's tag tells which one to build again: 2
    // for TouchMiniBtn, 3 for TouchTreasureBtn, anything else for TouchWeaPonBtn. A sender that is
    // not a node counts as 1.
    const int tag = node ? node->getTag() : 1;
    PanelHandler rebuild = &MainBtnLayer::TouchWeaPonBtn;
    if (tag == 2) rebuild = &MainBtnLayer::TouchMiniBtn;
    if (tag == 3) rebuild = &MainBtnLayer::TouchTreasureBtn;
    PremiumUnlock::kPet.Buy(this, rebuild);
}

void MainBtnLayer::UpgradeBuffBtn(engine::RefObject* sender) {
    engine::RefPtr<engine::RefObject> keep(sender);
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return;
    PanelPurchase p;
    p.currency = PanelPurchase::Currency::Gems;
    p.price = 150;
    p.apply = [r] {
        // The floor is read when the purchase is applied, not when the panel was opened. Buying
        // again overwrites the stored floor with the present one.
        r.stage->nBuffB = r.stage->nNowB;
        r.stage->bBuffB = true;
    };
    // The buff's record is saved before the money, so it cannot be lost.
    p.save = [r] { r.stage->SaveData(); };
    p.rebuild = &MainBtnLayer::TouchWeaPonBtn;
    p.after = [this] {
        if (Intro* lobby = panel::InLobby() ? panel::Lobby(this) : nullptr) lobby->RefreshHero();
        panel::Notice(this, panel::Text("iap_sucess"));
    };
    p.Run(this);
}

// ---- Speed toggles ----

void MainBtnLayer::RefreshButton() {
    panel::Records r = panel::Records::Get();
    // The toggles exist only for a player who owns double speed, and they need the top menu to be
    // there already.
    if (!r.energy || !r.energy->bHasDouble || !pTopMenu) return;
    MakeSpeedToggles(true);
}

void MainBtnLayer::TouchSpeedBtn(engine::RefObject* sender) {
    if (bBuyBusy) return;
    engine::RefPtr<engine::RefObject> keep(sender);
    panel::Sound("btn1.wav");
    panel::Records r = panel::Records::Get();
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!r.energy || !node) return;
    const int tag = node->getTag();
    if (tag == MainBtnLayerTag::kSpeedNormal) {
        // Tapping the speed already in force ends here, after the click sound but without the
        // change sound, a rebuild or a banner.
        if (!r.energy->bIsDouble) return;
        r.energy->bIsDouble = false;
    } else if (tag == MainBtnLayerTag::kSpeedDouble) {
        if (r.energy->bIsDouble) return;
        r.energy->bIsDouble = true;
    } else {
        return;
    }
    panel::Sound("change_flight.wav");
    MakeSpeedToggles(false);
    // The flag has already been switched, so the text names the new speed.
    if (Intro* lobby = panel::InLobby() ? panel::Lobby(this) : nullptr)
        lobby->FieldGuide(false, panel::Text(r.energy->bIsDouble ? "double_speed" : "double_speed_x"), 3, 0);
}
