#pragma once
// The knight and wizard shops: one list of the hero's eight forms, built and
// bought by the same steps, with the traits that tell the two heroes apart.

#include <string>

#include "platform/scene/Geometry.h"
#include "progression/ButtonPanel.h"

namespace engine {
class Animation;
class Node;
class ObjectArray;
class RefObject;
}  // namespace engine

class MainBtnLayer;

struct FormShop {
    // One form of the record's list.
    struct Form {
        int id = 0;
        int unlock = 0;
        bool open = false;
        engine::RefObject* item = nullptr;
    };

    const char* background;
    const char* portraitPrefix;  // + id + ".png"
    const char* nameKey;         // + id
    const char* walkPart;        // "F" + id + walkPart + frame + ".png"
    float liftSelected;          // the figure above the centred place
    float liftOther;
    float liftForm5;
    engine::Color3B selectedColor;
    float nudgeIconX;
    int (*price)(int gap);  // gems for a form gap floors ahead
    const char* offerPortrait;
    const char* offerLine;
    PanelHandler select;
    PanelHandler buyNow;
    PanelHandler buyAll;
    PanelHandler builder;
    engine::ObjectArray* (*list)();
    int* (*selected)();
    void (*save)();
    bool (*read)(engine::RefObject* item, Form& out);
    void (*open)(engine::RefObject* item);
    engine::Animation* (*walk)(int selected);

    static const FormShop kKnight;
    static const FormShop kWizard;

    // Buy-now prices: the knight max(1, gap); the wizard 1 when reached, else
    // gap x 1.5 in single precision, truncated.
    static int KnightPrice(int gap);
    static int WizardPrice(int gap);
    // The all-forms row: floor 50 or lower with a form still locked.
    bool OfferShown(int floor) const;
    // The extra scroll d of the list, towards a selected form above 5.
    static float OpeningScroll(int selected, int rowHeight);

    bool Find(int id, Form& out) const;
    void Build(MainBtnLayer* layer) const;
    void Select(MainBtnLayer* layer, engine::RefObject* sender) const;
    void BuyNow(MainBtnLayer* layer, engine::RefObject* sender) const;
    void BuyAll(MainBtnLayer* layer, engine::RefObject* sender) const;

  private:
    static engine::Node* FindIcon(engine::Node* button);
    // The steps of Build: a form's portrait and name (textX: where its texts
    // start), a locked form's row with its buy-now button, an open form's
    // row with its select button or selected mark and its walking figure
    // (frame: the next still figure's walk frame), the all-forms offer row.
    engine::LabelTTF* NameRow(engine::Sprite* row, const Form& f, float* textX) const;
    void LockedRow(MainBtnLayer* layer, engine::Sprite* row, const Form& f, int floor, int gems) const;
    void OpenRow(MainBtnLayer* layer, engine::Sprite* row, const Form& f, int selected, int& frame) const;
    void OfferRow(MainBtnLayer* layer, class PanelList& rows) const;
};
