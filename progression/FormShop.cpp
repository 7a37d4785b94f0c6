// The knight and wizard shops: one builder and three handlers driven by the
// traits of each hero.

#include "progression/FormShop.h"

#include <string>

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
#include "state/records/KnightData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/KnightManager.h"
#include "state/rules/WizardManager.h"

using namespace panelui;

namespace {

// Builds the popup list of a hero's forms and handles wearing one, buying one and buying all of
// them, with the same steps for both heroes. Two constant tables supply what differs: pictures,
// text keys, prices, access to the record and the layer's handlers. Build turns the record's list
// into rows whose buttons carry the form's id as tag. A tap returns through the layer's thin
// handlers to Select, BuyNow or BuyAll, and the first two look the id up again in the current
// list. The worn form's id lives in the hero's record and is written through a pointer, so a
// rebuilt panel shows the new state.
KnightData* Knights() {
    KnightManager* m = KnightManager::pKnightManagerInstance_;
    return m ? m->pKnightData : nullptr;
}
WizardData* Wizards() {
    WizardManager* m = WizardManager::pWizardManagerInstance_;
    return m ? m->pWizardData : nullptr;
}

engine::ObjectArray* KnightList() {
    // Hands out a borrowed pointer: the record keeps ownership of the list. Null means that the
    // manager, its record or the list does not exist yet, and callers test for it.
    return Knights() ? Knights()->arKnightList.get() : nullptr;
}
engine::ObjectArray* WizardList() {
    return Wizards() ? Wizards()->arMagicList.get() : nullptr;
}
int* KnightSelected() {
    // Gives the address of the record's own field, so a write through it in Select or BuyNow
    // changes the record itself.
    return Knights() ? &Knights()->nSelectKnight : nullptr;
}
int* WizardSelected() {
    return Wizards() ? &Wizards()->nSelectMagic : nullptr;
}
void SaveKnights() {
    if (Knights()) Knights()->SaveData();
}
void SaveWizards() {
    if (Wizards()) Wizards()->SaveData();
}

// The cast doubles as the type check: a null item or one of another class returns false and leaves
// f as it was. On success f.item keeps the raw pointer, without ownership, so that the purchase
// can later open this very item.
bool ReadKnight(engine::RefObject* o, FormShop::Form& f) {
    auto* k = dynamic_cast<KnightItem*>(o);
    if (!k) return false;
    f = {k->id, k->unlock_floor, k->is_open, o};
    return true;
}
bool ReadWizard(engine::RefObject* o, FormShop::Form& f) {
    auto* w = dynamic_cast<WizardItem*>(o);
    if (!w) return false;
    f = {w->id, w->unlock_floor, w->is_open, o};
    return true;
}
// Sets the flag in memory only; writing the record out is the job of the table's save function.
void OpenKnight(engine::RefObject* o) {
    if (auto* k = dynamic_cast<KnightItem*>(o)) k->is_open = true;
}
void OpenWizard(engine::RefObject* o) {
    if (auto* w = dynamic_cast<WizardItem*>(o)) w->is_open = true;
}

// The selected knight walks through its own frames (form 1 for a form
// outside 1 to 8).
engine::Animation* KnightWalk(int selected) {
    const int k = selected < 1 || selected > 8 ? 1 : selected;
    std::vector<std::string> files;
    // The middle frame comes twice, so the loop runs 1, 2, 3, 2 and returns to 1 without a jump.
    // Form 4 uses F4_man_walk_1.png, then _2, _3 and _2 again.
    for (int n : {1, 2, 3, 2})
        files.push_back("F" + std::to_string(k) + "_man_walk_" + std::to_string(n) + ".png");
    return engine::Animation::createWithFileNames(files, 0.2f);
}
// Ignores the form number and lets the helper fill the empty animation. The parameter is there so
// that the function fits the same walk pointer as KnightWalk.
engine::Animation* WizardWalk(int) {
    engine::Animation* a = engine::Animation::create();
    records::Helper()->WizardAniWalk(a);
    a->setDelayPerUnit(0.2f);
    return a;
}

}  // namespace

// The values are matched to the struct's fields by position, so a field added or moved there must
// be added or moved in both tables. The 3, 5 and 10 are the figure's lifts: selected, other and
// form 5. The record functions are stored as addresses and called at each use, so the table can
// exist before any manager does.
const FormShop FormShop::kKnight = {"Knight_Bg_Popup.png",
                                    "F",
                                    "sword",
                                    "_man_walk_",
                                    3,
                                    5,
                                    10,
                                    {0, 20, 0},
                                    4,
                                    &FormShop::KnightPrice,
                                    "Boy_Front.png",
                                    "all_knight_open",
                                    &MainBtnLayer::SetSelectKnight,
                                    &MainBtnLayer::BuyItemKnightDirect,
                                    &MainBtnLayer::BuyItemKnightAll,
                                    &MainBtnLayer::TouchManBtn,
                                    &KnightList,
                                    &KnightSelected,
                                    &SaveKnights,
                                    &ReadKnight,
                                    &OpenKnight,
                                    &KnightWalk};

// Only the portrait uses the wand prefix. The walking figure's file still begins with F, so form 2
// in its first frame is F2_woman_walk_1.png.
const FormShop FormShop::kWizard = {"Magic_Bg_Popup.png",
                                    "Magic_wand",
                                    "magic",
                                    "_woman_walk_",
                                    0,
                                    0,
                                    0,
                                    {90, 10, 10},
                                    2,
                                    &FormShop::WizardPrice,
                                    "Girl_Front.png",
                                    "all_magic_open",
                                    &MainBtnLayer::SetSelectWizard,
                                    &MainBtnLayer::BuyItemWizardDirect,
                                    &MainBtnLayer::BuyItemWizardAll,
                                    &MainBtnLayer::TouchWomenBtn,
                                    &WizardList,
                                    &WizardSelected,
                                    &SaveWizards,
                                    &ReadWizard,
                                    &OpenWizard,
                                    &WizardWalk};

// The gap is the form's unlock floor minus the current floor. A form for floor 30 costs 12 gems at
// floor 18, and still 1 gem at floor 30 or above, where the gap is zero or negative.
int FormShop::KnightPrice(int gap) {
    return gap < 1 ? 1 : gap;
}

int FormShop::WizardPrice(int gap) {
    if (gap <= 0) return 1;
    // The cast cuts off the fraction: a gap of 1 gives 1.5 and costs 1, 5 gives 7.5 and costs 7,
    // 10 costs 15.
    return static_cast<int>(static_cast<float>(gap) * 1.5f);
}

// Scans the list from the front and writes out only on a match, so after false the caller's Form
// is unchanged. Items that read refuses are skipped, and the first of two equal ids wins.
bool FormShop::Find(int id, Form& out) const {
    engine::ObjectArray* items = list();
    if (!items) return false;
    for (engine::RefObject* o : items->items()) {
        Form f;
        if (read(o, f) && f.id == id) {
            out = f;
            return true;
        }
    }
    return false;
}

bool FormShop::OfferShown(int floor) const {
    // The limit is inclusive: the offer still shows on floor 50 and is gone on floor 51, even with
    // locked forms left.
    if (floor > 50) return false;
    engine::ObjectArray* items = list();
    if (!items) return false;
    for (engine::RefObject* o : items->items()) {
        Form f;
        if (read(o, f) && !f.open) return true;
    }
    return false;
}

float FormShop::OpeningScroll(int selected, int rowHeight) {
    // Each form past the fifth shifts the list by one row height plus 5. With rows 60 high, form 8
    // gives 65 x -3 + 5 = -190; forms 1 to 5 leave the list at 0.
    return selected > 5 ? static_cast<float>((rowHeight + 5) * (5 - selected) + 5) : 0.0f;
}

void FormShop::Build(MainBtnLayer* layer) const {
    if (!ButtonPanel::Guards(layer)) return;
    panel::Records r = panel::Records::Get();
    int* sel = selected();
    // Everything the rows need is checked before the popup is opened, so a missing record ends the
    // build with no empty panel left behind.
    if (!r.ok() || !list() || !sel) return;
    engine::Sprite* bg =
        ButtonPanel::Open(layer, background, TipRule::WhileJewelGuide, &MainBtnLayer::TouchCloseBtn);
    if (!bg) return;

    const int floor = r.stage->nNowB;
    const int gems = r.money->nCash;
    PanelList rows;
    rows.AddRow(ButtonPanel::NudgeRow(layer, nudgeIconX));
    int rowHeight = 0;
    // Shared by all rows: OpenRow moves it on after each still figure, so figures in neighbouring
    // rows stand in different poses.
    int frame = 1;
    const auto& items = list()->items();
    // Walks the list backwards, so the record's last form is added first.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Form f;
        if (!read(*it, f)) continue;
        engine::Sprite* row = rows.AddRow(f.id == *sel ? "block_adfree.png" : "block.png");
        // Overwritten by each row, so the last row's height serves for the scroll. It stays 0 when
        // no item could be read.
        rowHeight = static_cast<int>(H(row));
        if (f.open) {
            OpenRow(layer, row, f, *sel, frame);
        } else {
            LockedRow(layer, row, f, floor, gems);
        }
    }
    if (OfferShown(floor)) OfferRow(layer, rows);

    // This sets the default of the texture cache as a whole, not of this panel alone, so it stays
    // in force after the popup has closed.
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);
    rows.Finish(bg, OpeningScroll(*sel, rowHeight));
}

// Leaves the name's height to the caller, because a locked row puts a second line under it and an
// open row does not. A portrait 40 wide at x 4 makes the texts start at 47, which is passed back
// through textX for that second line.
engine::LabelTTF* FormShop::NameRow(engine::Sprite* row, const Form& f, float* textX) const {
    const std::string id = std::to_string(f.id);
    engine::Sprite* portrait = AddSprite(row, portraitPrefix + id + ".png", 4, 0);
    portrait->setPositionY(Centre(H(row), H(portrait)));
    *textX = portrait->getPositionX() + W(portrait) + 3;
    engine::LabelTTF* name = AddLabel(row, panel::Text(nameKey + id), Commons::GetFontName(), 12, *textX, 0);
    name->setColor({0, 0, 0});
    return name;
}

void FormShop::LockedRow(MainBtnLayer* layer, engine::Sprite* row, const Form& f, int floor, int gems) const {
    const float Hr = H(row);
    float tx = 0;
    engine::LabelTTF* name = NameRow(row, f, &tx);
    // Raised 8 above the centre while the condition below goes 10 under it, so that the two lines
    // share the row.
    name->setPositionY(Centre(Hr, H(name)) + 8);
    engine::LabelTTF* cond = AddLabel(row, Commons::FormatText(panel::Text("item_condition"), f.unlock),
                                      Commons::GetFontName(), 8, tx, 0);
    cond->setColor({100, 0, 0});
    cond->setPositionY(Centre(Hr, H(cond)) - 10);
    engine::MenuItemImage* btn =
        ButtonPanel::RowButton("block_Bt.png", "block_Bt_t.png", "block_Bt.png", layer, buyNow, f.id);
    // Without a button the row still stays in the list, with its portrait and texts.
    if (!btn) return;
    engine::LabelTTF* caption = AddLabel(btn, panel::Text("get_it_now"), Commons::GetFontName(), 12, 0, 0);
    caption->setPosition(W(btn) / 2 - W(caption) / 2, Centre(H(btn), H(caption)) + 10);
    // This price is for display; BuyNow works it out again from the floor at the time of the tap.
    // A wizard form for floor 30 seen from floor 25 shows 7, and the badge appears from 7 gems
    // upwards.
    const int p = price(f.unlock - floor);
    PriceGroup(btn, "Diamond.png", 0.65f, std::to_string(p), Commons::GetFontName(Commons::FontKey::Second),
               12, -10);
    if (p <= gems) AlertBadge::OnRow(btn);
    ButtonPanel::AttachRight(row, btn);
}

void FormShop::OpenRow(MainBtnLayer* layer, engine::Sprite* row, const Form& f, int sel, int& frame) const {
    const float Wr = W(row), Hr = H(row);
    const std::string id = std::to_string(f.id);
    float tx = 0;
    engine::LabelTTF* name = NameRow(row, f, &tx);
    name->setPositionY(Centre(Hr, H(name)));
    engine::Sprite* figure =
        Commons::CreateSprite(std::string("F") + id + walkPart + std::to_string(frame) + ".png");
    figure->setAnchorPoint({0, 0});
    figure->setFlipX(true);
    figure->setScale(0.8f);
    // The x of whatever stands at the right of the row, the mark or the button. The figure is
    // placed to the left of it.
    float controlX = 0;
    if (f.id == sel) {
        engine::Sprite* mark = AddSprite(row, "Selected_Bt.png", 0, 0);
        mark->setPosition(Wr - W(mark) - 2, Centre(Hr, H(mark)));
        engine::LabelTTF* t = AddLabel(mark, panel::Text("selected"), Commons::GetFontName(), 14, 0, 0);
        t->setColor(selectedColor);
        t->setPosition(W(mark) / 2 - W(t) / 2, Centre(H(mark), H(t)));
        controlX = mark->getPositionX();
        // Form 5 has its own lift, selected or not. In the knight's table it rises 10, where other
        // forms rise 3 when selected and 5 otherwise.
        const float o = f.id == 5 ? liftForm5 : liftSelected;
        // The figure's scale is multiplied in by hand to centre the drawn height. In a row 60
        // high, a figure 50 high gets 30 - 20 = 10, plus the lift.
        figure->setPosition(controlX - 3 - W(figure), Hr / 2 - 0.8f * H(figure) / 2 + o);
        figure->runAction(engine::RepeatForever::create(engine::Animate::create(walk(sel))));
    } else {
        engine::MenuItemImage* btn = ButtonPanel::RowButton("block_ad_Bt.png", "block_ad_Bt_t.png",
                                                            "block_ad_Bt.png", layer, select, f.id);
        if (btn) {
            engine::LabelTTF* t = AddLabel(btn, panel::Text("select"), Commons::GetFontName(), 14, 0, 0);
            t->setPosition(W(btn) / 2 - W(t) / 2, Centre(H(btn), H(t)));
            ButtonPanel::AttachRight(row, btn);
            // Read after AttachRight and not before, as the figure must stand against the button's
            // final position.
            controlX = btn->getPositionX();
        }
        const float o = f.id == 5 ? liftForm5 : liftOther;
        figure->setPosition(controlX - 3 - W(figure), Hr / 2 - 0.8f * H(figure) / 2 + o);
        // Runs 1, 2, 3 and back to 1. The selected row leaves it alone, since its figure is
        // animated.
        frame = frame == 3 ? 1 : frame + 1;
    }
    row->addChild(figure);
}

void FormShop::OfferRow(MainBtnLayer* layer, PanelList& rows) const {
    engine::Sprite* row = rows.AddRow("block_adfree.png");
    const float Hr = H(row);
    engine::Sprite* portrait = AddSprite(row, offerPortrait, 4, 0);
    portrait->setPositionY(Centre(Hr, H(portrait)));
    const float px = portrait->getPositionX() + W(portrait);
    engine::LabelTTF* title =
        AddLabel(row, panel::Text("start_event_title"), Commons::GetFontName(), 14, px + 2, 0);
    title->setColor({0, 0, 0});
    title->setPositionY(Centre(Hr, H(title)) + 10);
    // A full cycle takes 1.2 + 2 + 1.2 = 4.4 seconds, against 2 seconds for the line below, so the
    // two texts fade independently.
    title->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeIn::create(1.2f), engine::DelayTime::create(2), engine::FadeOut::create(1.2f)})));
    engine::LabelTTF* line = AddLabel(row, panel::Text(offerLine), Commons::GetFontName(), 12, px + 5, 0);
    line->setColor({0, 0, 0});
    line->setPositionY(Hr / 2 - H(title) / 2 - 10);
    line->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeIn::create(0.5f), engine::DelayTime::create(1), engine::FadeOut::create(0.5f)})));
    // The button stands for no single form, so it carries the invalid tag; BuyAll does not read a
    // tag.
    engine::MenuItemImage* btn = ButtonPanel::RowButton(
        "block_ad_Bt.png", "block_ad_Bt_t.png", "block_ad_Bt.png", layer, buyAll, engine::kInvalidTag);
    if (btn) {
        engine::LabelTTF* caption =
            AddLabel(btn, panel::Text("special_price"), Commons::GetFontName(), 12, 0, 0);
        caption->setPosition(W(btn) / 2 - W(caption) / 2, Centre(H(btn), H(caption)) + 10);
        // The shown 1000 is a literal of its own. It must be changed together with the price in
        // BuyAll, or the label and the charge would differ.
        PriceGroup(btn, "Diamond.png", 0.65f, "1000", Commons::GetFontName(Commons::FontKey::Second), 12,
                   -10);
        // The shine turns on the gem icon, in its unscaled coordinates.
        engine::Node* icon = FindIcon(btn);
        if (icon) {
            engine::Sprite* shine = Commons::CreateSprite("ax_Bright.png");
            shine->setAnchorPoint({0.5f, 0.5f});
            shine->setPosition(W(shine) / 2 + 0.65f * W(icon) / 2 - 7, H(shine) / 2 + 0.65f * H(icon) / 2);
            shine->runAction(engine::RepeatForever::create(engine::RotateBy::create(2, 360)));
            icon->addChild(shine);
        }
        ButtonPanel::AttachRight(row, btn);
    }
}

engine::Node* FormShop::FindIcon(engine::Node* button) {
    // Recognises the icon by its picture name among the button's direct children. If PriceGroup is
    // given another picture in OfferRow, this must follow, or the offer loses its shine.
    for (engine::Node* c : button->getChildren())
        if (c->describeContent() == "Diamond.png") return c;
    return nullptr;
}

void FormShop::Select(MainBtnLayer* layer, engine::RefObject* sender) const {
    // The sender is a button of the panel that Drop takes down below. The extra reference keeps it
    // alive until the handler returns.
    engine::RefPtr<engine::RefObject> keep(sender);
    auto* node = dynamic_cast<engine::Node*>(sender);
    int* sel = selected();
    Form f;
    // Only an owned form of the list can be worn.
    if (!node || !sel || !Find(node->getTag(), f) || !f.open) return;
    *sel = f.id;
    panel::Sound("change_flight.wav");
    if (Intro* lobby = panel::InLobby() ? panel::Lobby(layer) : nullptr) lobby->RefreshHero();
    // The old panel goes before the builder opens the next one. The selection is already written
    // by then, so the new rows mark the right form.
    ButtonPanel::Drop(layer, false);
    (layer->*builder)(nullptr);
}

void FormShop::BuyNow(MainBtnLayer* layer, engine::RefObject* sender) const {
    engine::RefPtr<engine::RefObject> keep(sender);
    auto* node = dynamic_cast<engine::Node*>(sender);
    panel::Records r = panel::Records::Get();
    int* sel = selected();
    Form f;
    // A tag that names no form buys nothing.
    if (!node || !sel || !r.ok() || !Find(node->getTag(), f)) return;
    PanelPurchase p;
    p.currency = PanelPurchase::Currency::Gems;
    p.price = price(f.unlock - r.stage->nNowB);
    // Captures the form by value, while sel and f.item still point into the hero's record. The
    // captured this is one of the two static tables, so it outlives the callback.
    p.apply = [this, f, sel, layer] {
        open(f.item);
        *sel = f.id;
        if (Intro* lobby = panel::InLobby() ? panel::Lobby(layer) : nullptr) lobby->RefreshHero();
    };
    p.save = save;
    p.rebuild = builder;
    p.Run(layer);
}

void FormShop::BuyAll(MainBtnLayer* layer, engine::RefObject* sender) const {
    engine::RefPtr<engine::RefObject> keep(sender);
    // Tested here because the callback below uses the list without another check.
    if (!list()) return;
    PanelPurchase p;
    p.currency = PanelPurchase::Currency::Gems;
    p.price = 1000;
    p.apply = [this, layer] {
        // Opening a form that is already owned changes nothing, so the loop needs no filter. The
        // worn form stays as it was, and the price is the same however many forms were locked.
        for (engine::RefObject* o : list()->items()) open(o);
        if (Intro* lobby = panel::InLobby() ? panel::Lobby(layer) : nullptr) lobby->RefreshHero();
    };
    p.save = save;
    p.rebuild = builder;
    p.Run(layer);
}

// ---- The handlers ----

void MainBtnLayer::TouchManBtn(engine::RefObject*) {
    // The sender is not used, which lets Select call this method through the table's builder with
    // a null argument.
    FormShop::kKnight.Build(this);
}
void MainBtnLayer::SetSelectKnight(engine::RefObject* sender) {
    // Buttons take a pointer to a member of the layer, so each shop action needs a small method
    // here that picks the table and passes the sender on.
    FormShop::kKnight.Select(this, sender);
}
void MainBtnLayer::BuyItemKnightDirect(engine::RefObject* sender) {
    FormShop::kKnight.BuyNow(this, sender);
}
void MainBtnLayer::BuyItemKnightAll(engine::RefObject* sender) {
    FormShop::kKnight.BuyAll(this, sender);
}
void MainBtnLayer::TouchWomenBtn(engine::RefObject*) {
    FormShop::kWizard.Build(this);
}
void MainBtnLayer::SetSelectWizard(engine::RefObject* sender) {
    FormShop::kWizard.Select(this, sender);
}
void MainBtnLayer::BuyItemWizardDirect(engine::RefObject* sender) {
    FormShop::kWizard.BuyNow(this, sender);
}
void MainBtnLayer::BuyItemWizardAll(engine::RefObject* sender) {
    FormShop::kWizard.BuyAll(this, sender);
}
