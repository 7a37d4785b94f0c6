// The mine panel: one scrolling list with the treasure chest, the chest,
// dwarf and capacity upgrades, the gold box, the mine's floor blocks with
// their working dwarves, and the store row.

#include <algorithm>
#include <string>

#include "economy/MineRules.h"
#include "lobby/Intro.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "progression/ButtonPanel.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelSupport.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/rules/EnergyManager.h"

using namespace panelui;

namespace {

// Left edge shared by the rows and by the PanelList that stacks them; a row built with another x
// would stand out of line.
constexpr float kRowX = 18.7f;

// The record values the rows are built from, read once when the panel opens, so the rows agree
// with each other. TouchInvestBtn fills it by position: swapping two fields of one type, such as
// gold and cap, would still compile and show wrong figures.
struct MineView {
    int floor;
    // 1 or less counts as the first day, which slows the dwarves and changes the invite row.
    int days;
    bool golden;
    bool chestX5;
    // The dwarves' current gold step. It also names the coin image, so each value needs its own
    // "coin_" file.
    int dfg;
    double gold;
    // Its size, not that of the gold held, picks the fonts of the gold box.
    double cap;
    double coins;
    int gems;
};

engine::Animation* Frames(const std::vector<std::string>& files, float delay) {
    return engine::Animation::createWithFileNames(files, delay);
}

engine::Action* Forever(engine::ActionInterval* a) {
    return engine::RepeatForever::create(a);
}

// A label centred on a node, both ways.
engine::LabelTTF* CentredLabel(engine::Node* on, const std::string& text, const std::string& font,
                               float size) {
    // The label is made at 0, 0 first, because its size is known only once it holds the text. The
    // position is its lower left corner: a label 40 wide on a node 100 wide goes to x 30. The node
    // must have its final size by now.
    engine::LabelTTF* l = AddLabel(on, text, font, size, 0, 0);
    const engine::Size b = on->getContentSize();
    const engine::Size s = l->getContentSize();
    l->setPosition((b.width - s.width) / 2, (b.height - s.height) / 2);
    return l;
}

// The row has no parent yet; it joins the panel through PanelList::AddRow, which each row builder
// calls last.
engine::Sprite* NewRow(const std::string& block) {
    return AddSprite(nullptr, block, kRowX, 0);
}

// The height that centres the child in its row. Callers add an offset to it, such as +12 to lift a
// title and leave space for the line below.
float RowMid(engine::Node* row, engine::Node* child) {
    return Centre(row->getContentSize().height, child->getContentSize().height);
}

// Right button of a row, three images.
engine::MenuItemImage* RightButton(engine::Node* row, const std::string& normal, const std::string& pressed,
                                   MainBtnLayer* layer, PanelHandler fn, int tag = engine::kInvalidTag) {
    // The normal image is passed again as the third one. The tag travels with the button, as
    // DwarfGoldRow uses it to carry the next step.
    engine::MenuItemImage* b = ButtonPanel::RowButton(normal, pressed, normal, layer, fn, tag);
    ButtonPanel::AttachRight(row, b);
    return b;
}

// The mine's floor blocks: the deepest first, at most 18.
void AddFloorBlocks(MainBtnLayer* layer, PanelList& list, const MineView& v) {
    // Block k covers floors 10k-9 to 10k, and block D+1 is the deepest one open. Floor 23 gives D
    // = 2, so block 3 (B21F to B30F) is the deepest open and blocks 4 to 7 are shown locked.
    const int D = (v.floor - 2) / 10;
    if (D + 5 <= 0) return;
    // Golden dwarves work twice as fast: f divides each duration of the animation and of the
    // coin's cycle, but not the waits between turns.
    const int f = v.golden ? 2 : 1;
    // There is one dwarf for each floor below the current one. Floor 23 gives 2 in block 3 and 10
    // in each of the two above, 22 in all; floor 21 gives a full block 2, which is why a remainder
    // of 0 becomes 10.
    const int deepestDwarves = (v.floor - 1) % 10 == 0 ? 10 : (v.floor - 1) % 10;
    const std::string font2 = Commons::GetFontName(Commons::FontKey::Second);
    // Counts the blocks from 2 to 19, which makes the limit of 18, and also feeds the coins'
    // stagger below. When the limit cuts the list, the blocks nearest the surface are the ones
    // left out.
    int c = 2;
    for (int k = D + 5; k >= 1 && c <= 19; --k, ++c) {
        // The eleven backgrounds repeat: block 11 uses number 11, block 12 number 1, block 22
        // number 11 again.
        int n = k % 11 == 0 ? 11 : k % 11;
        engine::Sprite* block = AddSprite(nullptr, "Work_Bg_" + std::to_string(n) + ".png", kRowX, 0);
        const bool locked = k > D + 1;
        if (locked) {
            engine::Sprite* cover = AddSprite(block, "Work_Block.png", 0, 0);
            // The cover grows more opaque with depth: 130, 160 and 210 for the first three locked
            // blocks, full for the fourth.
            const int step = k - (D + 1);
            cover->setOpacity(step == 1 ? 130 : step == 2 ? 160 : step == 3 ? 210 : 255);
        }
        engine::Sprite* strip = AddSprite(block, "Work_Bg_White.png", 0, 0);
        strip->setPositionY(block->getContentSize().height - strip->getContentSize().height);
        // Block 3 reads "B21F ~ B30F". From block 1000 on, the title is too long for size 12 and
        // drops to 9.
        long long top = 10LL * k;
        std::string title = "B" + std::to_string(top - 9) + "F ~ B" + std::to_string(top) + "F";
        engine::LabelTTF* t = CentredLabel(strip, title, font2, top > 9999 ? 9 : 12);
        t->setColor(locked ? engine::Color3B{255, 255, 255} : engine::Color3B{0, 0, 0});
        if (locked) {
            engine::Sprite* lock = AddSprite(block, "Lock.png", 0, 0);
            const engine::Size b = block->getContentSize();
            const engine::Size s = lock->getContentSize();
            lock->setPosition((b.width - s.width) / 2, (b.height - s.height) / 2);
        } else {
            // Only the deepest open block can be partly filled; those above it are complete.
            const int dwarves = k == D + 1 ? deepestDwarves : 10;
            const std::string prefix = v.golden ? "G_dworfS_0" : "dworfS_0";
            const float frame = (v.days <= 1 ? 0.25f : 0.15f) / f;
            const bool firstDay = v.days <= 1;
            const float T1 = (firstDay ? 1.0f : 0.5f) / f;
            const float T2 = (firstDay ? 0.4f : 0.2f) / f;
            const float T3 = (firstDay ? 0.2f : 0.1f) / f;
            float x = 0;
            for (int i = 1; i <= dwarves; ++i) {
                engine::Sprite* dwarf = AddSprite(block, prefix + "1.png", x, 0);
                // Neighbours overlap by 5, so the next x depends on the width of the dwarf just
                // made.
                x += dwarf->getContentSize().width - 5;
                dwarf->runAction(Forever(engine::Animate::create(
                    Frames({prefix + "1.png", prefix + "2.png", prefix + "3.png"}, frame))));
                // Each dwarf draws its own two waits, so that the row does not turn round in step.
                const float r1 = 2 + 0.1f * Commons::GetRandom(false, 5);
                const float r2 = 2 + 0.1f * Commons::GetRandom(false, 5);
                dwarf->runAction(Forever(
                    engine::Sequence::create({engine::DelayTime::create(r1), engine::FlipX::create(true),
                                              engine::DelayTime::create(r2), engine::FlipX::create(false)})));
                engine::Sprite* coin = AddSprite(nullptr, "coin_" + std::to_string(v.dfg) + ".png", 0, 0);
                coin->setPositionX(dwarf->getContentSize().width / 2 - coin->getContentSize().width / 2);
                // Starts unseen; the fade-in below brings it up.
                coin->setOpacity(0);
                dwarf->addChild(coin, 8);
                // Shifts each coin a little by dwarf and by block. The stagger is taken from the
                // first wait and given back near the end, so the coins differ in phase but keep
                // one period: 1 s normally, 2 s on the first day, half of that when golden. Its
                // largest value, 0.048 for dwarf 10 of the last block, stays below the shortest T1
                // of 0.25.
                const float stagger = 0.001f * i + 0.002f * c;
                // The coin rises 37 while fading in, rests, reports to GetMindGold, fades and
                // drops back by 37 in no time. The two moves must cancel out, or the coin would
                // drift with each round. The callback holds the bare layer pointer, so the layer
                // must outlive these actions.
                coin->runAction(Forever(engine::Sequence::create(
                    {engine::DelayTime::create(std::max(0.0f, T1 - stagger)),
                     engine::Spawn::create({engine::FadeIn::create(T2), engine::MoveBy::create(T2, {0, 37})}),
                     engine::DelayTime::create(T2),
                     engine::CallFuncN::create([layer](engine::Node* n) { layer->GetMindGold(n); }),
                     engine::FadeOut::create(T3), engine::DelayTime::create(stagger),
                     engine::MoveBy::create(0, {0, -37})})));
            }
        }
        list.AddRow(block);
    }
}

// The rows of the mine panel below the floor blocks, bottom up.

// 6. Gold box.
void GoldBoxRow(MainBtnLayer* layer, PanelList& list, const MineView& v, const std::string& /*font*/,
                const std::string& font2) {
    engine::Sprite* row = NewRow("block_adfree.png");
    engine::Sprite* box = AddSprite(row, "gold_box.png", 2, 0, 2);
    box->setPositionY(RowMid(row, box) - 2);
    // The box and its label are kept on the layer for later updates. The label must be stored
    // before UpdateMineGold is called, as that is the method which refreshes it.
    layer->pGoldBox = box;
    // The font follows the capacity, so it is not chosen by how much gold the mine happens to hold
    // on opening.
    engine::LabelTTF* gold = AddLabel(box, panel::Commas(v.gold), font2, v.cap >= 1e11 ? 9 : 14, 0, 0, 1);
    gold->setPosition(102.5f - gold->getContentSize().width / 2, RowMid(box, gold) + 2);
    layer->pMineGoldLabel = gold;
    layer->UpdateMineGold();
    engine::LabelTTF* cap = AddLabel(box, panel::Commas(v.cap), font2, v.cap >= 1e11 ? 5 : 10, 0, -2, 0);
    cap->setColor({0, 0, 70});
    cap->setPositionX(102.5f - cap->getContentSize().width / 2);
    engine::MenuItemImage* btn =
        RightButton(row, "block_ad_Bt.png", "block_ad_Bt_t.png", layer, &MainBtnLayer::GetGold, 3);
    PriceGroup(btn, "Gold.png", 1.0f, panel::Text("get_gold"), font2, 14, 0);
    // Marks a full mine. It is decided once here, from the values at opening.
    if (v.gold == v.cap) AlertBadge::OnRow(btn);
    list.AddRow(row);
}

// 5. Capacity.
void CapacityRow(MainBtnLayer* layer, PanelList& list, const MineView& v, const std::string& font,
                 const std::string& font2) {
    engine::Sprite* row = NewRow("block.png");
    engine::LabelTTF* title = AddLabel(row, panel::Text("max_gold"), font, 14, 10, 0);
    title->setColor({0, 0, 0});
    title->setPositionY(RowMid(row, title) + 12);
    // Each upgrade multiplies the capacity by ten and costs half of the new capacity: from 10,000
    // to 100,000 the figure is 50,000 before WholePrice.
    const double next = v.cap * 10;
    engine::LabelTTF* step = AddLabel(row, panel::Commas(v.cap) + " -> " + panel::Commas(next), font2,
                                      next >= 1e10 ? 8 : 12, 10, 9);
    step->setColor({0, 0, 70});
    engine::MenuItemImage* btn =
        RightButton(row, "block_Bt.png", "block_Bt_t.png", layer, &MainBtnLayer::UpgradeMaxMineBtn);
    const double price = panel::WholePrice(next * 0.5);
    // The font shrinks by the new capacity, not by the price itself: 14 below 1e9, 9 below 1e13,
    // then 7.
    PriceGroup(btn, "Gold.png", 1.0f, panel::Commas(price), font2, next < 1e9 ? 14 : next < 1e13 ? 9 : 7, 0);
    if (v.coins >= price) AlertBadge::OnRow(btn);
    list.AddRow(row);
}

// 4. Dwarf gold, below the top of the ladder.
void DwarfGoldRow(MainBtnLayer* layer, PanelList& list, const MineView& v, const std::string& font,
                  const std::string& font2) {
    engine::Sprite* row = NewRow("block.png");
    engine::Sprite* face = AddSprite(row, "Dworf_Front.png", 2, 0);
    face->setPositionY(RowMid(row, face));
    engine::LabelTTF* title = AddLabel(row, panel::Text("dworf_upgrade"), font, 14, 52, 0);
    title->setColor({0, 0, 0});
    title->setPositionY(RowMid(row, title) + 12);
    const int next = DwarfGoldLadder::ShownNext(v.dfg);
    // The step from 50000 is tested first, since its next value would otherwise give it size 10.
    const float size = v.dfg == 50000 ? 9 : next <= 5000 ? 12 : 10;
    // The two coins and two labels form a chain, each placed where the one before it ends, so they
    // must be created from left to right.
    engine::Sprite* coin1 = AddSprite(row, "coin_" + std::to_string(v.dfg) + ".png", 50, 5);
    engine::LabelTTF* from = AddLabel(row, std::to_string(v.dfg) + "G ->", font2, size,
                                      coin1->getPositionX() + coin1->getContentSize().width, 8);
    engine::Sprite* coin2 = AddSprite(row, "coin_" + std::to_string(next) + ".png",
                                      from->getPositionX() + from->getContentSize().width, 5);
    engine::LabelTTF* to = AddLabel(row, std::to_string(next) + "G", font2, size,
                                    coin2->getPositionX() + coin2->getContentSize().width + 3, 8);
    from->setColor({0, 50, 50});
    to->setColor({0, 50, 50});
    const int price = DwarfGoldLadder::StepFrom(v.dfg).price;
    engine::MenuItemImage* btn =
        RightButton(row, "block_Bt.png", "block_Bt_t.png", layer, &MainBtnLayer::UpgradeMineBtn, next);
    PriceGroup(btn, "Diamond.png", 1.0f, panel::Commas(price), font2, 14, 0);
    if (v.gems >= price) AlertBadge::OnRow(btn);
    list.AddRow(row);
}

// 3. Golden dwarves, or the invite row.
void GoldenDwarfOrInviteRow(MainBtnLayer* layer, PanelList& list, const MineView& v, const std::string& font,
                            const std::string& font2) {
    // The offer needs a day count above 1, a floor past 30 and no golden dwarves yet. In the other
    // cases the invite row takes its place, so this position in the list is never empty.
    if (v.days > 1 && v.floor > 30 && !v.golden) {
        engine::Sprite* row = NewRow("block_adfree.png");
        engine::Sprite* dwarf = AddSprite(row, "G_dworfS_01.png", 2, 0);
        dwarf->setPositionY(RowMid(row, dwarf));
        engine::Sprite* ax = Commons::CreateSprite("ax_Bright.png");
        // Anchored at its middle, so the axe spins about itself, one turn in 2 s, instead of
        // swinging round a corner.
        ax->setAnchorPoint({0.5f, 0.5f});
        ax->setPosition(18, 29);
        dwarf->addChild(ax);
        ax->runAction(Forever(engine::RotateBy::create(2, 360)));
        engine::LabelTTF* title = AddLabel(row, panel::Text("dworf_upgrade2"), font, 14, 52, 0);
        title->setColor({0, 0, 0});
        title->setPositionY(RowMid(row, title) + 12);
        engine::LabelTTF* legend = AddLabel(row, panel::Text("legend_ax"), font2, 12, 52, 9);
        legend->setColor({70, 70, 0});
        engine::MenuItemImage* btn = RightButton(row, "block_ad_Bt.png", "block_ad_Bt_t.png", layer,
                                                 &MainBtnLayer::UpgradeDworfDoubleBtn);
        // The price is written here as text and tested below as more than 699; the two must change
        // together.
        PriceGroup(btn, "Diamond.png", 1.0f, "700", font2, 14, 0);
        if (v.gems > 699) AlertBadge::OnRow(btn);
        list.AddRow(row);
    } else {
        engine::Sprite* row = NewRow("block.png");
        const float H = row->getContentSize().height;
        auto boxLabel = [&](const std::string& key, float dy) {
            // A box of fixed size with centred text, so that translations of different lengths
            // wrap inside the row instead of running under the button.
            engine::LabelTTF* l =
                Commons::CreateTextLabel(panel::Text(key), font, 12, engine::Size(190, 50),
                                         engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
            l->setAnchorPoint({0, 0});
            l->setColor({0, 0, 0});
            l->setPosition(5, Centre(H, l->getContentSize().height) + dy);
            row->addChild(l);
        };
        // The first day shows the guide, raised by 8 to leave space for the small hint. Later the
        // "done" texts appear, also for a player who has no golden dwarves but has not passed
        // floor 30.
        if (v.days <= 1) {
            boxLabel("social_guide", 8);
            engine::LabelTTF* hint = AddLabel(row, panel::Text("invite_guide"), font, 8, 0, 0);
            hint->setColor({100, 0, 0});
            hint->setPosition(100 - hint->getContentSize().width / 2,
                              Centre(H, hint->getContentSize().height) - 18);
        } else {
            boxLabel(v.golden ? "social_guide2_done" : "social_guide_done", 0);
        }
        engine::MenuItemImage* btn = RightButton(row, "block_Bt.png", "block_Bt_t.png", layer,
                                                 &MainBtnLayer::TouchShareBtn, MainBtnLayerTag::kShareInvite);
        CentredLabel(btn, panel::Text("invite"), font, 14);
        list.AddRow(row);
    }
}

// 2. Chest upgrade.
void ChestUpgradeRow(MainBtnLayer* layer, PanelList& list, const MineView& v, const std::string& font,
                     const std::string& font2) {
    engine::Sprite* row = NewRow("block_adfree.png");
    engine::LabelTTF* l =
        Commons::CreateTextLabel(panel::Text("treasure_upgrade"), font, 12, engine::Size(200, 50),
                                 engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    l->setAnchorPoint({0, 0});
    l->setColor({0, 0, 35});
    l->setPosition(5, RowMid(row, l));
    row->addChild(l);
    engine::MenuItemImage* btn =
        RightButton(row, "block_ad_Bt.png", "block_ad_Bt_t.png", layer, &MainBtnLayer::UpgradeChestBox);
    // As with the golden dwarves, the text 500 and the test for more than 499 below belong
    // together.
    PriceGroup(btn, "Diamond.png", 1.0f, "500", font2, 14, 0);
    if (v.gems > 499) AlertBadge::OnRow(btn);
    list.AddRow(row);
}

// 1. Treasure chest, the top row.
void TreasureRow(MainBtnLayer* layer, PanelList& list, const MineView& v, const std::string& font,
                 const std::string& /*font2*/, EnergyData* energy) {
    engine::Sprite* row = NewRow("block_adfree.png");
    engine::Sprite* chest = AddSprite(row, "treasure_01.png", 1, 0);
    chest->setPositionY(RowMid(row, chest));
    chest->runAction(Forever(engine::Animate::create(Frames({"treasure_01.png", "treasure_02.png"}, 0.4f))));
    engine::LabelTTF* name = AddLabel(row, panel::Text("treasure") + (v.chestX5 ? "X5" : ""), font, 15,
                                      chest->getPositionX() + chest->getContentSize().width + 3, 0);
    name->setColor({50, 0, 0});
    name->setPositionY(RowMid(row, name));

    // Built by hand and not through RightButton, because the layer must keep the menu itself: it
    // is hidden and shown in turn with the cover.
    engine::MenuItemImage* open = Commons::CreateImageMenuItem("block_ad_Bt.png", "block_ad_Bt_t.png", layer,
                                                               &MainBtnLayer::OpenTreasure);
    open->setAnchorPoint({0, 0});
    const engine::Size rs = row->getContentSize();
    const engine::Size bs = open->getContentSize();
    const float bx = rs.width - bs.width - 2;
    const float by = Centre(rs.height, bs.height);
    open->setPosition(bx, by);
    CentredLabel(open, panel::Text("tresure_open"), font, 14);
    engine::Menu* menu = engine::Menu::create({open});
    menu->setPosition(0, 0);
    row->addChild(menu, 0, MainBtnLayerTag::kCloseMenu);
    layer->pChestMenu = menu;

    // Uses the button's own position, so the cover lies exactly where the button would be.
    engine::Sprite* cover = AddSprite(row, "block_ad_Bt_t.png", bx, by);
    layer->pChestCover = cover;
    std::string remain = EnergyManager::CreateInstance()->GetRemainTime();
    // Kept on the layer so that the remaining time can be updated while the panel is open.
    layer->pRefillLabel = CentredLabel(cover, remain, font, 14);
    // Full at or above the maximum, as the chest timer counts it: an
    // over-full "+N" record never keeps the chest covered.
    EnergyData* e = energy;
    // Exactly one of the two shows: the button when the chest can be opened, else the cover with
    // the time left. The menu is disabled as well as hidden, so the two calls go together.
    if (e->nNowEnergy >= e->nEnergyMAX) {
        cover->setVisible(false);
        menu->setVisible(true);
        menu->setEnabled(true);
        engine::Sprite* badge = Commons::CreateSprite("Noti_icon.png");
        badge->setAnchorPoint({0, 0});
        badge->setPosition(bs.width - badge->getContentSize().width - 5,
                           Centre(bs.height, badge->getContentSize().height));
        // A child of the button, so it disappears with the menu.
        open->addChild(badge, 0, MainBtnLayerTag::kBadge);
        AlertBadge::Blink(badge);
    } else {
        menu->setVisible(false);
        menu->setEnabled(false);
        cover->setVisible(true);
    }
    list.AddRow(row);
}

}  // namespace

// Runs once per coin cycle for each dwarf, and the coin passed in is not used. With 14 full open
// blocks and golden dwarves that is 140 coins each half second, 280 calls a second, so
// UpdateMineGold must stay cheap.
void MainBtnLayer::GetMindGold(engine::Node*) {
    UpdateMineGold();
}

// Opens the mine panel: it turns the tap away where the panel may not open, reads the records into
// a MineView and has the row builders fill one list from the bottom up. The lobby can be null, so
// each use of it is guarded.
void MainBtnLayer::TouchInvestBtn(engine::RefObject*) {
    if (ButtonPanel::PopupUp(this)) return;
    panel::Records r = panel::Records::Get();
    if (!r.ok() || !r.helper->INTRO_G) return;
    Intro* lobby = panel::Lobby(this);
    // At floor 1 or less no floor has been passed and there would be no dwarf to show, so the
    // lobby's notice appears instead.
    if (r.stage->nNowB <= 1) {
        if (lobby) lobby->DworfNot();
        return;
    }
    if ((lobby && lobby->Is_potal_pressed()) || bPanelOpen) return;
    // The flags are touched only after the guards above, so a tap that is turned away changes none
    // of them.
    bMaxGoldGuideShown = false;
    bBuyBusy = false;
    bMinePanelOpen = true;
    engine::Sprite* bg =
        ButtonPanel::Open(this, "Up_Bg_Popup_workers.png", TipRule::Always, &MainBtnLayer::TouchCloseBtn);
    if (!bg) return;
    if (lobby) lobby->GoldGetGuide();

    // The order must match the fields of MineView one by one.
    const MineView v{r.stage->nNowB,          r.helper->nDayCount, r.energy->bDDworf,
                     r.energy->bChestUpgrade, r.helper->nDfG,      r.helper->nMineG,
                     r.helper->nMaxMineG,     r.money->nCoin,      r.money->nCash};
    const std::string font = Commons::GetFontName();
    const std::string font2 = Commons::GetFontName(Commons::FontKey::Second);
    PanelList list(kRowX);

    // 8. Store row.
    list.AddRow(ButtonPanel::NudgeRow(this, 2));

    // 7. Floor blocks, as 16-bit textures.
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA4444);
    AddFloorBlocks(this, list, v);
    // The default format is global, so it has to be put back before the next rows load their
    // images; a return added between the two calls would leave later textures at 16 bits.
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);

    // The order of these calls is the order on screen, lowest row first. At floor 23 on day 3,
    // below the top gold step, the list holds the store row, seven blocks, the gold box, capacity,
    // dwarf gold, invite and treasure rows.
    GoldBoxRow(this, list, v, font, font2);
    CapacityRow(this, list, v, font, font2);
    // At 500000 the ladder has no further step to sell, so the row is left out.
    if (v.dfg <= 499999) DwarfGoldRow(this, list, v, font, font2);
    GoldenDwarfOrInviteRow(this, list, v, font, font2);
    // Offered from floor 30 and only until bought; the golden dwarves need floor 31.
    if (!v.chestX5 && v.floor > 29) ChestUpgradeRow(this, list, v, font, font2);
    TreasureRow(this, list, v, font, font2, r.energy);

    // Called once the last row is in, as it places the collected rows on the panel.
    list.Finish(bg);
}
