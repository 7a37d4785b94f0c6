#pragma once
// The frame every list panel of the main button layer shares: the opening
// steps and guards, the background with its close menu, the scrolling list
// of rows stacked from the bottom, row buttons, badges, the store-nudge row,
// and the one shape of every purchase (PanelPurchase).

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Geometry.h"

namespace engine {
class LabelTTF;
class MenuItemImage;
class Node;
class RefObject;
class Sprite;
}  // namespace engine

class DataInterface;
class MainBtnLayer;

using PanelHandler = void (MainBtnLayer::*)(engine::RefObject*);

// When a builder closes the lobby tip before pausing.
enum class TipRule { Always, WhileJewelGuide, Never };

class ButtonPanel {
  public:
    // Whether a panel may open: the first-play intro is done, the lobby's
    // portal has not been tapped and no popup is up (a panel never opens
    // over or under one).
    static bool Guards(const MainBtnLayer* layer);
    // A modal popup is up in the running scene.
    static bool PopupUp(const MainBtnLayer* layer);
    // Opens a panel: refused (nullptr) while a panel is open; otherwise the
    // scene is paused, the tap counted, the marks set, the deck's menu
    // disabled, the click played, and the background (tag 10) with its close
    // menu (tag 50) added. The background is returned.
    static engine::Sprite* Open(MainBtnLayer* layer, const std::string& background, TipRule tip,
                                PanelHandler close);
    // Removes the open panel at once (no fade) and clears bPanelOpen and the
    // pointers into it; the deck's menu is enabled again when asked.
    // Every way a panel leaves goes through Drop.
    static void Drop(MainBtnLayer* layer, bool enableMenu);
    // The same for one panel node at the end of its fade: removed (with the
    // pointers into it) only while it is still on the layer; bPanelOpen is
    // cleared either way.
    static void Drop(MainBtnLayer* layer, engine::Node* panel, bool enableMenu);
    // The deck's main menu (child tag 80) enabled or not.
    static void EnableMainMenu(MainBtnLayer* layer, bool enabled);

    // A scroll-list button (tag = its handler's argument), anchored (0, 0).
    static engine::MenuItemImage* RowButton(const std::string& normal, const std::string& pressed,
                                            const std::string& disabled, MainBtnLayer* layer, PanelHandler fn,
                                            int tag);
    // Puts a row button on its row at (x, y).
    static void AttachRowButton(engine::Node* row, engine::MenuItemImage* button, float x, float y);
    // The same at the row's right edge (row width - button width - 2, centred).
    static void AttachRight(engine::Node* row, engine::MenuItemImage* button);
    // The pet offer row (1500 gems, MainBtnLayer::BuyPet with the tag of the
    // panel to rebuild); the function line is placed by the name's height
    // when asked.
    static void PetRow(MainBtnLayer* layer, class PanelList& list, int tag, bool lineByNameHeight);
    // The store-nudge row at the bottom of a list; the icon at iconX.
    static engine::Sprite* NudgeRow(MainBtnLayer* layer, float iconX);
};

// A list's rows, stacked from the bottom of the content layer upward.
class PanelList {
  public:
    explicit PanelList(float rowX = 18.7f);
    // A row block at (rowX, running height); the height grows by the block's
    // height + 4, truncated.
    engine::Sprite* AddRow(const std::string& block);
    // A block made elsewhere, placed and stacked the same way.
    void AddRow(engine::Sprite* block);
    // Sizes the content and puts the list on the background: the view at
    // viewPos of viewSize, offset (0, view height - height - d).
    void Finish(engine::Node* background, float d = 0, engine::Vec2 viewPos = {0, 115},
                engine::Size viewSize = {382, 422});
    engine::Node* content() const { return content_; }
    int height() const { return height_; }
    int width() const { return width_; }
    void setWidth(int w) { width_ = w; }

  private:
    float rowX_;
    engine::Node* content_;
    int height_ = 0;
    int width_ = 0;
};

// The blinking "Noti_icon.png" (tag 60).
class AlertBadge {
  public:
    // On a deck button: at its right edge, z 3.
    static void OnDeck(engine::Node* button);
    // On a row's button: at x 5, z 0.
    static void OnRow(engine::Node* button);
    static void Blink(engine::Node* badge);
};

// One purchase of a panel row.
struct PanelPurchase {
    enum class Currency { Gems, Coins, Keys };
    Currency currency = Currency::Gems;
    double price = 0;
    // Gates tested before the price (a floor condition); false stops, the
    // gate having told the player.
    std::function<bool()> gate;
    // What a balance short of the price does; unset: the click, then the gem
    // offer (gems), or the notice "need_coin_title" (coins) or "need_key" (keys).
    std::function<void()> whenShort;
    // The coins before the payment go to leaderboard "G".
    bool postCoins = false;
    // The bought change, in memory.
    std::function<void()> apply;
    // Saves of the bought record(s), run before MoneyData is saved.
    std::function<void()> save;
    // The panel's builder, called with no sender.
    PanelHandler rebuild = nullptr;
    // After the success sound.
    std::function<void()> after;
    // The payment alone: the records, the gate, the price as shown (refused
    // unless positive), the balance, the busy layer; then the layer is busy
    // and the price taken. True when paid; the caller goes on from there.
    bool Charge(MainBtnLayer* layer) const;
    // The whole shape: Charge, then apply, save, MoneyData saved, the panel
    // dropped and rebuilt, the counter refreshed, the success sound, after.
    // True when the purchase went through.
    bool Run(MainBtnLayer* layer) const;
};

// Layout helpers: nodes anchored at their lower-left corner.
namespace panelui {
engine::Sprite* AddSprite(engine::Node* parent, const std::string& file, float x, float y, int z = 0);
engine::LabelTTF* AddLabel(engine::Node* parent, const std::string& text, const std::string& font, float size,
                           float x, float y, int z = 0);
// y that centres a node of height h on a parent of height H.
inline float Centre(float H, float h) {
    return H / 2 - h / 2;
}
// A price group on a button: the icon (scaled) and the label side by side
// with a gap of 3, centred as a pair; both lifted by dy from the centre.
void PriceGroup(engine::Node* button, const std::string& icon, float iconScale, const std::string& text,
                const std::string& font, float size, float dy);
// A node's content width and height (unscaled).
float W(const engine::Node* n);
float H(const engine::Node* n);
// A node's size as drawn (content size times scale).
float ScaledW(const engine::Node* n);
float ScaledH(const engine::Node* n);
}  // namespace panelui
