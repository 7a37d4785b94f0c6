/*
 * Combines child actions in time: one after another, side by side, a set number of times, or
 * without end. A parent retains its children and releases them in its destructor. Progress t, from
 * 0 to 1, comes into update and is turned into each child's own fraction, so one large step can
 * finish several children in a single call. Child updates can run callbacks that stop the parent
 * or pause the node, so target_, hasPartsLeft and Held are checked again after them. Progress
 * fields are reset in startWithTarget, which has to run before the first update.
 */
#include "platform/scene/Action.h"
#include "platform/scene/ActionSupport.h"

namespace engine {
using namespace action_detail;

// --- Sequence ---

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Sequence(actions));
}

// Lays the parts end to end on one time line, skipping null entries. Durations of 1 and 2 give the
// spans 0..1 and 1..3 and a total of 3. The sums are kept in double so that rounding does not
// build up over many parts.
Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions) : ActionInterval(0) {
    double t = 0;
    parts_.reserve(actions.size());
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        const double start = t;
        t += a->getDuration();
        parts_.push_back({Retained(a), start, t});
    }
    duration_ = static_cast<float>(t);
}

Sequence::~Sequence() {
    for (const Part& p : parts_) p.action->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    next_ = 0;
    nextStarted_ = false;
}

// Only the part in progress needs stopping, since advance has already stopped the ones before it
// and those after it have not started.
void Sequence::stop() {
    if (nextStarted_ && next_ < parts_.size()) parts_[next_].action->stop();
    nextStarted_ = false;
    ActionInterval::stop();
}

// As ActionInterval::step, with the update called directly.
void Sequence::step(float dt) {
    if (!target_) return;
    elapsed_ += std::max(0.0f, dt);
    // With a duration of 0 this is true at once, so the division below is not reached with a zero
    // divisor.
    const bool timeUp = elapsed_ >= duration_ - Slack(duration_);
    Sequence::update(timeUp ? 1.0f : static_cast<float>(elapsed_ / duration_));
}

void Sequence::update(float t) {
    // Most steps fall inside the part that runs: its own time, and done.
    if (t < 1 && nextStarted_ && target_ && next_ < parts_.size()) {
        const Part& part = parts_[next_];
        const double time = static_cast<double>(t) * duration_;
        // The same slack as in advance, so both agree on where a part ends. A part of zero length
        // fails this test and goes to advance, which keeps the division below valid.
        if (time >= part.start && time < part.end - Slack(duration_)) {
            part.action->update(static_cast<float>((time - part.start) / (part.end - part.start)));
            return;
        }
    }
    advance(t);
}

// Finishes every part whose end has been reached, then gives the current part its fraction. With
// parts of 1 and 2 seconds and t = 0.5, time is 1.5: the first part gets update(1) and stop, the
// second is started and gets 0.5 / 2 = 0.25.
void Sequence::advance(float t) {
    const bool complete = t >= 1;
    const double time = static_cast<double>(t) * duration_;
    const double slack = Slack(duration_);
    while (target_ && next_ < parts_.size()) {
        const Part& part = parts_[next_];
        FiniteTimeAction* a = part.action;
        // Slack lets a part finish a little before its nominal end. The next one then waits for
        // its start time, or its fraction would be negative.
        if (!complete && time < part.start) break;
        if (!nextStarted_) {
            // Set before the call, so that a stop() made from inside startWithTarget also reaches
            // this part.
            nextStarted_ = true;
            a->startWithTarget(target_);
        }
        double length = part.end - part.start;
        if (complete || time >= part.end - slack) {
            a->update(1);
            if (!target_) return;           // stopped from inside the part
            if (a->hasPartsLeft()) return;  // held inside the part
            a->stop();
            nextStarted_ = false;
            ++next_;
            // The index has already moved on, so the next update begins with the following part
            // and does not repeat this one.
            if (Held(target_)) return;
            continue;
        }
        a->update(length > 0 ? static_cast<float>((time - part.start) / length) : 1.0f);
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

// Lasts as long as the longest child; with no children the duration is 0.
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

// Children marked finished were stopped in update, so they are passed over here and get one stop
// per run.
void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

// Each child runs on its own duration. With children of 1 and 2 seconds and t = 0.75, time is 1.5:
// the first is done and gets 1, the second gets 0.75.
void Spawn::update(float t) {
    const double time = static_cast<double>(t) * duration_;
    for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        double d = a->getDuration();
        bool done = t >= 1 || d <= 0 || time >= d - Slack(d);
        a->update(done ? 1.0f : static_cast<float>(time / d));
        if (!target_) return;
        // A child that still has parts held back stays unfinished, so a later update calls it
        // again with 1 until it is through.
        if (done && !a->hasPartsLeft()) {
            finished_[i] = true;
            a->stop();
        }
        if (Held(target_)) return;
    }
}

// Lets an enclosing Sequence, Spawn or Repeat see after update(1) that some child has not
// finished. An empty Spawn reports false.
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

// Reads the duration from action, so it must not be null; create filters that out. With times 0
// the duration is 0 and update runs no cycle.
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

// Completes as many whole cycles as t covers, then places the inner action within the current one.
// With 3 times and t = 0.5, cycles is 1.5: the first cycle is finished and the second gets 0.5.
void Repeat::update(float t) {
    const bool complete = t >= 1;
    const double cycles = static_cast<double>(t) * times_;  // in units of the inner duration
    while (target_ && total_ < times_) {
        if (!innerStarted_) {
            innerStarted_ = true;
            inner_->startWithTarget(target_);
        }
        double local = cycles - total_;
        // The tolerance is a fraction of one cycle, not seconds.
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
        // A cycle closed within the tolerance leaves local slightly below 0 for the next one,
        // hence the clamp.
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
        // Time left over from the finished cycle, read before the restart begins a new one. With a
        // 1 second cycle and a step of 2.5, over is 1.5, then 0.5, and the loop ends halfway
        // through the third cycle.
        double over = inner_->getElapsedPrecise() - inner_->getDuration();
        inner_->startWithTarget(target_);
        // The inner action has been restarted by now, so leaving here has it ready for the next
        // step. Without this exit a cycle of zero length would loop forever.
        if (inner_->getDuration() <= 0 || over <= Slack(inner_->getDuration())) break;
        inner_->step(static_cast<float>(over));
    }
}

}  // namespace engine
