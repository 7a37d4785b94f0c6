#pragma once
// An image button for the rows of a scrolling list. It registers for touches
// itself (priority 0, not swallowing, so the scroll view still drags the
// list), claims a touch that begins inside its image while enabled, cancels
// the press for good once the touch moves more than 10 points from where it
// began, and calls its callback on release with itself as sender.

#include "platform/scene/Touch.h"
#include "platform/visuals/Menu.h"

class ScrollButtonLayer : public engine::MenuItemImage, public engine::TargetedTouchDelegate {
  public:
    // Distance beyond which a press is cancelled.
    static constexpr float kCancelDistance = 10.0f;

    // A new autoreleased button from three image nodes (selected and disabled
    // may be null); nullptr when the set-up fails.
    static ScrollButtonLayer* buttonWithFile(engine::Sprite* normal, engine::Sprite* selected,
                                             engine::Sprite* disabled, engine::RefObject* target,
                                             engine::MenuCallback selector);
    template <class T>
    static ScrollButtonLayer* buttonWithFile(engine::Sprite* normal, engine::Sprite* selected,
                                             engine::Sprite* disabled, T* target,
                                             void (T::*fn)(engine::RefObject*)) {
        return buttonWithFile(normal, selected, disabled, target, engine::MenuSelector(target, fn));
    }
    ~ScrollButtonLayer() override;

    // The second stage of buttonWithFile.
    bool initWithFile(engine::Sprite* normal, engine::Sprite* selected, engine::Sprite* disabled,
                      engine::RefObject* target, engine::MenuCallback selector);

    // Registers with the touch dispatcher before the node's own enter step.
    virtual void EnterLayer();
    // Unregisters, then the node's own exit step.
    virtual void ExitLayer();
    void onEnter() override { EnterLayer(); }
    void onExit() override { ExitLayer(); }

    virtual bool OnTouchBegan(engine::Touch* touch);
    virtual void OnTouchMoved(engine::Touch* touch);
    virtual void OnTouchEnded(engine::Touch* touch);
    bool onTouchBegan(engine::Touch* t) override { return OnTouchBegan(t); }
    void onTouchMoved(engine::Touch* t) override { OnTouchMoved(t); }
    void onTouchEnded(engine::Touch* t) override { OnTouchEnded(t); }
    // A cancelled touch does nothing (the selected image stays).

    // (0, 0, normal image width, normal image height).
    engine::Rect rect() const;
    // Whether the touch lies inside rect() in the button's node space.
    bool containsTouchLocation(engine::Touch* touch) const;
    void SetTouchEnable(bool enable) { bTouchEnable = enable; }

    engine::RefObject* pTarget = nullptr;  // not owned
    engine::MenuCallback pfnSelector;      // called with the button as sender
    bool bPressed = false;                 // a press is pending
    bool bTouchEnable = true;
    engine::Vec2 ptTouchStart;  // where the pending press began (world)

    const char* kindName() const override { return "ScrollButtonLayer"; }

  protected:
    ScrollButtonLayer() = default;
};
