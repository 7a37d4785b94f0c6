// The mini-game panel: keys, both games with their best scores, the
// coming-soon row, the pet offer, and the starts for one key.

#include "progression/MiniGamePanel.h"

#include <string>

#include "battle/Game.h"
#include "lobby/Intro.h"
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

using namespace panelui;

namespace {

void ComingSoonRow(PanelList& list) {
    engine::Sprite* row = list.AddRow("block_mini.png");
    engine::Sprite* icon = AddSprite(row, "mini_coming_icon.png", 5, 0);
    // Positions count up from the row's bottom edge, so this leaves a gap of 5 below the top: a
    // row 80 high with an icon 60 high puts the icon at 15.
    icon->setPositionY(H(row) - H(icon) - 5);
    engine::LabelTTF* title = AddLabel(row, "New Game", Commons::GetFontName(), 19, 112, 0);
    title->setColor({0, 20, 0});
    title->setPositionY(H(row) - H(title) - 13);
    AddLabel(row, "Coming Soon!!", Commons::GetFontName(), 16, 112, 10)->setColor({20, 0, 0});
}

// Builds one game's row: icon, start button with its one-key price, name and best score. The best
// score comes in by reference, so the reset further down changes the caller's record and not a
// copy.
void GameRow(MainBtnLayer* layer, PanelList& list, const char* icon, PanelHandler start, const char* nameKey,
             const char* nameDefault, int& best) {
    engine::Sprite* row = list.AddRow("block_mini.png");
    engine::Sprite* pic = AddSprite(row, icon, 5, 0);
    pic->setPositionY(H(row) - H(pic) - 5);
    engine::MenuItemImage* btn =
        ButtonPanel::RowButton("block_HalfGreen_Bt.png", "block_HalfGreen_Bt_t.png", "block_HalfGreen_Bt.png",
                               layer, start, engine::kInvalidTag);
    // Without a button the row still gets its name and score; only the caption, key and price are
    // left out.
    if (btn) {
        engine::LabelTTF* caption = AddLabel(btn, panel::Text("more_game"), Commons::GetFontName(), 11, 0, 0);
        caption->setPosition(W(btn) / 2 - W(caption) / 2, Centre(H(btn), H(caption)) + 11);
        engine::Sprite* key = AddSprite(btn, "Key_Bubble.png", 0, 6);
        key->setScale(0.6f);
        engine::LabelTTF* price =
            AddLabel(btn, panel::Commas(1), Commons::GetFontName(Commons::FontKey::Second), 10, 0, 7.5f);
        // Centres key, gap of 3 and price as one group. The key is drawn at 0.6 scale while W() is
        // multiplied by 0.6 by hand. With a button 100 wide, a key of 40 and a price of 9, the
        // group is 24 + 3 + 9 = 36, so the key starts at 32 and the price at 59.
        const float x2 = W(btn) / 2 - (0.6f * W(key) + 3 + W(price)) / 2;
        key->setPositionX(x2);
        price->setPositionX(x2 + 0.6f * W(key) + 3);
        ButtonPanel::AttachRight(row, btn);
    }
    engine::LabelTTF* name =
        AddLabel(row, Commons::GetStringFromKey(nameKey, nameDefault), Commons::GetFontName(), 19, 112, 0);
    name->setColor({0, 20, 0});
    name->setPositionY(H(row) - H(name) - 13);
    // A negative best is reset; one above the range is only shown clamped.
    if (best < 0) best = 0;
    AddLabel(row, "BEST : " + std::to_string(MiniGamePanel::ShownBest(best)), Commons::GetFontName(), 16, 112,
             10)
        ->setColor({20, 0, 0});
}

// Shared start of both games, with kick choosing which flag is raised. The key is charged first,
// and a failed charge returns before anything is saved, flagged or started.
void StartGame(MainBtnLayer* layer, bool kick) {
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return;
    Intro* lobby = panel::Lobby(layer);
    PanelPurchase key;
    key.currency = PanelPurchase::Currency::Keys;
    key.price = 1;
    // The lobby pointer is captured by value and may be null; the sound then plays without the
    // lobby's key prompt.
    key.whenShort = [lobby] {
        panel::Sound("btn1.wav");
        if (lobby) lobby->NeedKey();
    };
    if (!key.Charge(layer)) return;
    // Both records are saved before the scene change, so the spent key is written out first. The
    // game flag is raised after this save but ahead of GoGameSceneReal(), so it is already set
    // when the battle is asked for.
    r.helper->SaveData();
    r.money->SaveData();
    if (kick)
        records::Helper()->bMiniMan = true;
    else
        records::Helper()->bMiniWoMan = true;
    if (lobby) lobby->GoGameSceneReal(nullptr);
    panel::Sound("change_flight.wav");
}

}  // namespace

// Both limits are exclusive: with bM set floor 3 fails and 4 passes, without it floor 100 fails
// and 101 passes.
bool MiniGamePanel::Unlocked(int floor, bool bM) {
    return bM ? floor > 3 : floor > 100;
}

// Clamps the displayed number only and leaves the stored score alone: 123456 is shown as 99999 but
// stays 123456 in the record.
int MiniGamePanel::ShownBest(int best) {
    if (best < 0) return 0;
    return best > 99999 ? 99999 : best;
}

// Checks run from cheap to costly: the panel guards, the records, then the floor rule. Nothing is
// opened or preloaded until all have passed.
void MainBtnLayer::TouchMiniBtn(engine::RefObject*) {
    if (!ButtonPanel::Guards(this)) return;
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return;
    if (!MiniGamePanel::Unlocked(r.stage->nNowB, r.helper->bM)) {
        // The locked notice belongs to the lobby, so in another scene the tap ends silently.
        if (Intro* lobby = panel::InLobby() ? panel::Lobby(this) : nullptr) lobby->MiniGameNot();
        return;
    }
    engine::Sprite* bg = ButtonPanel::Open(this, "MiniGame_Bg_Popup.png", TipRule::WhileJewelGuide,
                                           &MainBtnLayer::TouchCloseBtn);
    if (!bg) return;
    // A start goes straight to the battle: its images are decoded meanwhile.
    Game::PreloadBattle(r.stage->nNowB);

    engine::Sprite* key = AddSprite(bg, "Key_Bubble.png", 0, 0);
    engine::LabelTTF* keys =
        AddLabel(bg, std::to_string(r.money->nKey), Commons::GetFontName(Commons::FontKey::Second), 20, 0, 0);
    // Centres the key picture and the key count as a pair, cut to a whole number, then both are
    // moved 65 to the right. With a background 400 wide, a key of 40 and a count of 20, x0 is
    // 168.5 cut to 168, so the key lands at 233 and the count at 276.
    const int x0 = static_cast<int>(W(bg) / 2 - (W(key) + 3 + W(keys)) / 2);
    key->setPosition(x0 + 65, H(bg) - H(key) - 116);
    keys->setPosition(x0 + W(key) + 3 + 65, H(bg) - H(keys) / 2 - 135);

    PanelList list;
    // The default format affects textures created from here on, not ones already loaded, so it has
    // to be set before the rows load their images.
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);
    // The pet offer appears only while bHasP is false, and it is added ahead of the other rows.
    if (!r.energy->bHasP) ButtonPanel::PetRow(this, list, 2, true);
    ComingSoonRow(list);
    GameRow(this, list, "WoMan_mini_icon.png", &MainBtnLayer::StartWomanMiniGameBtn, "woman_game_name",
            "Jump Game", r.helper->Ws);
    GameRow(this, list, "Man_mini_icon.png", &MainBtnLayer::StartMiniGameBtn, "man_game_name",
            "Left Right Game", r.helper->Ms);
    list.Finish(bg);
}

void MainBtnLayer::StartMiniGameBtn(engine::RefObject* sender) {
    // Holds a reference to the tapped button until the handler returns, so it stays alive even if
    // the charge or the scene change removes it from its menu.
    engine::RefPtr<engine::RefObject> keep(sender);
    StartGame(this, true);
}

void MainBtnLayer::StartWomanMiniGameBtn(engine::RefObject* sender) {
    engine::RefPtr<engine::RefObject> keep(sender);
    StartGame(this, false);
}
