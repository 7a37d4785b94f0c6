// TopLayer: set-up, the three bars, the counters and the clean-up. The
// timers (control tick and mine gold) are in TopLayerTick.cpp.

#include "lobby/TopLayer.h"

#include <algorithm>

#include "economy/MineRules.h"
#include "lobby/GameShared.h"
#include "lobby/IntroRecords.h"
#include "platform/core/Saturate.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Resources.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"

namespace {

using records::Energy;
using records::Money;

using records::HelperData;

// A stored record can claim any maximum: stars past this many would all lie
// far beyond the screen's right edge, so they are not made.
constexpr int kMaxEnergyStars = 32;

// Right-aligned 6 points from the bar's right edge, centred vertically.
void PlaceInBar(engine::Node* label, const engine::Node* bar) {
    // UpdateCoin and UpdateCash pass in whatever getChildByTag returns, so a null bar simply
    // leaves the label where it stood.
    if (!label || !bar) return;
    const engine::Size b = bar->getContentSize();
    const engine::Size l = label->getContentSize();
    // The position is the label's lower-left corner, which holds because the builders set the
    // anchor to (0, 0). A 60 x 16 label in a 180 x 30 bar lands at (114, 7). The result depends on
    // the text's width, so it must be worked out again after each text change.
    label->setPosition({b.width - l.width - 6, b.height / 2 - l.height / 2});
}

}  // namespace

TopLayer::~TopLayer() {
    // The pointer is cleared only while it still refers to this layer. If another top bar has
    // taken the slot, its registration survives this one's destruction.
    if (GameHelper* helper = GameHelper::pGameHelperInstance_; helper && helper->pTopLayer == this)
        helper->pTopLayer = nullptr;
}

TopLayer* TopLayer::create() {
    // The layer is handed to the autorelease pool before InitLayer runs, so the failure path needs
    // no delete of its own.
    TopLayer* layer = engine::autoreleased(new TopLayer());
    return layer->InitLayer() ? layer : nullptr;
}

// The energy bar is not built here. It first appears when UpdateEnergy is called, which
// controll_time does once ControllEnergy answers true.
bool TopLayer::InitLayer() {
    if (!engine::Layer::init()) return false;
    CreateCoinDeck();
    CreateCashDeck();
    schedule(&TopLayer::controll_time, 1.0f);
    // The interval is read once, here. A later change to the day count or bDDworf has no effect on
    // the running timer until ReSetAutoMine is called.
    schedule(&TopLayer::AutoMineGold, static_cast<float>(CurrentMineInterval()));
    return true;
}

void TopLayer::ExitLayer() {
    removeAllChildrenWithCleanup(true);
    // The labels went with the children above. UpdateCoin, UpdateCash and Get_Gold_From_Mine test
    // these pointers, so nulling them turns late calls into no-ops instead of uses of freed nodes.
    pCoinLabel = pCashLabel = pEnergyTimeLabel = nullptr;
    unregisterWithTouchDispatcher();
    // Comes after the children are removed, so that resources held by them alone can count as
    // unused.
    engine::PurgeUnusedCaches();
    // onExit does nothing but call ExitLayer, so a subclass that overrides ExitLayer must still
    // reach this call.
    engine::Layer::onExit();
}

std::string TopLayer::CoinText(double coins) {
    return SignedThousandsCommas(Commons::DoubleToString(coins));
}

std::string TopLayer::CashText(int gems) {
    return SignedThousandsCommas(Commons::IntToString(gems));
}

// Steps the size down as the number grows longer. The limits are exclusive: 999,999,999,999 coins
// still get 15, while 1e12 gets 12. NaN fails every comparison and ends at 6.
float TopLayer::CoinFontSize(double coins) {
    // The last three limits are the single-precision values of 1e17, 1e19, 1e21.
    if (coins < 1e12) return 15;
    if (coins < 1e15) return 12;
    if (coins < static_cast<double>(1e17f)) return 10;
    if (coins < static_cast<double>(1e19f)) return 9;
    if (coins < static_cast<double>(1e21f)) return 7;
    return 6;
}

double TopLayer::CurrentMineInterval() {
    GameHelperData* data = HelperData();
    EnergyData* energy = Energy();
    // Missing records count as day 0 with the flag off, so a caller gets an interval even before
    // the records exist.
    return MineTickInterval(data ? data->nDayCount : 0, energy && energy->bDDworf);
}

void TopLayer::CreateCoinDeck() {
    // Makes the builder repeatable: without this a second call would leave two bars under one tag,
    // and getChildByTag could return the old one.
    removeChildByTag(TOP_TAG_COIN_BAR, true);
    // The old label was a child of the bar just removed, so the pointer must not outlive it.
    pCoinLabel = nullptr;
    engine::Sprite* bar = Commons::CreateSprite("GoldBar.png");
    bar->setAnchorPoint({0, 0});
    bar->setPosition({6, 0});
    addChild(bar, 0, TOP_TAG_COIN_BAR);

    MoneyData* money = Money();
    const double coins = money ? money->nCoin : 0;
    pCoinLabel = Commons::CreateTextLabel(CoinText(coins), Commons::GetFontName(Commons::FontKey::Second),
                                          CoinFontSize(coins));
    pCoinLabel->setAnchorPoint({0, 0});
    PlaceInBar(pCoinLabel, bar);
    bar->addChild(pCoinLabel, 0);
}

// Built like the coin bar, but with one font size for all amounts: an int has at most ten digits,
// as in 2,147,483,647.
void TopLayer::CreateCashDeck() {
    removeChildByTag(TOP_TAG_CASH_BAR, true);
    pCashLabel = nullptr;
    engine::Sprite* bar = Commons::CreateSprite("JewellyBar.png");
    bar->setAnchorPoint({0, 0});
    bar->setPosition({195, 0});
    addChild(bar, 0, TOP_TAG_CASH_BAR);

    MoneyData* money = Money();
    pCashLabel = Commons::CreateTextLabel(CashText(money ? money->nCash : 0),
                                          Commons::GetFontName(Commons::FontKey::Second), 15);
    pCashLabel->setAnchorPoint({0, 0});
    PlaceInBar(pCashLabel, bar);
    bar->addChild(pCashLabel, 0);
}

void TopLayer::CreateEnergyDeck() {
    removeChildByTag(TOP_TAG_ENERGY_BAR, true);
    pEnergyTimeLabel = nullptr;
    engine::Sprite* bar = Commons::CreateSprite("Energy_Bg.png");
    bar->setAnchorPoint({0, 0});
    bar->setPosition({400, 0});
    addChild(bar, 0, TOP_TAG_ENERGY_BAR);

    EnergyData* energy = Energy();
    // Without a record, or with a maximum of zero or less, the loop below makes no stars and the
    // bar holds just the text.
    const int max = energy ? std::min(energy->nEnergyMAX, kMaxEnergyStars) : 0;
    const int now = energy ? energy->nNowEnergy : 0;
    float x = 8;
    for (int i = 0; i < max; ++i) {
        // Full stars come first: with a maximum of 5 and 3 left, stars 0 to 2 are full and 3 and 4
        // are used. A count above the maximum just fills them all.
        engine::Sprite* star = Commons::CreateSprite(i < now ? "L_Star.png" : "L_Star_used.png");
        star->setAnchorPoint({0, 0});
        star->setPosition({x, 0});
        bar->addChild(star);
        // Each star starts where the last one ended, cut to a whole point so that images stay on
        // whole coordinates. Stars 20.6 wide start at 8, 28 and 48.
        x = static_cast<float>(static_cast<int>(x + star->getContentSize().width));
    }
    EnergyManager* manager = EnergyManager::pEnergyManagerInstance_;
    const std::string remain = manager ? manager->GetRemainTime() : "";
    pEnergyTimeLabel = Commons::CreateTextLabel(remain, Commons::GetFontName(Commons::FontKey::Second), 20);
    pEnergyTimeLabel->setColor({255, 240, 230});
    pEnergyTimeLabel->setAnchorPoint({0, 0});
    // After the loop x is the right edge of the last star, so the text follows the row whatever
    // its length. With no stars it starts at 11.
    pEnergyTimeLabel->setPosition({x + 3, 3});
    bar->addChild(pEnergyTimeLabel, 0);
}

void TopLayer::UpdateEnergy() {
    // The whole bar is replaced, so a pointer to its old label or stars is invalid after this
    // call.
    CreateEnergyDeck();
}

void TopLayer::UpdateTime() {}

void TopLayer::UpdateCoin() {
    MoneyData* money = Money();
    if (!money) return;
    if (pCoinLabel) {
        pCoinLabel->setString(CoinText(money->nCoin));
        // The new text may have another width, so the right alignment has to be redone.
        PlaceInBar(pCoinLabel, getChildByTag(TOP_TAG_COIN_BAR));
    }
    // At most one coin achievement a call.
    GameHelperData* data = HelperData();
    // nScoreG is the next coin goal and ScoreCnt the number of the achievement it unlocks. With a
    // goal of 1e6 and 5e8 coins, three calls unlock three achievements and leave the goal at 1e9.
    // Once the goal reaches 1e13 no more are unlocked.
    if (data && data->nScoreG < 1e13 && money->nCoin >= data->nScoreG) {
        SocialManager::CreateInstance()->AchievementsClear(Commons::IntToString(data->ScoreCnt));
        data->ScoreCnt = engine::SaturatingAdd(data->ScoreCnt, 1);
        data->nScoreG *= 10;
    }
}

void TopLayer::UpdateCash() {
    MoneyData* money = Money();
    if (!money) return;
    // Posted before the label test, so the score goes out even when no gem counter is on screen.
    SocialManager::CreateInstance()->RecordScore(Commons::IntToString(money->nCash), "C");
    if (pCashLabel) {
        pCashLabel->setString(CashText(money->nCash));
        PlaceInBar(pCashLabel, getChildByTag(TOP_TAG_CASH_BAR));
    }
}

void TopLayer::Get_Gold_From_Mine() {
    if (!pCoinLabel) return;
    engine::ParticleSystem* burst = engine::ParticleSystem::create("Flower.plist");
    if (!burst) return;
    burst->setAnchorPoint({0, 0});
    const engine::Size l = pCoinLabel->getContentSize();
    const engine::Size p = burst->getContentSize();
    // The burst becomes a child of the label, so this is in the label's own coordinates and needs
    // no bar or layer offset.
    burst->setPosition({l.width / 2 - p.width / 2, l.height / 2 - p.height / 2});
    burst->setLife(0.5f);
    burst->setDuration(0.5f);
    // Each call adds a new burst; without this, finished ones would pile up under the label.
    burst->setAutoRemoveOnFinish(true);
    pCoinLabel->addChild(burst, 3);
}

void TopLayer::ReSetAutoMine() {
    // A running timer keeps the interval it was given, so it is stopped and started anew. The time
    // already waited is dropped, and the next tick comes one full new interval from now.
    unschedule(&TopLayer::AutoMineGold);
    schedule(&TopLayer::AutoMineGold, static_cast<float>(CurrentMineInterval()));
}
