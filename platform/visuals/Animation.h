#pragma once
// Frame animations: ordered image names with one delay per frame, played on a
// sprite by the Animate action (once; n times through Repeat or loops;
// forever through RepeatForever).
//
// - A frame whose image is missing stays in the animation as a blank frame:
//   while it is due the sprite shows nothing (keeping its size) and reports
//   the frame's name; never a crash.
// - Frame k (0-based) is shown from k x delay to (k + 1) x delay; the last
//   frame stays shown when the action completes, unless the original frame is
//   restored.
// - Animate on a node that is not a sprite does nothing for its duration.

#include <map>
#include <string>
#include <vector>

#include "platform/scene/Action.h"
#include "platform/visuals/Sprite.h"

namespace engine {

class Animation : public RefObject {
  public:
    static Animation* create();
    static Animation* createWithFileNames(const std::vector<std::string>& files, float delayPerUnit,
                                          unsigned loops = 1);
    ~Animation() override;

    // Looks the image up through the sprite-frame cache (a blank frame when
    // it is missing).
    void addSpriteFrameWithFileName(const std::string& file);
    void addSpriteFrame(SpriteFrame* frame);
    void setDelayPerUnit(float d) { delay_ = d; }
    float getDelayPerUnit() const { return delay_; }
    // Plays per run of the Animate action (at least 1).
    void setLoops(unsigned n) { loops_ = n == 0 ? 1 : n; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }

    std::size_t frameCount() const { return frames_.size(); }
    // nullptr for a blank frame.
    SpriteFrame* frameAt(std::size_t i) const { return i < frames_.size() ? frames_[i].frame : nullptr; }
    std::string frameNameAt(std::size_t i) const { return i < frames_.size() ? frames_[i].name : ""; }
    // One loop.
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

  private:
    Animation() = default;
    struct Frame {
        SpriteFrame* frame;  // retained; nullptr when blank
        std::string name;
    };
    std::vector<Frame> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

class AnimationCache {
  public:
    static AnimationCache& instance();
    // Releases what it still holds (at program end).
    ~AnimationCache();
    void addAnimation(Animation* a, const std::string& name);
    Animation* animationByName(const std::string& name) const;
    void removeAnimationByName(const std::string& name);
    void purge();
    std::size_t count() const { return animations_.size(); }

  private:
    std::map<std::string, Animation*> animations_;
};

class Animate : public ActionInterval {
  public:
    // nullptr for a null animation.
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Animation* getAnimation() const { return animation_; }
    // -1 before the first update.
    int getCurrentFrameIndex() const { return current_; }
    std::string getCurrentFrameName() const;

  private:
    explicit Animate(Animation* a);
    Animation* animation_;
    Sprite* sprite_ = nullptr;
    SpriteFrame* original_ = nullptr;  // retained while running
    std::string originalName_;
    int current_ = -1;
};

}  // namespace engine
