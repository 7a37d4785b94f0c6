#pragma once
// Scene, Layer and colour layer.
//
// A Layer with touch enabled registers itself with the director's touch
// dispatcher on enter and unregisters on exit: as a targeted delegate in
// one-by-one mode (priority, swallowing) or as a standard delegate in
// all-at-once mode. A Layer with the keypad enabled gets keyBackClicked()
// when the back key is pressed while its scene runs.
//
// Scene and Layer are placed by their lower left corner (they ignore the
// anchor for positioning) and take the design size as content size.
// Changing the touch mode, priority or swallowing of a registered layer
// registers it again (it then counts as registered last among its priority).
// Defaults: all-at-once mode, priority 0, swallowing.

#include "platform/scene/Node.h"
#include "platform/scene/Touch.h"

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    const char* kindName() const override { return "Scene"; }

  protected:
    Scene();
};

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node, public TargetedTouchDelegate, public StandardTouchDelegate {
  public:
    static Layer* create();
    ~Layer() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallows_; }
    // Registers with the dispatcher according to the settings above; layers
    // may override it to register differently.
    virtual void registerWithTouchDispatcher();
    // Takes the layer out of the dispatcher (both kinds) until it registers
    // again (setTouchEnabled, or the next enter while touch is enabled).
    void unregisterWithTouchDispatcher() { unregister(); }

    // The layer's own set-up hook for game layers; the engine part cannot
    // fail and answers true.
    virtual bool init() { return true; }

    void setKeypadEnabled(bool enabled) { keypadEnabled_ = enabled; }
    bool isKeypadEnabled() const { return keypadEnabled_; }
    virtual void keyBackClicked() {}

    bool onTouchBegan(Touch*) override { return false; }

    void onEnter() override;
    void onExit() override;
    const char* kindName() const override { return "Layer"; }

  protected:
    Layer();

  private:
    void unregister();
    void reregister();
    bool touchEnabled_ = false;
    bool registered_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
    bool swallows_ = true;
    bool keypadEnabled_ = false;
};

// A layer filled with its colour and opacity (Node::getColor/getOpacity).
// Never takes touches unless enabled like any layer.
class LayerColor : public Layer {
  public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    const char* kindName() const override { return "LayerColor"; }
    void draw(RenderContext& ctx, const AffineTransform& nodeToWorld) override;

  protected:
    LayerColor(const Color4B& color, float width, float height);
};

}  // namespace engine
