#pragma once
// The director: owns the running scene, the scheduler, the action manager and
// the touch dispatcher, and advances the game one frame per step(dt).
//
// - replaceScene takes effect after the current step's callbacks have
//   returned (called between steps, e.g. from a tap: at the start of the
//   next step, before its timers): the new
//   scene enters (its onEnter runs), then the old scene exits, is cleaned up
//   and released; none of the old scene's timers or actions fire again. The
//   last replaceScene of a step wins. runWithScene enters at once.
// - pause() stops timers and actions everywhere; touches and the back key
//   still arrive. stopAnimation()/startAnimation() stop and start the frame
//   loop (step() then does nothing), separately from pause.
// - One step: a switch asked for between steps, timers and actions (the
//   action manager first, then per-frame updates, then timers; skipped while
//   paused), the switch asked for during the step, then the autorelease pool
//   is drained.

#include <functional>
#include <memory>

#include "platform/scene/Geometry.h"

namespace engine {

class ActionManager;
class Scene;
class Scheduler;
class TouchDispatcher;

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll };

class Director {
  public:
    static Director* getInstance();

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const;
    // The scene that replaceScene will switch to at the end of this step.
    Scene* getNextScene() const;

    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }

    void setContentScaleFactor(float s);
    float getContentScaleFactor() const { return contentScale_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Window (frame) size in pixels; defaults to design size x content scale.
    void setFrameSize(float w, float h);
    Size getFrameSize() const;
    // Design size in points.
    Size getWinSize() const { return design_; }
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // Window pixels (origin top left) to design points (origin bottom left),
    // by the resolution policy.
    Vec2 convertFrameToDesign(float px, float py) const;

    // One frame: timers (scheduler) and actions, the pending scene switch,
    // then the autorelease pool is drained. Does nothing while stopped.
    void step(float dt);
    // Frames stepped so far.
    unsigned long frameCount() const { return frames_; }

    // Sends the back key to the running scene's layers that asked for it
    // (running, keypad enabled), in tree order; also while paused.
    void dispatchBackKey();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actions_.get(); }
    TouchDispatcher* getTouchDispatcher() const { return touch_.get(); }

    // Ends the running scene and clears every timer, action and delegate;
    // settings return to their defaults and the autorelease pool is drained
    // (tests call this between cases).
    void reset();

  private:
    Director();
    ~Director();
    void applyPendingScene();
    void registerActionManager();

    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    bool paused_ = false;
    bool animating_ = true;
    bool inStep_ = false;
    double interval_ = 1.0 / 60.0;
    float contentScale_ = 1.0f;
    Size design_{394, 700};
    Size frame_{0, 0};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    unsigned long frames_ = 0;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<TouchDispatcher> touch_;
};

}  // namespace engine
