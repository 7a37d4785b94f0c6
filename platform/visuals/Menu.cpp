/*
 * Turns touches into at most one item callback each, and keeps image items showing the sprite that
 * fits their state. A touch enters at onTouchBegan, which finds the item with itemForTouch and
 * holds it in selectedItem_; moves switch its selected state, and onTouchEnded lets it go and may
 * call activate. That pointer carries its own reference, so each path that clears it also releases
 * it: end, cancel, exit and the destructor. Image items own up to three child sprites, and
 * updateImages makes one visible after each change of state or image.
 */
#include "platform/visuals/Menu.h"

#include "platform/scene/Director.h"
#include "platform/visuals/ScrollView.h"

namespace engine {

// --- MenuItem ---

MenuItem::MenuItem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item (and its menu): keep both the item
    // and the callback alive until it returns.
    RefPtr<MenuItem> keep(this);
    MenuCallback cb = callback_;
    cb(this);
}

void MenuItem::selected() {
    selected_ = true;
}
void MenuItem::unselected() {
    selected_ = false;
}

// Computed anew on each call, so an item that moves or scrolls during a touch is tested where it
// is now.
Rect MenuItem::worldBox() const {
    const Size& s = getContentSize();
    return nodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
}

// --- MenuItemImage ---

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     MenuCallback cb) {
    return create(normal, selected, "", std::move(cb));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, MenuCallback cb) {
    auto* item = new MenuItemImage();
    if (!item->initWithFiles(normal, selected, disabled, std::move(cb))) {
        item->release();
        return nullptr;
    }
    return autoreleased(item);
}

MenuItemImage* MenuItemImage::createWithSprites(Sprite* normal, Sprite* selected, Sprite* disabled,
                                                MenuCallback cb) {
    auto* item = new MenuItemImage();
    if (!item->initWithSprites(normal, selected, disabled, std::move(cb))) {
        item->release();
        return nullptr;
    }
    return autoreleased(item);
}

bool MenuItemImage::initWithFiles(const std::string& normal, const std::string& selected,
                                  const std::string& disabled, MenuCallback cb) {
    Sprite* n = Sprite::create(normal);
    Sprite* s = selected.empty() ? nullptr : Sprite::create(selected);
    Sprite* d = disabled.empty() ? nullptr : Sprite::create(disabled);
    // An empty name means no such image, but a name that fails to load fails the whole item. The
    // test comes before any child is added.
    if (!n || (!selected.empty() && !s) || (!disabled.empty() && !d)) return false;
    return initWithSprites(n, s, d, std::move(cb));
}

bool MenuItemImage::initWithSprites(Sprite* normal, Sprite* selected, Sprite* disabled, MenuCallback cb) {
    if (!normal) return false;
    setCallback(std::move(cb));
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// slot refers to one of the three members. The early return matters: removing and re-adding the
// same sprite could drop its last reference in between. removeChild nulls the slot on the way,
// then the new sprite takes it.
void MenuItemImage::replaceImage(Sprite*& slot, Sprite* s) {
    if (slot == s) return;
    if (slot) removeChild(slot, true);
    slot = s;
    if (s) {
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(Vec2(0, 0));
        addChild(s, 0);
    }
    updateImages();
}

// Null is ignored here. The content size set below also decides the touch area, through worldBox.
void MenuItemImage::setNormalImage(Sprite* s) {
    if (!s) return;
    replaceImage(normal_, s);
    setContentSize(s->getContentSize());
}

void MenuItemImage::setSelectedImage(Sprite* s) {
    replaceImage(selectedImg_, s);
}
void MenuItemImage::setDisabledImage(Sprite* s) {
    replaceImage(disabled_, s);
}

void MenuItemImage::selected() {
    // The base call comes first because updateImages reads the flag it sets.
    MenuItem::selected();
    updateImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemImage::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    updateImages();
}

void MenuItemImage::removeChild(Node* child, bool cleanup) {
    if (child && child->getParent() == this) {
        // Slots are cleared before the base call, which may drop the last reference to the sprite.
        for (Sprite** slot : {&normal_, &selectedImg_, &disabled_})
            if (*slot == child) *slot = nullptr;
    }
    MenuItem::removeChild(child, cleanup);
}

// A disabled image wins over a selected one, and a missing image falls through to the next case.
// For example, an item disabled while pressed, with no disabled image, goes on showing its
// selected image.
void MenuItemImage::updateImages() {
    Sprite* shown = normal_;
    if (!isEnabled() && disabled_)
        shown = disabled_;
    else if (isSelected() && selectedImg_)
        shown = selectedImg_;
    for (Sprite* s : {normal_, selectedImg_, disabled_})
        if (s) s->setVisible(s == shown);
}

std::string MenuItemImage::describeContent() const {
    return normal_ ? normal_->getImageName() : "";
}

// --- Menu ---

Menu::Menu() {
    // Priority and swallowing are set before touch is enabled, since registerWithTouchDispatcher
    // reads both.
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setPosition(Vec2(0, 0));
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Director::getInstance()->getWinSize());
}

Menu::~Menu() {
    if (selectedItem_) selectedItem_->release();
}

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    // Null entries are skipped; the others keep the z-order and tag they already have.
    for (MenuItem* it : items)
        if (it) m->addChild(it, it->getZOrder(), it->getTag());
    return autoreleased(m);
}

void Menu::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(),
                                                                       isSwallowsTouches());
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    Vec2 p = touch->getLocation();
    const auto& children = getChildren();
    // Only direct children count. A disabled item on top does not block the one beneath it, and an
    // item clipped away at this point by an ancestor is passed over.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->worldBox().containsPoint(p) && InsideAncestorClips(item, p)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    if (!enabled_ || selectedItem_ || !isRunning() || !isVisibleInTree()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    // The item may be removed from the menu mid-touch, and the later handlers still use the
    // pointer.
    item->retain();
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!selectedItem_) return;
    bool inside = selectedItem_->worldBox().containsPoint(touch->getLocation());
    if (inside && !selectedItem_->isSelected())
        selectedItem_->selected();
    else if (!inside && selectedItem_->isSelected())
        selectedItem_->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
    MenuItem* item = selectedItem_;
    if (!item) return;
    // Cleared before the callback runs, so that an onExit caused by the callback finds nothing to
    // release a second time.
    selectedItem_ = nullptr;
    RefPtr<Menu> keepMenu(this);
    RefPtr<MenuItem> keepItem(item);
    item->release();  // the tracking reference; keepItem holds it now
    item->unselected();
    // Enabled state, position and clipping are tested again because each may have changed since
    // the touch began.
    if (enabled_ && item->isEnabled() && item->worldBox().containsPoint(touch->getLocation()) &&
        InsideAncestorClips(item, touch->getLocation()))
        item->activate();
}

void Menu::onTouchCancelled(Touch*) {
    MenuItem* item = selectedItem_;
    if (!item) return;
    selectedItem_ = nullptr;
    item->unselected();
    item->release();
}

// A menu that leaves mid-touch drops the press without firing, so it can accept a new touch when
// it enters again.
void Menu::onExit() {
    if (selectedItem_) {
        selectedItem_->unselected();
        selectedItem_->release();
        selectedItem_ = nullptr;
    }
    Layer::onExit();
}

}  // namespace engine
