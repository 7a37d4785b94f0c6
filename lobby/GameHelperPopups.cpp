// GameHelper: the three popup panel layouts (notice, choice, menu).

#include <cmath>

#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/GameHelper.h"

namespace {

const engine::Color3B kTitleColour{0, 0, 0};
const engine::Color3B kBodyColour{135, 65, 8};
const engine::Color3B kStrokeColour{255, 242, 215};
constexpr float kStrokeWidth = 0.3f;

// The fractional part dropped.
float Rounded(float v) {
    // Cuts towards zero and does not round to nearest: 58.9 gives 58 and -3.7 gives -3.
    return std::trunc(v);
}

engine::LabelTTF* Title(const std::string& text, float size) {
    engine::LabelTTF* label = Commons::CreateTextLabel(text, Commons::GetFontName(), size);
    label->setColor(kTitleColour);
    label->enableStroke(kStrokeColour, kStrokeWidth);
    // With the anchor at the lower left corner, the x and y set later are the label's left and
    // bottom edges, as the layout sums here assume.
    label->setAnchorPoint({0, 0});
    return label;
}

engine::LabelTTF* Body(const std::string& text, Commons::FontKey fontKey, float size,
                       const engine::Size& box) {
    engine::LabelTTF* label =
        Commons::CreateTextLabel(text, Commons::GetFontName(fontKey), size, box,
                                 engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setColor(kBodyColour);
    label->enableStroke(kStrokeColour, kStrokeWidth);
    label->setAnchorPoint({0, 0});
    return label;
}

// A missing icon or button counts as width 0, so the layouts need no separate case for it.
float WidthOf(const engine::Node* node) {
    return node ? node->getContentSize().width : 0;
}

// The panel with the icon, title and body added in that order; the icon and
// title side by side at y, the pair centred as if iconFactor x icon width + 2
// points wide. titleOffset is the icon part of the title's x (iconFactor x
// icon width unless a caller says otherwise).
struct Header {
    float x0;
    float titleX;
};

// For a panel 300 wide, an icon of 50, factor 0.8, a title of 100 and titleIconWidth 40, x0 = 150
// - (40 + 2 + 100) / 2 = 79 and titleX = 79 + 40 + 6 = 125. Without an icon the title still starts
// 6 points after x0.
Header PlaceHeader(float panelWidth, engine::Sprite* icon, engine::LabelTTF* title, float iconFactor, float y,
                   float titleIconWidth) {
    const float iconW = WidthOf(icon);
    const float x0 = Rounded(panelWidth / 2 - (iconFactor * iconW + 2 + WidthOf(title)) / 2);
    const float titleX = x0 + titleIconWidth + 6;
    if (icon) icon->setPosition({x0, y});
    title->setPosition({titleX, y});
    return {x0, titleX};
}

// Adds the icon at once, so it comes before the title and body that the callers add at the same z
// order. Its anchor is set to the corner because PlaceHeader positions it by its left and bottom
// edges.
engine::Sprite* NewPanel(const char* image, engine::Sprite* icon) {
    engine::Sprite* panel = Commons::CreateSprite(image);
    panel->setAnchorPoint({0, 0});
    panel->setPosition({0, 0});
    if (icon) {
        icon->setAnchorPoint({0, 0});
        panel->addChild(icon, 0);
    }
    return panel;
}

// Null items are skipped, so callers can pass optional buttons straight through. The callers set
// the item positions afterwards.
engine::Menu* NewMenu(std::initializer_list<engine::MenuItem*> items) {
    engine::Menu* menu = engine::Menu::create();
    for (engine::MenuItem* item : items) {
        if (!item) continue;
        item->setAnchorPoint({0, 0});
        menu->addChild(item);
    }
    menu->setAnchorPoint({0, 0});
    // With the menu at the panel's origin, item positions can be given directly in panel
    // coordinates.
    menu->setPosition({0, 0});
    return menu;
}

}  // namespace

engine::Sprite* GameHelper::GetPopUp1BtnSprite(engine::Sprite* icon, const std::string& title,
                                               const std::string& text, engine::MenuItem* item) {
    engine::Sprite* panel = NewPanel("PopupBg.png", icon);
    const float W = WidthOf(panel);

    engine::LabelTTF* titleLabel = Title(title, 22);
    // The same 0.8 is used for centring and for the title's offset, so the title begins 6 points
    // after the icon's scaled width.
    PlaceHeader(W, icon, titleLabel, 0.8f, 157, 0.8f * WidthOf(icon));
    panel->addChild(titleLabel, 0);

    engine::LabelTTF* body = Body(text, Commons::FontKey::Main, 12, {260, 100});
    body->setPosition({W / 2 - WidthOf(body) / 2, 62});
    panel->addChild(body, 0);

    engine::Menu* menu = NewMenu({item});
    // Centred without truncation: a button 75 wide on a panel of 300 gets x = 112.5.
    if (item) item->setPosition({W / 2 - WidthOf(item) / 2, 15});
    panel->addChild(menu);
    return panel;
}

engine::Sprite* GameHelper::GetPopUp2BtnSprite2(engine::Sprite* icon, const std::string& title,
                                                const std::string& text, engine::MenuItem* item1,
                                                engine::MenuItem* item2) {
    engine::Sprite* panel = NewPanel("PopupBg.png", icon);
    const float W = WidthOf(panel);

    engine::LabelTTF* titleLabel = Title(title, 15);
    // An empty text moves the header from y 160 to 394 and raises the icon factor from 0.4 to 0.5.
    // The body label is still added, with nothing in it.
    const bool noBody = text.empty();
    const float factor = noBody ? 0.5f : 0.4f;
    PlaceHeader(W, icon, titleLabel, factor, noBody ? 394 : 160, factor * WidthOf(icon));
    panel->addChild(titleLabel, 0);

    engine::LabelTTF* body = Body(text, Commons::FontKey::Main, 14, {254, 100});
    body->setPosition({W / 2 - WidthOf(body) / 2, 62});
    panel->addChild(body, 0);

    engine::Menu* menu = NewMenu({item1, item2});
    // Centres both buttons and the 3 points between them: two of 90 on a panel of 300 give 150 -
    // 91.5 = 58.5, cut to 58, and the second lands at 151. If one is missing, the gap still counts
    // in the sum.
    const float x1 = Rounded(W / 2 - (WidthOf(item1) + 3 + WidthOf(item2)) / 2);
    if (item1) item1->setPosition({x1, 22});
    if (item2) item2->setPosition({x1 + WidthOf(item1) + 3, 22});
    panel->addChild(menu);
    return panel;
}

engine::Sprite* GameHelper::GetPopUp2BtnSprite(engine::Sprite* icon, const std::string& title,
                                               const std::string& text, engine::MenuItem* item1,
                                               engine::MenuItem* item2, engine::MenuItem* item3,
                                               engine::MenuItem* item4) {
    engine::Sprite* panel = NewPanel("tilte_Popup_Black.png", icon);
    const float W = WidthOf(panel);

    engine::LabelTTF* titleLabel = Title(title, 17);
    // The cloud popup shows its icon at full size.
    const float titleIconWidth = title == "Cloud Save" ? WidthOf(icon) : 0.5f * WidthOf(icon);
    // Centring uses half the icon's width in either case, so for the cloud popup only the title
    // moves: with an icon of 40 it starts 20 points further right, while the icon stays put. The
    // choice rests on the exact title text, so changing or translating that title changes the
    // layout.
    PlaceHeader(W, icon, titleLabel, 0.5f, 469, titleIconWidth);
    panel->addChild(titleLabel, 0);

    engine::LabelTTF* body = Body(text, Commons::FontKey::Second, 14, {254, 100});
    body->setPosition({W / 2 - WidthOf(body) / 2, 137});
    panel->addChild(body, 0);

    engine::Menu* menu = NewMenu({item1, item2, item3, item4});
    // The same pair rule as in GetPopUp2BtnSprite2 with a gap of 13: buttons of 100 and 100 on 300
    // give x1 = 150 - 106.5, cut to 43, and 156 for the second.
    const float x1 = Rounded(W / 2 - (WidthOf(item1) + 13 + WidthOf(item2)) / 2);
    if (item1) item1->setPosition({x1, 331});
    if (item2) item2->setPosition({x1 + WidthOf(item1) + 13, 331});
    // A fixed place that does not follow the panel's width, unlike the other three buttons, so a
    // panel image of another size needs this x adjusted by hand.
    if (item3) item3->setPosition({292, 474});
    if (item4) item4->setPosition({W / 2 - WidthOf(item4) / 2, 410});
    panel->addChild(menu);
    return panel;
}
