// Store links: one table of handler -> link setting, and the handlers of the
// main button layer that open them.

#include "economy/StoreLinks.h"

#include <iterator>

#include "economy/EconomySound.h"
#include "lobby/Intro.h"
#include "lobby/TopLayer.h"
#include "platform/core/Saturate.h"
#include "platform/core/Settings.h"
#include "progression/MainBtnLayer.h"
#include "services/AdManager.h"
#include "services/ServiceAccess.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/AdData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"

namespace StoreLinks {
namespace {

// Joins string literals at compile time, so key must be a literal: "qix" yields the setting
// "links.qix" and a default address ending in the same word. The handler name n is kept apart, as
// it differs in case.
#define EF_STORE(n, key, skip) \
    { n, "links." key, "https://store.example/app/com.meru." key, skip }
// The same for links with a short address; these ignore an open popup, since skip is fixed at
// false.
#define EF_SHORT(n, key) \
    { n, "links." key, "https://short.example/" key, false }

// A name here must equal the argument of its EF_LINK_HANDLER below, letter for letter, because the
// handler finds its row by that text. A handler without a row does nothing when tapped.
constexpr Link kLinks[] = {
    // The maker's titles and pages.
    EF_STORE("Qix", "qix", true),
    EF_STORE("Bramblot", "bramblot", true),
    EF_STORE("Pellarin", "pellarin", true),
    EF_STORE("Zipline", "zipline", false),
    {"CrossGame", "links.developer", "https://store.example/developer/meru", false},
    EF_STORE("Tovrask", "tovrask", true),
    // Partner titles.
    EF_STORE("Mordwell", "mordwell", false),
    EF_STORE("Quimbey", "quimbey", false),
    EF_STORE("Sorvelt", "sorvelt", false),
    EF_STORE("Plenwick", "plenwick", false),
    EF_STORE("Corrimay", "corrimay", false),
    EF_SHORT("Globbern", "globbern"),
    EF_STORE("Frellick", "frellick", false),
    EF_STORE("Yorrowin", "yorrowin", false),
    EF_STORE("Scubbly", "scubbly", false),
    EF_SHORT("Wembrow", "wembrow"),
    EF_STORE("Grantlow", "grantlow", false),
    EF_STORE("Chevrib", "chevrib", false),
    EF_STORE("Tibbler", "tibbler", false),
    EF_STORE("Pockridge", "pockridge", false),
    EF_STORE("Snellow", "snellow", false),
    EF_STORE("Vorpley", "vorpley", false),
    EF_STORE("Kesselby", "kesselby", false),
    EF_STORE("Rudleck", "rudleck", false),
    EF_STORE("Oxbarrow", "oxbarrow", false),
    EF_STORE("Nimbrose", "nimbrose", false),
    EF_STORE("Wobbet", "wobbet", false),
    EF_STORE("Jenkever", "jenkever", false),
    EF_STORE("Trondle", "trondle", false),
    EF_STORE("Habberly", "habberly", false),
    EF_STORE("Quaddle", "quaddle", false),
    EF_STORE("Vintrel", "vintrel", false),
    EF_STORE("Plovett", "plovett", false),
};

#undef EF_STORE
#undef EF_SHORT

// Kept outside the table, so Count and At pass over it while Find still knows it as "Review".
constexpr Link kOwnStore = {"Review", "links.store", "https://emberfall.example/store", false};

}  // namespace

// Compares names with regard to case and returns null for an unknown one, so callers must test.
// The pointer leads into constant data and stays valid for the whole run.
const Link* Find(const std::string& name) {
    for (const auto& link : kLinks)
        if (name == link.name) return &link;
    if (name == kOwnStore.name) return &kOwnStore;
    return nullptr;
}

int Count() {
    return static_cast<int>(std::size(kLinks));
}
// The index isn't checked: it must lie between 0 and Count() - 1.
const Link& At(int index) {
    return kLinks[index];
}

// The setting is read anew at each call, so a changed address takes effect at the next tap.
std::string Url(const Link& link) {
    std::string url = engine::SettingsStore::instance().getStringForKey(link.settingKey, "");
    return url.empty() ? link.defaultUrl : url;
}

std::string OwnStorePage() {
    return Url(kOwnStore);
}

}  // namespace StoreLinks

namespace {

// The link handler shape: popup check where the table asks, click, link.
void OpenLink(const char* name) {
    const StoreLinks::Link* link = StoreLinks::Find(name);
    if (!link) return;
    // The popup flag is looked at just for rows that ask for it. With a popup open, Qix returns
    // here without even a click, while Zipline plays the sound and opens its page.
    if (link->skipWhilePopup && records::Helper()->bPopupOpen) return;
    economy::PlaySound("btn1.wav");
    Commons::OpenURL(StoreLinks::Url(*link));
}

}  // namespace

// EF_LINK_HANDLER(Qix) becomes MainBtnLayer::GoQix, which calls OpenLink("Qix"). A new link
// therefore needs a row in kLinks, a line below and a declaration in the class.
#define EF_LINK_HANDLER(n)                         \
    void MainBtnLayer::Go##n(engine::RefObject*) { \
        OpenLink(#n);                              \
    }

EF_LINK_HANDLER(Qix)
EF_LINK_HANDLER(Bramblot)
EF_LINK_HANDLER(Pellarin)
EF_LINK_HANDLER(Zipline)
EF_LINK_HANDLER(CrossGame)
EF_LINK_HANDLER(Tovrask)
EF_LINK_HANDLER(Mordwell)
EF_LINK_HANDLER(Quimbey)
EF_LINK_HANDLER(Sorvelt)
EF_LINK_HANDLER(Plenwick)
EF_LINK_HANDLER(Corrimay)
EF_LINK_HANDLER(Globbern)
EF_LINK_HANDLER(Frellick)
EF_LINK_HANDLER(Yorrowin)
EF_LINK_HANDLER(Scubbly)
EF_LINK_HANDLER(Wembrow)
EF_LINK_HANDLER(Grantlow)
EF_LINK_HANDLER(Chevrib)
EF_LINK_HANDLER(Tibbler)
EF_LINK_HANDLER(Pockridge)
EF_LINK_HANDLER(Snellow)
EF_LINK_HANDLER(Vorpley)
EF_LINK_HANDLER(Kesselby)
EF_LINK_HANDLER(Rudleck)
EF_LINK_HANDLER(Oxbarrow)
EF_LINK_HANDLER(Nimbrose)
EF_LINK_HANDLER(Wobbet)
EF_LINK_HANDLER(Jenkever)
EF_LINK_HANDLER(Trondle)
EF_LINK_HANDLER(Habberly)
EF_LINK_HANDLER(Quaddle)
EF_LINK_HANDLER(Vintrel)
EF_LINK_HANDLER(Plovett)

#undef EF_LINK_HANDLER

void MainBtnLayer::GoReview(engine::RefObject*) {
    economy::PlaySound("btn1.wav");
    Commons::OpenURL(StoreLinks::OwnStorePage());
    // Set once the page has been requested, whether or not the player writes anything there. The
    // record isn't saved here, and a missing one just skips the mark.
    if (GameHelperData* data = records::HelperData()) data->bReview = true;
}

void MainBtnLayer::GoPub(engine::RefObject*) {
    economy::PlaySound("btn1.wav");
    AdManager::CreateInstance()->ClickPubAd();
}

void MainBtnLayer::BramblotBible(engine::RefObject*) {}

void MainBtnLayer::GetLunarGem(engine::RefObject*) {
    // A tap during a running purchase is dropped before the sound, so it leaves no trace.
    if (bBuyBusy) return;
    economy::PlaySound("btn1.wav");
    AdData* ad = records::Ad();
    MoneyData* money = records::Money();
    Intro* lobby = dynamic_cast<Intro*>(getParent());
    // Both records are needed, one to mark the gift and one to pay it. If either is missing or the
    // mark is already set, nothing is paid.
    if (ad && money && !ad->lunar_dia) {
        ad->lunar_dia = true;
        // The mark is saved before the gems, so the gift can never be paid twice.
        ad->SaveData();
        // 120 gems become 170. A balance near the top of its range stops at the limit instead of
        // wrapping round to a small or negative number.
        money->nCash = engine::SaturatingAdd(money->nCash, 50);
        money->SaveData();
        // The top layer may be absent, so it is tested; the shown amount is refreshed after the
        // new balance is stored.
        if (TopLayer* top = records::Helper()->pTopLayer) top->UpdateCash();
        economy::PlaySound("change_flight.wav");
    }
    // Stands outside the payment block, so a player who already has the gift still gets the
    // greeting.
    if (lobby) lobby->ShowPopup("Happy New Year!!");
}
