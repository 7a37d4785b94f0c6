/*
 * Supplies the battle code with random draws, texts, particle bursts, placement and stroked
 * labels. Draws pass through one replaceable source and are held to their range, falling back to
 * Commons::GetRandom while no source is set. Stroked labels come from a pool that hands one out
 * again only if it is free and has the same text and style; a new one takes its font size from a
 * cache that lasts one frame. The source, pool and cache are static and unlocked, so calls belong
 * on one thread.
 */
#include "battle/GameFight.h"

#include <algorithm>
#include <vector>

#include "platform/core/Audio.h"
#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Particles.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/KnightData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/records/WizardData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/KnightManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/StageManager.h"
#include "state/rules/WizardManager.h"

namespace fight {

namespace {
RandomSource& Source() {
    static RandomSource source;
    return source;
}

int Draw(bool zeroBased, int n) {
    const int low = zeroBased ? 0 : 1;
    // An empty range returns its low end without using up a draw.
    if (n < 1) return low;
    if (!Source()) return Commons::GetRandom(zeroBased, n);
    const int high = zeroBased ? n - 1 : n;
    // A replaced source may return anything, so its result is clamped: a 9 for n = 6 becomes 5
    // when zero-based and 6 otherwise.
    return std::clamp(Source()(zeroBased, n), low, high);
}
}  // namespace

int WizardForm() {
    WizardData* d = WizardManager::CreateInstance()->pWizardData;
    // Form 1 stands in while there is no wizard data.
    return d ? d->nSelectMagic : 1;
}

void PlaySoundFull(const std::string& file) {
    gameshared::PlayEffectFull(file);
}

int R0(int n) {
    return Draw(true, n);
}
int R1(int n) {
    return Draw(false, n);
}
void SetRandomSource(RandomSource source) {
    // Setting an empty source brings back Commons::GetRandom.
    Source() = std::move(source);
}

std::string Text(const std::string& key, const std::string& fallback) {
    return Commons::GetStringFromKey(key, fallback);
}

engine::ParticleSystem* Burst(const std::string& plist, float life, float duration) {
    engine::ParticleSystem* p = engine::ParticleSystem::create(plist);
    // Callers must be ready for null when the effect cannot be created.
    if (!p) return nullptr;
    p->setAnchorPoint(engine::Vec2(0, 0));
    // Zero or a negative value keeps what the effect file sets, for life and duration alike.
    if (life > 0) p->setLife(life);
    if (duration > 0) p->setDuration(duration);
    p->setAutoRemoveOnFinish(true);
    return p;
}

void CentreOn(engine::Node* node, const engine::Vec2& p, float scale) {
    if (!node) return;
    const engine::Size& s = node->getContentSize();
    // The content size is unscaled, so the caller passes the scale in: x 100, width 40 and scale
    // 0.5 give 90. This fits a lower-left anchor, and the node's own scale is not changed.
    node->setPosition(p.x - scale * s.width / 2, p.y - scale * s.height / 2);
}

namespace {
// The look a pooled label was made with.
struct LabelStyle {
    std::string font;
    float size = 0;
    engine::Color3B stroke;
    float width = 0;
    bool operator==(const LabelStyle& o) const {
        return size == o.size && width == o.width && stroke.r == o.stroke.r && stroke.g == o.stroke.g &&
               stroke.b == o.stroke.b && font == o.font;
    }
};
// A label and its style; a free label is handed back only while it still
// shows the text asked for (a bar's label changes its text after it is made).
struct PooledLabel {
    LabelStyle style;
    // The pool's own reference, so a count of exactly one means nobody else holds the label.
    engine::RefPtr<engine::LabelTTF> label;
};
constexpr std::size_t kLabelPoolSize = 128;
// Kept for the whole run (never destroyed, so no label outlives the engine).
std::vector<PooledLabel>& LabelPool() {
    static auto* pool = new std::vector<PooledLabel>();
    return *pool;
}
}  // namespace

namespace {
// Commons::LabelFontSize asks the host for the font's adjustment: asked once
// a frame for each font and size (a hit on the whole field makes a label for
// every enemy in one frame).
float FontSizeThisFrame(const std::string& font, float size) {
    struct Asked {
        std::string font;
        float size, adjusted;
    };
    static std::vector<Asked> asked;
    static unsigned long frame = 0;
    const unsigned long now = engine::Director::getInstance()->frameCount();
    // A new frame empties the cache, so a changed adjustment is picked up one frame later at most.
    if (now != frame) {
        asked.clear();
        frame = now;
    }
    for (const Asked& a : asked)
        if (a.size == size && a.font == font) return a.adjusted;
    asked.push_back({font, size, Commons::LabelFontSize(font, size)});
    return asked.back().adjusted;
}
}  // namespace

engine::LabelTTF* StrokedLabel(const std::string& text, const std::string& font, float size,
                               const engine::Color3B& stroke, float width) {
    const LabelStyle style{font, size, stroke, width};
    std::vector<PooledLabel>& pool = LabelPool();
    for (PooledLabel& p : pool) {
        engine::LabelTTF* l = p.label.get();
        // A label without a parent may still be held by someone, so both the parent and the count
        // are checked.
        if (l->getParent() || l->getReferenceCount() > 1 || l->getString() != text || !(p.style == style))
            continue;
        // Undoes what the last user may have changed. Position and anchor point are not reset, so
        // the caller must set them.
        l->setVisible(true);
        l->setOpacity(255);
        l->setColor(engine::Color3B(255, 255, 255));
        l->setScale(1.0f);
        l->setRotation(0);
        l->setTag(engine::kInvalidTag);
        return l;
    }
    engine::LabelTTF* label = engine::LabelTTF::create("", font, FontSizeThisFrame(font, size));
    // The stroke is enabled before the text is set, so the text is never laid out without it.
    label->enableStroke(stroke, width);
    label->setString(text);
    if (pool.size() < kLabelPoolSize) {
        pool.push_back({style, label});
    } else {
        // Make room: drop the first free label.
        for (auto it = pool.begin(); it != pool.end(); ++it) {
            if (!it->label->getParent() && it->label->getReferenceCount() == 1) {
                pool.erase(it);
                // Both calls invalidate the iterator, so the loop has to end here. If no label is
                // free, the new one is returned without being pooled.
                pool.push_back({style, label});
                break;
            }
        }
    }
    return label;
}

// The reverse of CentreOn at scale 1: it expects a lower-left anchor, ignores the node's scale and
// needs a non-null node.
engine::Vec2 Centre(const engine::Node* node) {
    const engine::Vec2& p = node->getPosition();
    const engine::Size& s = node->getContentSize();
    return {p.x + s.width / 2, p.y + s.height / 2};
}

}  // namespace fight
