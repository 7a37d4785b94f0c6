#pragma once
// Image menu items and menus.
//
// A Menu registers as a targeted, swallowing touch delegate at
// kMenuTouchPriority (ahead of scroll panels at 0 and 1). Hit test: the
// item's box in world space through every ancestor's transform; hidden
// (in the tree) or disabled items are skipped, opacity-0 items are not. The
// item is selected on touch down and fires on release inside it. The menu and
// the item may be removed inside the item's own callback.
//
// Decisions: a menu tracks one touch at a time; the item pressed is the only
// one that can fire (it shows its selected image while the finger is over
// it) and fires when the touch ends inside its box. Items are searched
// topmost first (last in drawing order). Menus sit at (0, 0) with the window's
// size; items have the anchor (0.5, 0.5) until the game sets another.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/scene/Layer.h"
#include "platform/visuals/Sprite.h"

namespace engine {

// The sender is the tapped item; its tag carries the argument.
using MenuCallback = std::function<void(RefObject* sender)>;

template <class T>
MenuCallback MenuSelector(T* target, void (T::*fn)(RefObject*)) {
    return [target, fn](RefObject* sender) { (target->*fn)(sender); };
}

class MenuItem : public Node {
  public:
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // The item's box in world space.
    Rect worldBox() const;
    const char* kindName() const override { return "MenuItem"; }

  protected:
    MenuItem();
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

class MenuItemImage : public MenuItem {
  public:
    // nullptr when the normal or selected image (or a given disabled image)
    // is missing.
    static MenuItemImage* create(const std::string& normal, const std::string& selected, MenuCallback cb);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, MenuCallback cb);
    template <class T>
    static MenuItemImage* create(const std::string& normal, const std::string& selected, T* target,
                                 void (T::*fn)(RefObject*)) {
        return create(normal, selected, MenuSelector(target, fn));
    }

    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;
    // Sprites already made (selected and disabled may be null); nullptr when
    // normal is null.
    static MenuItemImage* createWithSprites(Sprite* normal, Sprite* selected, Sprite* disabled,
                                            MenuCallback cb);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedImg_; }
    Sprite* getDisabledImage() const { return disabled_; }
    // Replace an image (null removes the selected or disabled one); the
    // normal image sets the content size.
    void setNormalImage(Sprite* s);
    void setSelectedImage(Sprite* s);
    void setDisabledImage(Sprite* s);
    // An image leaving the item clears its slot.
    void removeChild(Node* child, bool cleanup = true) override;
    const char* kindName() const override { return "MenuItemImage"; }
    std::string describeContent() const override;

  protected:
    MenuItemImage() = default;
    // Second stage of creation for derived items; false when normal is null.
    bool initWithSprites(Sprite* normal, Sprite* selected, Sprite* disabled, MenuCallback cb);
    bool initWithFiles(const std::string& normal, const std::string& selected, const std::string& disabled,
                       MenuCallback cb);
    void updateImages();
    void replaceImage(Sprite*& slot, Sprite* s);
    Sprite* normal_ = nullptr;  // children of the item; cleared when they leave
    Sprite* selectedImg_ = nullptr;
    Sprite* disabled_ = nullptr;
};

class Menu : public Layer {
  public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    const char* kindName() const override { return "Menu"; }

  protected:
    Menu();
    MenuItem* itemForTouch(Touch* touch) const;

  private:
    bool enabled_ = true;
    MenuItem* selectedItem_ = nullptr;  // retained while tracking
};

}  // namespace engine
