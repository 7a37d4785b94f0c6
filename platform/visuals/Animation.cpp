/*
 * Plays ordered image frames on a sprite. Animation holds the frames and their timing, the cache
 * keeps animations by name, and Animate maps the progress passed to update to a frame index and
 * shows that frame. Raw pointers kept here are retained when stored and released when dropped.
 * startWithTarget has to come before update, which does nothing until a sprite is set.
 */
#include "platform/visuals/Animation.h"

#include <cmath>

namespace engine {

Animation* Animation::create() {
    return autoreleased(new Animation());
}

Animation* Animation::createWithFileNames(const std::vector<std::string>& files, float delayPerUnit,
                                          unsigned loops) {
    Animation* a = create();
    for (const auto& f : files) a->addSpriteFrameWithFileName(f);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

Animation::~Animation() {
    for (auto& f : frames_)
        if (f.frame) f.frame->release();
}

void Animation::addSpriteFrameWithFileName(const std::string& file) {
    SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(file);
    if (f) f->retain();
    frames_.push_back({f, file});
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();
    frames_.push_back({frame, frame->getName()});
}

// --- cache ---

AnimationCache::~AnimationCache() {
    purge();
}

AnimationCache& AnimationCache::instance() {
    static AnimationCache cache;
    return cache;
}

void AnimationCache::addAnimation(Animation* a, const std::string& name) {
    if (!a) return;
    // Retained before the old entry is released, so adding an animation again under its own name
    // can't destroy it in between.
    a->retain();
    auto it = animations_.find(name);
    if (it != animations_.end()) {
        it->second->release();
        it->second = a;
    } else {
        animations_[name] = a;
    }
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    Animation* a = it->second;
    // Erased first, so the map doesn't hold a pointer to an animation that release may destroy.
    animations_.erase(it);
    a->release();
}

void AnimationCache::purge() {
    auto all = std::move(animations_);
    animations_.clear();
    for (auto& [n, a] : all) a->release();
}

// --- Animate ---

Animate::Animate(Animation* a)
    : ActionInterval(a->getDuration() * static_cast<float>(a->getLoops())), animation_(a) {
    animation_->retain();
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    return autoreleased(new Animate(animation));
}

Animate::~Animate() {
    if (original_) original_->release();
    animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    // A start without a stop in between still holds the earlier frame, so that one is let go
    // first.
    if (original_) original_->release();
    original_ = sprite_ ? sprite_->displayFrame() : nullptr;
    if (original_) original_->retain();
    originalName_ = sprite_ ? sprite_->getImageName() : "";
    // -1 matches no index, so the first update shows a frame even when that is frame 0.
    current_ = -1;
}

void Animate::stop() {
    // The original is put back while sprite_ and the retained frame are still held; both are
    // dropped below.
    if (sprite_ && animation_->getRestoreOriginalFrame()) {
        if (original_)
            sprite_->setDisplayFrame(original_);
        else
            sprite_->setBlankFrame(originalName_);
    }
    if (original_) {
        original_->release();
        original_ = nullptr;
    }
    sprite_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    std::size_t n = animation_->frameCount();
    if (!sprite_ || n == 0) return;
    unsigned loops = animation_->getLoops();
    // Position in frames over all loops; a tiny bias keeps exact frame
    // boundaries from rounding down.
    double units = static_cast<double>(t) * static_cast<double>(n) * loops + 1e-4;
    // With 4 frames and 2 loops, t = 0.5 gives 4.0001 units, so index 4, and the remainder by 4 is
    // frame 0 of the second loop.
    long idx = static_cast<long>(std::floor(units));
    // At the end the remainder would wrap to frame 0, so the last frame is chosen outright.
    if (t >= 1.0f)
        idx = static_cast<long>(n) - 1;
    else
        idx %= static_cast<long>(n);
    if (idx < 0) idx = 0;
    if (idx == current_) return;
    current_ = static_cast<int>(idx);
    SpriteFrame* f = animation_->frameAt(static_cast<std::size_t>(idx));
    if (f)
        sprite_->setDisplayFrame(f);
    else
        sprite_->setBlankFrame(animation_->frameNameAt(static_cast<std::size_t>(idx)));
}

std::string Animate::getCurrentFrameName() const {
    return current_ < 0 ? "" : animation_->frameNameAt(static_cast<std::size_t>(current_));
}

}  // namespace engine
