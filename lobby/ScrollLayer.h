#pragma once
// The scroll widgets of the button panels: ScrollLayer holds one scroll view
// over a panel and takes every touch that reaches it (priority 1,
// swallowing); ScrollButtonLayer (ScrollButtonLayer.h) is the row button that
// fires on release unless the list was dragged.
//
// A panel puts a ScrollButtonLayer into each row (tag = the row's argument,
// anchor (0, 0)) and shows the list with
//   ScrollLayer* list = ScrollLayer::create();
//   list->CreateScroll({0, 115}, {382, 422}, rows, rows->getContentSize(),
//                      engine::ScrollDirection::Vertical, {0, 422 - rows height});

#include "lobby/ScrollButtonLayer.h"
#include "platform/scene/Layer.h"
#include "platform/visuals/ScrollView.h"

class ScrollLayer : public engine::Layer, public engine::ScrollViewDelegate {
  public:
    // A new layer, not yet set up (CreateScroll does that).
    static ScrollLayer* create();
    ~ScrollLayer() override;

    // Registers the layer for touches after the layer's own enter step.
    virtual void EnterLayer();
    // Removes its children, its touch registration and the unused caches,
    // then the layer's own exit step.
    virtual void ExitLayer();
    void onEnter() override { EnterLayer(); }
    void onExit() override { ExitLayer(); }

    // Claims every touch (so nothing behind the panel reacts); the others do
    // nothing.
    virtual bool OnTouchBegan(engine::Touch* touch);
    virtual void OnTouchMoved(engine::Touch* touch);
    virtual void OnTouchEnded(engine::Touch* touch);
    virtual void OnTouchCancelled(engine::Touch* touch);
    bool onTouchBegan(engine::Touch* t) override { return OnTouchBegan(t); }
    void onTouchMoved(engine::Touch* t) override { OnTouchMoved(t); }
    void onTouchEnded(engine::Touch* t) override { OnTouchEnded(t); }
    void onTouchCancelled(engine::Touch* t) override { OnTouchCancelled(t); }

    // Builds the scroll view of viewSize at position around content, in the
    // direction, with the content offset. The content size is always the
    // content node's own size (contentSize is not used). False when the
    // layer set-up fails.
    virtual bool CreateScroll(const engine::Vec2& position, const engine::Size& viewSize,
                              engine::Node* content, const engine::Size& contentSize,
                              engine::ScrollDirection direction, const engine::Vec2& offset);

    // Scroll view hooks: nothing.
    virtual void OnScroll(engine::ScrollView* view);
    virtual void OnZoom(engine::ScrollView* view);
    void scrollViewDidScroll(engine::ScrollView* v) override { OnScroll(v); }
    void scrollViewDidZoom(engine::ScrollView* v) override { OnZoom(v); }

    // The scroll view; the layer holds one reference besides the child link.
    engine::ScrollView* pScrollView = nullptr;

    const char* kindName() const override { return "ScrollLayer"; }

  protected:
    ScrollLayer() = default;
};
