// The deck and top menu, the layer's three timers and the top-menu handlers.

#include <string>

#include "economy/MineRules.h"
#include "lobby/Intro.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "progression/ButtonPanel.h"
#include "progression/FormShop.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelBattle.h"
#include "progression/PanelSupport.h"
#include "services/AdManager.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/KnightData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroManager.h"

using namespace MainBtnLayerTag;
using panelui::AddLabel;
using panelui::AddSprite;

namespace {

// Builds the layer's main buttons and top menu, keeps them current with three timers and answers
// taps on the top menu. CreateMainBtnDeck resets the layer's state, makes the buttons through the
// local helpers and starts the timers; the lobby gets the whole deck, a battle just the corner and
// share buttons. The pointers it leaves in the layer link it to the timers, which refresh the gold
// label, the mine panel's energy and the alert badges, and which skip what is null. The badge
// flags mirror the badges on the current buttons, so both have to start afresh together.
engine::MenuItemImage* Button(const std::string& normal, const std::string& pressed, MainBtnLayer* layer,
                              PanelHandler fn) {
    engine::MenuItemImage* item = Commons::CreateImageMenuItem(normal, pressed, layer, fn);
    item->setAnchorPoint({0, 0});
    return item;
}

// Turns "setting_bt.png" into "setting_bt_t.png". A name without ".png" comes back unchanged, so
// the button then shows one picture in both states.
std::string Pressed(const std::string& normal) {
    const std::size_t dot = normal.rfind(".png");
    return dot == std::string::npos ? normal : normal.substr(0, dot) + "_t.png";
}

using panelui::H;
using panelui::W;

// The deck gold label's font size by the gold in the mine.
float GoldLabelSize(double gold) {
    // More digits get a smaller font to fit the button. The bounds are exclusive: 999,999,999 is
    // drawn at 16 and one more coin at 12.
    if (gold < 1e9) return 16;
    if (gold < 1e12) return 12;
    if (gold < 1e14) return 10;
    return 8;
}

// The two moves are relative and cancel out, so the node comes back to its place after each cycle
// and does not drift. A cycle lasts twice the given seconds: 2 for the shop, 2.4 for the
// mini-games.
void Bob(engine::Node* n, float seconds) {
    n->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveBy::create(seconds, {0, 10}), engine::MoveBy::create(seconds, {0, -10})})));
}

// The deck's buttons, each with its picture and caption.

engine::MenuItemImage* WeaponButton(MainBtnLayer* layer) {
    auto* weapon = Button("main_btn_s.png", "main_btn_s_t.png", layer, &MainBtnLayer::TouchWeaPonBtn);
    // The mine and skill buttons take their x from this one, so moving it moves them too.
    weapon->setPosition(12, H(weapon) + 113);
    engine::Sprite* s = AddSprite(weapon, "BoyGirl_Front.png", 4, 0);
    s->setPositionY(H(weapon) / 2 - H(s) / 2 + 1);
    engine::LabelTTF* l = AddLabel(weapon, panel::Text("weapon"), Commons::GetFontName(), 15, 0, 0);
    // Centres the caption on a point 64 to the right of the portrait, so a longer translation
    // grows to both sides. With a portrait 40 wide and a caption 30 wide, x is 4 + 40 + 64 - 15 =
    // 93.
    l->setPosition(s->getPositionX() + W(s) + 64 - W(l) / 2, H(weapon) / 2 - H(l) / 2);
    return weapon;
}

// Built, never placed.
engine::MenuItemImage* SkillButton(MainBtnLayer* layer, const engine::Node* weapon) {
    auto* skill = Button("Main_Btn_magic.png", "Main_Btn_t_magic.png", layer, &MainBtnLayer::TouchSkillBtn);
    skill->setPosition(weapon->getPositionX() + W(weapon) + 5.5f, 62);
    engine::LabelTTF* l = AddLabel(skill, panel::Text("skill"), Commons::GetFontName(), 11, 0, 10);
    l->setPositionX(W(skill) / 2 - W(l) / 2);
    return skill;
}

// The mine, with its pulsing gold and the mine's gold label (pDeckGoldLabel).
engine::MenuItemImage* MineButton(MainBtnLayer* layer, const engine::Node* weapon,
                                  const GameHelperData* helper) {
    auto* mine = Button("main_btn_l.png", "main_btn_l_t.png", layer, &MainBtnLayer::TouchInvestBtn);
    mine->setPosition(weapon->getPositionX() + W(weapon) + 19, 110);
    engine::Sprite* s = AddSprite(mine, "Dworf_Front.png", 4, 0);
    s->setPositionY(H(mine) / 2 + 25 - H(s) / 2);
    engine::LabelTTF* l = AddLabel(mine, panel::Text("investment"), Commons::GetFontName(), 15, 0, 0);
    l->setPosition(s->getPositionX() + W(s) + 48 - W(l) / 2, H(mine) / 2 + 22 - H(l) / 2);
    engine::Sprite* gold = Commons::CreateSprite("Gold.png");
    // With the anchor in the middle, the pulse grows and shrinks around the coin's centre and not
    // from a corner.
    gold->setAnchorPoint({0.5f, 0.5f});
    gold->setPosition(26, 33);
    mine->addChild(gold);
    // Both scales are absolute, 1.1 and 0.9, so repeating them does not add up.
    gold->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(0.5f, 1.1f), engine::ScaleTo::create(0.5f, 0.9f)})));
    // Without a helper record the label starts at 0, in the largest font.
    const double mineGold = helper ? helper->nMineG : 0;
    engine::LabelTTF* g =
        AddLabel(mine, panel::Commas(mineGold), Commons::GetFontName(Commons::FontKey::Second),
                 GoldLabelSize(mineGold), 0, 20);
    g->setPositionX(110.5f - W(g) / 2);
    // Kept for MainMineUpdate, which rewrites the text. The label is a child of the mine button,
    // so the pointer is good only as long as that button lives.
    layer->pDeckGoldLabel = g;
    return mine;
}

// A half-width hero button with the selected form's portrait.
engine::MenuItemImage* HeroButton(MainBtnLayer* layer, PanelHandler touch, float x,
                                  const std::string& portrait, const std::string& captionKey) {
    auto* button = Button("main_btn_half.png", "main_btn_half_t.png", layer, touch);
    button->setPosition(x, 110);
    engine::Sprite* s = AddSprite(button, portrait, 4, 0);
    s->setScale(0.7f);
    // The 0.7 scale is multiplied in by hand to centre the drawn picture: a button 60 high and a
    // portrait 50 high give 30 - 17.5 + 1 = 13.5.
    s->setPositionY(H(button) / 2 - 0.7f * H(s) / 2 + 1);
    engine::LabelTTF* l = AddLabel(button, panel::Text(captionKey), Commons::GetFontName(), 13, 0, 0);
    // The portrait starts at x 4, so the caption begins 3 after its drawn edge: for a width of 40
    // that edge is at 32 and the caption at 35.
    l->setPosition(0.7f * W(s) + 7, H(button) / 2 - H(l) / 2);
    return button;
}

// The top menu: the corner button (settings or pause) and the share button;
// in the lobby also the game services and the cloud (added by the caller).
struct TopButtons {
    engine::MenuItemImage* corner;
    engine::MenuItemImage* share;
    engine::MenuItemImage* services;
    engine::MenuItemImage* cloud;
};

TopButtons MakeTopButtons(MainBtnLayer* layer, bool lobby) {
    const std::string corner = lobby ? "setting_bt.png" : "Pause_Bt.png";
    auto* topRight = Button(corner, Pressed(corner), layer, &MainBtnLayer::GoPause);
    // Positions count from the lower left corner, so the size is subtracted to pin the right edge
    // at 391 and the top edge at 694, whatever the picture's size.
    topRight->setPosition(391 - W(topRight), 694 - H(topRight));
    auto* share = Button("Share.png", "Share_t.png", layer, &MainBtnLayer::TouchShareBtn);
    share->setTag(MainBtnLayerTag::kShareBtn);
    // The screenshot's texture is made a second after the deck, not by the
    // first share's tap.
    share->runAction(engine::Sequence::create(
        {engine::DelayTime::create(1.0f), engine::CallFuncN::create([](engine::Node*) {
             SocialManager::CreateInstance()->PrepareScreenCapture();
         })}));
    share->setPosition(topRight->getPositionX() - W(share) - 3, 694 - H(share));
    auto* services = Button("Play_Bt.png", "Play_Bt_t.png", layer, &MainBtnLayer::TouchRankBtn);
    // Puts this button under the corner one. For pictures of equal height H, the corner's bottom
    // is at 694 - H and this top at 692 - H, a gap of 2.
    services->setPosition(topRight->getPositionX(), 692 - 2 * H(topRight));
    {
        // Quest and free gems: built, never placed.
        auto* quest = Button("Quest.png", "Quest_t.png", layer, &MainBtnLayer::TouchQuestBtn);
        quest->setScale(0.7f);
        quest->setPosition(2, services->getPositionY() - 0.7f * H(quest) + 50);
        engine::LabelTTF* l =
            AddLabel(quest, "QUEST", Commons::GetFontName(Commons::FontKey::Second), 11, 0, 0);
        l->setPosition(W(quest) / 2 - W(l) / 2, -H(l));
        auto* gems = Button("Free_Dia.png", "Free_Dia_t.png", layer, &MainBtnLayer::ShowOfferWall);
        const std::string lang = Commons::GetLanguage();
        gems->setTag(lang == "ko" || lang == "ko-KR" ? 1 : 2);
        gems->setPosition(5, 600);
    }
    auto* cloud = Button("Cloud_Bt.png", "Cloud_Bt_t.png", layer, &MainBtnLayer::TouchCloudBtn);
    // Uses the corner button's height and not that of the share button above it, which keeps the
    // cloud level with the services button.
    cloud->setPosition(share->getPositionX(), 692 - 2 * H(topRight));
    return {topRight, share, services, cloud};
}

}  // namespace

void MainBtnLayer::CreateMainBtnDeck() {
    const bool lobby = panel::InLobby();
    panel::Records r = panel::Records::Get();

    // The layer's flags may still hold values from an earlier deck, so they are cleared before new
    // buttons exist.
    bPromptChest = bPromptSkill = bPromptInvest = false;
    nClickCount = 0;
    bChestOpened = false;
    bBuyBusy = false;
    // Lets go of the nodes held for the earlier deck; the new skill button is put in below.
    heldNodes_.clear();

    auto* weapon = WeaponButton(this);
    pWeaponBtn = weapon;
    pSkillBtn = SkillButton(this, weapon);
    // The skill button joins no menu, so this reference is what keeps pSkillBtn pointing to a live
    // node.
    heldNodes_.emplace_back(pSkillBtn);
    auto* mine = MineButton(this, weapon, r.helper);
    pMineBtn = mine;

    const int days = r.helper ? r.helper->nDayCount : 0;
    const bool golden = r.energy && r.energy->bDDworf;
    // The interval is worked out once, from the day count and the energy record's flag as they are
    // now. A later change of either takes effect only when the timer is scheduled again.
    schedule(&MainBtnLayer::MainMineUpdate, static_cast<float>(MineTickInterval(days, golden)));

    // Shop.
    auto* shop = Button("Shop_new.png", "Shop_new_t.png", this, &MainBtnLayer::TouchTreasureBtn);
    shop->setPosition(394 - W(shop) - 9, 490);
    Bob(shop, 1.0f);
    pShopBtn = shop;

    schedule(&MainBtnLayer::CheckTimer, 1.0f);

    // In a battle the menu stays empty and is not added to the layer; the deck's buttons are then
    // built but not shown.
    engine::Menu* menu = lobby ? engine::Menu::create({weapon, mine}) : engine::Menu::create();
    menu->setAnchorPoint({0, 0});
    // The lobby lowers the whole deck by 30, so the mine's y of 110 appears at 80 in the layer.
    menu->setPosition(0, lobby ? -30.0f : 0.0f);
    menu->setTag(kMainMenu);

    // Wizard and knight, with the selected forms' portraits.
    auto* wizard =
        HeroButton(this, &MainBtnLayer::TouchWomenBtn, 12,
                   "Magic_wand" + std::to_string(r.wizard ? r.wizard->nSelectMagic : 1) + ".png", "magic");
    pWizardBtn = wizard;
    // Starts where the wizard's button ends, so the two halves lie side by side. Without a record,
    // both portraits fall back to form 1.
    auto* knight = HeroButton(this, &MainBtnLayer::TouchManBtn, wizard->getPositionX() + W(wizard),
                              "F" + std::to_string(r.knight ? r.knight->nSelectKnight : 1) + ".png", "sword");
    pKnightBtn = knight;
    if (lobby) {
        menu->addChild(knight);
        menu->addChild(wizard);
    }

    // Mini-games, from their floor.
    pMiniGameBtn = nullptr;
    const int floor = r.stage ? r.stage->nNowB : 0;
    const bool bM = r.helper && r.helper->bM;
    // The mini-games open at floor 3 when bM is set and at floor 10 otherwise. Without a stage
    // record the floor counts as 0 and the button is left out.
    if (floor >= (bM ? 3 : 10)) {
        auto* mini = Button("game_btn.png", "game_btn_t.png", this, &MainBtnLayer::TouchMiniBtn);
        mini->setPosition(shop->getPositionX() - W(mini) + 5, 490);
        if (lobby) menu->addChild(mini);
        Bob(mini, 1.2f);
        pMiniGameBtn = mini;
    }

    if (lobby) {
        menu->addChild(shop);
        addChild(menu, 0, kMainMenu);
    } else {
        // The battle shows no deck: nothing of it is kept.
        pWeaponBtn = pMineBtn = pShopBtn = pWizardBtn = pKnightBtn = pMiniGameBtn = nullptr;
        // Cleared along with the mine button that holds it; MainMineUpdate stops at a null label.
        pDeckGoldLabel = nullptr;
    }

    const TopButtons t = MakeTopButtons(this, lobby);
    engine::Menu* top = engine::Menu::create({t.corner, t.share});
    top->setAnchorPoint({0, 0});
    top->setPosition(0, 0);
    // Must be set before MakeSpeedToggles is called, which returns at once without a top menu.
    pTopMenu = top;
    // Nulled first, because MakeSpeedToggles removes whatever these pointers still name, and a
    // former pair would belong to an earlier menu.
    pSpeedNormalBtn = pSpeedDoubleBtn = nullptr;
    if (lobby) {
        top->addChild(t.services);
        top->addChild(t.cloud);
        // The toggles exist only for a player whose energy record has bHasDouble set, and here
        // they come without the flower effect.
        if (r.energy && r.energy->bHasDouble) MakeSpeedToggles(false);
    }
    addChild(top);

    schedule(&MainBtnLayer::CheckAlert, 1.0f);
    // New buttons carry no badge. A flag left true from before would make CheckAlert believe the
    // badge is there and not add it.
    bWeaponBadge = bMineBadge = bWizardBadge = bKnightBadge = false;
}

// Builds the pair anew, because the current speed decides which pictures the buttons are made
// with. The former pair is removed first, so repeated calls do not pile up buttons.
void MainBtnLayer::MakeSpeedToggles(bool blossom) {
    if (!pTopMenu) return;
    if (pSpeedNormalBtn && pSpeedNormalBtn->getParent()) pSpeedNormalBtn->removeFromParentAndCleanup(true);
    if (pSpeedDoubleBtn && pSpeedDoubleBtn->getParent()) pSpeedDoubleBtn->removeFromParentAndCleanup(true);
    panel::Records r = panel::Records::Get();
    const bool fast = r.energy && r.energy->bIsDouble;
    // The speed in use rests on its plain picture and the other one on its _t picture, and a press
    // shows the opposite. With bIsDouble set, that is ori_btn_t.png beside double_btn.png.
    auto* normal = fast ? Button("ori_btn_t.png", "ori_btn.png", this, &MainBtnLayer::TouchSpeedBtn)
                        : Button("ori_btn.png", "ori_btn_t.png", this, &MainBtnLayer::TouchSpeedBtn);
    auto* dbl = fast ? Button("double_btn.png", "double_btn_t.png", this, &MainBtnLayer::TouchSpeedBtn)
                     : Button("double_btn_t.png", "double_btn.png", this, &MainBtnLayer::TouchSpeedBtn);
    // Both buttons call the same handler, so the tag is what tells them apart.
    normal->setTag(kSpeedNormal);
    dbl->setTag(kSpeedDouble);
    normal->setPosition(12, 182);
    dbl->setPosition(60, 182);
    if (blossom) {
        // Create may return null, and the toggles then appear without flowers. Particles are
        // emitted for 4 seconds and live about 4 more, so the effect ends by itself.
        if (engine::ParticleSystem* p = engine::ParticleSystem::create("Flower.plist")) {
            p->setAnchorPoint({0, 0});
            p->setPosition(W(dbl) / 2, H(dbl) / 2);
            p->setLife(4);
            p->setDuration(4);
            dbl->addChild(p, 3);
        }
    }
    pTopMenu->addChild(normal, 0, kSpeedNormal);
    pTopMenu->addChild(dbl, 0, kSpeedDouble);
    pSpeedNormalBtn = normal;
    pSpeedDoubleBtn = dbl;
}

// ---- Timers ----

void MainBtnLayer::MainMineUpdate(float) {
    // The label is null in a battle, so the timer may keep running there without effect.
    if (!panel::InLobby() || !pDeckGoldLabel) return;
    panel::Records r = panel::Records::Get();
    if (!r.helper) return;
    pDeckGoldLabel->setString(panel::Commas(r.helper->nMineG));
    // The label is centred by hand from its width, so each new text needs a new x.
    pDeckGoldLabel->setPositionX(94.5f - W(pDeckGoldLabel) / 2);
}

void MainBtnLayer::CheckTimer(float) {
    // Runs every second, but has work only while the mine panel is open and has its refill label.
    if (!bMinePanelOpen || !pRefillLabel) return;
    EnergyManager* energy = EnergyManager::pEnergyManagerInstance_;
    if (!energy || !energy->pEnergyData) return;
    const std::string remain = energy->GetRemainTime();
    pRefillLabel->setString(remain);
    // Full at or above the maximum: an over-full "+N" counts as full.
    const bool full = energy->pEnergyData->nNowEnergy >= energy->pEnergyData->nEnergyMAX;
    // Cover and menu are opposites: below the maximum the cover hides the chest, and the menu is
    // both hidden and disabled, so it takes no taps until the energy is full.
    if (pChestCover) pChestCover->setVisible(!full);
    if (pChestMenu) {
        pChestMenu->setVisible(full);
        pChestMenu->setEnabled(full);
    }
}

void MainBtnLayer::CheckAlert(float) {
    if (!panel::InLobby()) return;
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return;
    const double gems = r.money->nCash;
    const double coins = r.money->nCoin;
    const int floor = r.stage->nNowB;

    // Acts only when the condition and the flag differ. A condition that holds for ten ticks adds
    // one badge on the first and leaves the other nine alone. A null button is skipped with its
    // flag unchanged.
    auto apply = [](engine::Node* button, bool& flag, bool holds) {
        if (!button) return;
        if (holds && !flag) {
            AlertBadge::OnDeck(button);
            flag = true;
        } else if (!holds && flag) {
            // Finds the badge by its tag, so the badge that OnDeck adds has to carry kBadge.
            button->removeChildByTag(kBadge, true);
            flag = false;
        }
    };

    bool weapon = false;
    if (r.heroes) {
        if (engine::ObjectArray* list = r.heroes->GetHeroDataList()) {
            for (engine::RefObject* o : list->items()) {
                auto* item = dynamic_cast<HeroItem*>(o);
                // Mana is left out: being able to pay for it alone raises no badge.
                if (!item || item->id == HERO_DATA_MP) continue;
                const auto type = static_cast<HERO_DATA_TYPE>(item->id);
                const double price = panel::WholePrice(r.heroes->GetUpgradeHeroDataPrice(type));
                // Some upgrades are paid in gems and others in coins, so each price is compared
                // with the balance of its own currency. One affordable upgrade is enough.
                const double balance = r.heroes->IsUpgradeJwery(type) ? gems : coins;
                if (balance >= price) weapon = true;
            }
        }
    }
    apply(pWeaponBtn, bWeaponBadge, weapon);

    bool wizard = false;
    if (r.wizard && r.wizard->arMagicList) {
        for (engine::RefObject* o : r.wizard->arMagicList->items()) {
            auto* item = dynamic_cast<WizardItem*>(o);
            // Uses the shop's own price function, so the badge agrees with the price shown in the
            // row. A locked form for floor 20 seen from floor 14 has a gap of 6 and needs 9 gems.
            if (item && !item->is_open && gems >= FormShop::WizardPrice(item->unlock_floor - floor))
                wizard = true;
        }
    }
    apply(pWizardBtn, bWizardBadge, wizard);

    bool knight = false;
    if (r.knight && r.knight->arKnightList) {
        for (engine::RefObject* o : r.knight->arKnightList->items()) {
            auto* item = dynamic_cast<KnightItem*>(o);
            // The same test with the knight's price: a gap of 6 needs 6 gems, and a form whose
            // floor is reached needs 1.
            if (item && !item->is_open && gems >= FormShop::KnightPrice(item->unlock_floor - floor))
                knight = true;
        }
    }
    apply(pKnightBtn, bKnightBadge, knight);

    const DwarfGoldStep step = DwarfGoldLadder::StepFrom(r.helper->nDfG);
    // At the top of the ladder the step's own price is not used, and 100 takes its place.
    const int ladderPrice = step.top ? 100 : step.price;
    // Any one of three reasons is enough: coins for five times the mine's maximum, gems for the
    // ladder step, or a mine holding exactly its maximum. With a maximum of 1,000 the first needs
    // 5,000 coins.
    const bool mine =
        coins >= r.helper->nMaxMineG * 5 || gems >= ladderPrice || r.helper->nMineG == r.helper->nMaxMineG;
    apply(pMineBtn, bMineBadge, mine);
}

// ---- Top-menu handlers ----

void MainBtnLayer::GoPause(engine::RefObject*) {
    panel::Sound("btn1.wav");
    // The corner button has this one handler in both scenes; only its picture and the place it
    // leads to differ.
    if (panel::InLobby()) {
        if (Intro* lobby = panel::Lobby(this)) lobby->PauseDoing();
    } else {
        panel::battle::OpenPause(this);
    }
}

void MainBtnLayer::TouchRankBtn(engine::RefObject*) {
    panel::Sound("btn1.wav");
    nClickCount += 1;
    if (!panel::InLobby()) return;
    Intro* lobby = panel::Lobby(this);
    if (!lobby) return;
    // Without a sign-in, the tap leads to the login in place of the services popup.
    if (SocialManager::CreateInstance()->isSignInPlus())
        lobby->AndroidGamePopup();
    else
        lobby->GoGoogleLogInOut(nullptr);
}

void MainBtnLayer::TouchCloudBtn(engine::RefObject*) {
    panel::Sound("btn1.wav");
    // An open popup stops the tap here, after the sound but before it is counted in nClickCount.
    if (records::Helper()->bPopupOpen) return;
    nClickCount += 1;
    if (!panel::InLobby()) return;
    Intro* lobby = panel::Lobby(this);
    if (!lobby) return;
    if (SocialManager::CreateInstance()->isSignInPlus())
        lobby->CloudPopup();
    else
        lobby->GoGoogleLogInOut(nullptr);
}

void MainBtnLayer::TouchQuestBtn(engine::RefObject*) {
    panel::Sound("btn1.wav");
    records::Helper()->bServicesOpen = true;
    SocialManager::CreateInstance()->showQuests();
}

void MainBtnLayer::ShowOfferWall(engine::RefObject*) {
    // The test comes before the sound, so a tap during a purchase or under an open popup stays
    // silent.
    if (bBuyBusy || records::Helper()->bPopupOpen) return;
    panel::Sound("btn1.wav");
    AdManager::CreateInstance();
}

void MainBtnLayer::RewardList(engine::RefObject*) {
    // Blocked in the same two cases as the offer wall. In a battle the tap gets past this test,
    // but gives only the sound.
    if (bBuyBusy || records::Helper()->bPopupOpen) return;
    panel::Sound("btn1.wav");
    if (panel::InLobby()) {
        if (Intro* lobby = panel::Lobby(this)) lobby->ShowRewardPopup();
    }
}
