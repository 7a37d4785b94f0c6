#include "platform/scene/Action.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/scene/Node.h"

namespace engine {
namespace {

double Slack(double duration) {
    return 1e-6 * std::max(1.0, duration);
}

std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

template <class T>
T* Retained(T* a) {
    if (a) a->retain();
    return a;
}

// The target left the running scene or was paused from inside a callback:
// the rest waits until it runs again.
bool Held(const Node* n) {
    return !n->isRunning() || n->isPausedNode();
}

std::vector<FiniteTimeAction*> RetainAll(const std::vector<FiniteTimeAction*>& in) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : in)
        if (a) out.push_back(Retained(a));
    return out;
}

}  // namespace

// --- base classes ---

void Action::startWithTarget(Node* target) {
    target_ = target;
}
void Action::stop() {
    target_ = nullptr;
}
bool Action::isDone() const {
    return true;
}
void Action::step(float) {}
void Action::update(float) {}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    if (!target_) return;
    done_ = true;
    update(1);
}

ActionInterval::ActionInterval(float duration) {
    duration_ = std::max(0.0f, duration);
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

bool ActionInterval::isDone() const {
    return elapsed_ >= duration_ - Slack(duration_) && !hasPartsLeft();
}

void ActionInterval::step(float dt) {
    if (!target_) return;
    elapsed_ += std::max(0.0f, dt);
    const bool timeUp = elapsed_ >= duration_ - Slack(duration_);
    update(timeUp ? 1.0f : static_cast<float>(elapsed_ / duration_));
}

// --- Sequence ---

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Sequence(actions));
}

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions)
    : ActionInterval(0), actions_(RetainAll(actions)) {
    double t = 0;
    for (FiniteTimeAction* a : actions_) {
        starts_.push_back(t);
        t += a->getDuration();
        ends_.push_back(t);
    }
    duration_ = static_cast<float>(t);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    next_ = 0;
    nextStarted_ = false;
}

void Sequence::stop() {
    if (nextStarted_ && next_ < actions_.size()) actions_[next_]->stop();
    nextStarted_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const bool complete = t >= 1;
    const double time = static_cast<double>(t) * duration_;
    const double slack = Slack(duration_);
    while (target_ && next_ < actions_.size()) {
        FiniteTimeAction* a = actions_[next_];
        if (!complete && time < starts_[next_]) break;
        if (!nextStarted_) {
            nextStarted_ = true;
            a->startWithTarget(target_);
        }
        double length = ends_[next_] - starts_[next_];
        if (complete || time >= ends_[next_] - slack) {
            a->update(1);
            if (!target_) return;           // stopped from inside the part
            if (a->hasPartsLeft()) return;  // held inside the part
            a->stop();
            nextStarted_ = false;
            ++next_;
            if (Held(target_)) return;
            continue;
        }
        a->update(length > 0 ? static_cast<float>((time - starts_[next_]) / length) : 1.0f);
        break;
    }
}

// --- Spawn ---

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Spawn(actions));
}

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions)
    : ActionInterval(0), actions_(RetainAll(actions)) {
    float d = 0;
    for (FiniteTimeAction* a : actions_) d = std::max(d, a->getDuration());
    duration_ = d;
    finished_.assign(actions_.size(), false);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double time = static_cast<double>(t) * duration_;
    for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        double d = a->getDuration();
        bool done = t >= 1 || d <= 0 || time >= d - Slack(d);
        a->update(done ? 1.0f : static_cast<float>(time / d));
        if (!target_) return;
        if (done && !a->hasPartsLeft()) {
            finished_[i] = true;
            a->stop();
        }
        if (Held(target_)) return;
    }
}

bool Spawn::hasPartsLeft() const {
    for (bool f : finished_)
        if (!f) return true;
    return false;
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    return autoreleased(new Repeat(action, times));
}

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)),
      inner_(Retained(action)),
      times_(times) {}

Repeat::~Repeat() {
    inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    innerStarted_ = false;
}

void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const bool complete = t >= 1;
    const double cycles = static_cast<double>(t) * times_;  // in units of the inner duration
    while (target_ && total_ < times_) {
        if (!innerStarted_) {
            innerStarted_ = true;
            inner_->startWithTarget(target_);
        }
        double local = cycles - total_;
        if (complete || local >= 1 - 1e-6) {
            inner_->update(1);
            if (!target_) return;
            if (inner_->hasPartsLeft()) return;  // held inside the cycle
            inner_->stop();
            innerStarted_ = false;
            ++total_;
            if (Held(target_)) return;
            continue;
        }
        inner_->update(static_cast<float>(std::max(0.0, local)));
        break;
    }
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    return autoreleased(new RepeatForever(action));
}

RepeatForever::RepeatForever(ActionInterval* action) : inner_(Retained(action)) {}
RepeatForever::~RepeatForever() {
    inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    // A large step runs as many whole cycles as fit; a cycle of 0 s runs once
    // per step.
    while (target_ && inner_->isDone() && !Held(target_)) {
        double over = inner_->getElapsedPrecise() - inner_->getDuration();
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0 || over <= Slack(inner_->getDuration())) break;
        inner_->step(static_cast<float>(over));
    }
}

// --- Speed ---

Speed* Speed::create(Action* action, float speed) {
    if (!action) return nullptr;
    return autoreleased(new Speed(action, speed));
}

Speed::Speed(Action* action, float speed) : inner_(Retained(action)), speed_(std::max(0.0f, speed)) {}
Speed::~Speed() {
    inner_->release();
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

void Speed::step(float dt) {
    if (!target_) return;
    inner_->step(dt * std::max(0.0f, speed_));
}

bool Speed::isDone() const {
    return inner_->isDone();
}

DelayTime* DelayTime::create(float d) {
    return autoreleased(new DelayTime(d));
}

// --- motion ---

MoveTo* MoveTo::create(float d, const Vec2& to) {
    return autoreleased(new MoveTo(d, to));
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    return autoreleased(new MoveBy(d, delta));
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    delta_ = by_;
    end_ = start_ + by_;
}

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    return autoreleased(new JumpBy(d, delta, height, std::max(0, jumps)));
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Each jump is a parabola of the given height (negative: downward).
    double frac = std::fmod(static_cast<double>(t) * jumps_, 1.0);
    if (t >= 1) frac = 0;
    double y = height_ * 4.0 * frac * (1.0 - frac) + delta_.y * t;
    target_->setPosition(Vec2(start_.x + delta_.x * t, start_.y + static_cast<float>(y)));
}

JumpTo* JumpTo::create(float d, const Vec2& to, float height, int jumps) {
    return autoreleased(new JumpTo(d, to, height, std::max(0, jumps)));
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = to_ - start_;
}

namespace {
float Bezier(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
    return autoreleased(new BezierBy(d, c));
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    const BezierConfig& c = config_;
    float x = Bezier(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t);
    float y = Bezier(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t);
    target_->setPosition(start_ + Vec2(x, y));
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
    return autoreleased(new BezierTo(d, c));
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    config_.controlPoint_1 = to_.controlPoint_1 - start_;
    config_.controlPoint_2 = to_.controlPoint_2 - start_;
    config_.endPosition = to_.endPosition - start_;
}

// --- look ---

FadeTo* FadeTo::create(float d, std::uint8_t opacity) {
    return autoreleased(new FadeTo(d, opacity));
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(ToByte(from_ + (static_cast<double>(to_) - from_) * t));
}

FadeIn* FadeIn::create(float d) {
    return autoreleased(new FadeIn(d));
}

void FadeIn::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    from_ = 0;
}

FadeOut* FadeOut::create(float d) {
    return autoreleased(new FadeOut(d));
}

TintTo* TintTo::create(float d, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return autoreleased(new TintTo(d, Color3B(r, g, b)));
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(ToByte(Lerp(from_.r, to_.r, t)), ToByte(Lerp(from_.g, to_.g, t)),
                              ToByte(Lerp(from_.b, to_.b, t))));
}

TintBy* TintBy::create(float d, short dr, short dg, short db) {
    return autoreleased(new TintBy(d, dr, dg, db));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B& c = target->getColor();
    fromR_ = c.r;
    fromG_ = c.g;
    fromB_ = c.b;
}

void TintBy::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(ToByte(fromR_ + dr_ * static_cast<double>(t)),
                              ToByte(fromG_ + dg_ * static_cast<double>(t)),
                              ToByte(fromB_ + db_ * static_cast<double>(t))));
}

ScaleTo* ScaleTo::create(float d, float s) {
    return autoreleased(new ScaleTo(d, s, s));
}
ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    return autoreleased(new ScaleTo(d, sx, sy));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float d, float s) {
    return autoreleased(new ScaleBy(d, s, s));
}
ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    return autoreleased(new ScaleBy(d, sx, sy));
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    deltaX_ = startX_ * byX_ - startX_;
    deltaY_ = startY_ * byY_ - startY_;
}

RotateTo* RotateTo::create(float d, float deg) {
    return autoreleased(new RotateTo(d, deg));
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The short way round.
    from_ = std::fmod(target->getRotation(), 360.0f);
    delta_ = std::fmod(to_ - from_, 360.0f);
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(from_ + delta_ * t);
}

RotateBy* RotateBy::create(float d, float deg) {
    return autoreleased(new RotateBy(d, deg));
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(from_ + by_ * t);
}

// --- instants ---

Place* Place::create(const Vec2& p) {
    return autoreleased(new Place(p));
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

FlipX* FlipX::create(bool flip) {
    return autoreleased(new FlipX(flip));
}
void FlipX::update(float) {
    if (target_) target_->setFlipX(flip_);
}

FlipY* FlipY::create(bool flip) {
    return autoreleased(new FlipY(flip));
}
void FlipY::update(float) {
    if (target_) target_->setFlipY(flip_);
}

RemoveSelf* RemoveSelf::create() {
    return autoreleased(new RemoveSelf());
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(true);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    return autoreleased(new CallFunc(std::move(fn)));
}
void CallFunc::update(float) {
    if (target_ && fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    return autoreleased(new CallFuncN(std::move(fn)));
}
void CallFuncN::update(float) {
    if (target_ && fn_) fn_(target_);
}

// --- easing ---

ActionEase::ActionEase(ActionInterval* inner, float rate)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(Retained(inner)), rate_(rate) {}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (target_ && inner_) inner_->update(t >= 1 ? 1.0f : ease(std::max(0.0f, t)));
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate) {
    return inner ? autoreleased(new EaseIn(inner, rate)) : nullptr;
}
float EaseIn::ease(float t) const {
    return std::pow(t, rate_);
}

EaseOut* EaseOut::create(ActionInterval* inner, float rate) {
    return inner ? autoreleased(new EaseOut(inner, rate)) : nullptr;
}
float EaseOut::ease(float t) const {
    return rate_ > 0 ? std::pow(t, 1.0f / rate_) : t;
}

EaseInOut* EaseInOut::create(ActionInterval* inner, float rate) {
    return inner ? autoreleased(new EaseInOut(inner, rate)) : nullptr;
}
float EaseInOut::ease(float t) const {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate_);
    return 1.0f - 0.5f * std::pow(2 - t, rate_);
}

// --- ActionManager ---

struct ActionManager::Impl {
    struct Slot {
        Action* action;
        std::uint64_t addedIn;  // update serial it was added in (0: outside)
    };
    struct Entry {
        Node* target;
        std::vector<Slot> actions;
        bool paused;
    };
    std::vector<Entry*> entries;  // order of first action
    std::unordered_map<const Node*, Entry*> index;
    bool updating = false;
    std::uint64_t serial = 0;

    Entry* find(const Node* n) const {
        auto it = index.find(n);
        return it == index.end() ? nullptr : it->second;
    }

    void removeSlot(Entry* e, std::size_t i) {
        Action* a = e->actions[i].action;
        if (!a) return;
        e->actions[i].action = nullptr;
        a->stop();
        a->release();
    }

    // Drops empty slots and entries; releases targets last.
    void collect() {
        std::vector<Node*> released;
        std::vector<Entry*> kept;
        kept.reserve(entries.size());
        for (Entry* e : entries) {
            auto& v = e->actions;
            v.erase(std::remove_if(v.begin(), v.end(), [](const Slot& s) { return s.action == nullptr; }),
                    v.end());
            if (v.empty()) {
                index.erase(e->target);
                released.push_back(e->target);
                delete e;
            } else {
                kept.push_back(e);
            }
        }
        entries.swap(kept);
        for (Node* n : released) n->release();
    }
};

ActionManager::ActionManager() : impl_(new Impl) {}

ActionManager::~ActionManager() {
    removeAllActions();
    impl_->collect();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Impl& m = *impl_;
    Impl::Entry* e = m.find(target);
    if (!e) {
        target->retain();
        e = new Impl::Entry{target, {}, paused};
        m.entries.push_back(e);
        m.index[target] = e;
    }
    for (const auto& s : e->actions) {
        if (s.action == action) {
            Log("runAction: the action is already running on this node");
            return;
        }
    }
    action->retain();
    e->actions.push_back({action, m.updating ? m.serial : 0});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Impl& m = *impl_;
    auto removeFrom = [&](Impl::Entry* e) {
        for (std::size_t i = 0; i < e->actions.size(); ++i) {
            if (e->actions[i].action == action) {
                m.removeSlot(e, i);
                return true;
            }
        }
        return false;
    };
    if (Impl::Entry* e = action->getTarget() ? m.find(action->getTarget()) : nullptr)
        if (removeFrom(e)) return;
    for (Impl::Entry* e : m.entries)
        if (removeFrom(e)) return;
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl::Entry* e = impl_->find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        Action* a = e->actions[i].action;
        if (a && a->getTag() == tag) {
            impl_->removeSlot(e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl::Entry* e = impl_->find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) impl_->removeSlot(e, i);
}

void ActionManager::removeAllActions() {
    Impl& m = *impl_;
    for (std::size_t k = 0; k < m.entries.size(); ++k) {
        Impl::Entry* e = m.entries[k];
        for (std::size_t i = 0; i < e->actions.size(); ++i) m.removeSlot(e, i);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Impl::Entry* e = impl_->find(target);
    if (!e) return nullptr;
    for (const auto& s : e->actions)
        if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Impl::Entry* e = impl_->find(target);
    if (!e) return 0;
    unsigned n = 0;
    for (const auto& s : e->actions)
        if (s.action) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Impl::Entry* e = impl_->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Impl::Entry* e = impl_->find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Impl::Entry* e = impl_->find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    Impl& m = *impl_;
    if (m.updating) return;
    m.updating = true;
    const std::uint64_t serial = ++m.serial;
    const std::size_t count = m.entries.size();
    for (std::size_t k = 0; k < count; ++k) {
        Impl::Entry* e = m.entries[k];
        if (e->paused) continue;
        RefPtr<Node> keepTarget(e->target);
        for (std::size_t i = 0; i < e->actions.size() && !e->paused; ++i) {
            Action* a = e->actions[i].action;
            if (!a || e->actions[i].addedIn == serial) continue;
            RefPtr<Action> keep(a);
            a->step(dt);
            if (e->actions[i].action == a && a->isDone()) m.removeSlot(e, i);
        }
    }
    m.updating = false;
    m.collect();
}

void ActionManager::dropIdleTargets() {
    if (!impl_->updating) impl_->collect();
}

}  // namespace engine
