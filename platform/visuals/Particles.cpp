/*
 * Simulates and draws particle emitters set up from a plist, by setters or by the two built-in
 * weather classes. emitOne gives a particle its start values and its change per second; update
 * emits, then ages and moves the particles and packs the survivors together; draw paints each as a
 * tinted, turned square around the content centre. Randomness comes from a generator inside each
 * system, so a seed fixes its sequence. Parsed plists sit in one map shared by all systems, and
 * loadPlist copies the values out of it.
 */
#include "platform/visuals/Particles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <pugixml.hpp>

#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/scene/Director.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// 32-bit FNV-1a. Zero is replaced by 1 because the xorshift in random11 can never leave a zero
// state.
std::uint32_t HashName(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h ? h : 1u;
}

// White dot with a soft edge, for systems without a texture.
const Image& DotImage() {
    static const Image dot = [] {
        const int n = 32;
        Image img(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Distances are taken from pixel centres and scaled so that the image edge is at
                // 1. Pixel (16, 16) has dx = dy = 0.03125, so r is about 0.044 and its alpha 246;
                // the corners have r above 1 and get alpha 0.
                float dx = (x + 0.5f - n / 2.0f) / (n / 2.0f), dy = (y + 0.5f - n / 2.0f) / (n / 2.0f);
                float r = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                std::uint8_t* p = img.pixel(x, y);
                p[0] = p[1] = p[2] = 255;
                // The power below 1 lifts the middle of the slope: a = 0.5 gives 146 instead of
                // 128.
                p[3] = static_cast<std::uint8_t>(std::lround(std::pow(a, 0.8f) * 255));
            }
        return img;
    }();
    return dot;
}

// Clamps first, since variances and per-second changes can push a channel outside 0 to 1. Rounds
// to nearest: 0.5 gives 128.
std::uint8_t ToByte(float f) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
}

struct PlistValues {
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
    // A key whose value was a string is not in numbers, so it yields the default too.
    double num(const std::string& k, double def = 0) const {
        auto it = numbers.find(k);
        return it == numbers.end() ? def : it->second;
    }
    bool has(const std::string& k) const { return numbers.count(k) > 0; }
};

// A plist dict is a flat run of key and value elements, so the last key is remembered until its
// value comes. A repeated key keeps its last value of each kind. A numeric maxParticles is what
// marks the file as a particle plist.
bool ParsePlist(const std::string& text, PlistValues& out) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return false;
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return false;
    std::string key;
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        std::string tag = n.name();
        if (tag == "key") {
            key = n.text().as_string();
            continue;
        }
        if (key.empty()) continue;
        if (tag == "real" || tag == "integer")
            out.numbers[key] = n.text().as_double();
        else if (tag == "true")
            out.numbers[key] = 1;
        else if (tag == "false")
            out.numbers[key] = 0;
        else if (tag == "string")
            out.texts[key] = n.text().as_string();
        // Cleared even after a value of a kind not stored, such as an array, so that a following
        // value without a key is not filed under the old one.
        key.clear();
    }
    return out.has("maxParticles");
}

// Plists parsed once and kept, by path; a file changed since (its size, time
// or inode) is read again.
struct ParsedPlist {
    std::uintmax_t size = 0;
    std::int64_t mtime = 0;
    std::uint64_t inode = 0;
    PlistValues values;
};
std::map<std::string, ParsedPlist>& ParsedPlists() {
    static std::map<std::string, ParsedPlist> parsed;
    return parsed;
}
std::size_t g_plistParses = 0;

// The values of the plist at path; nullptr (logged) when it cannot be read or
// is not a particle plist.
const PlistValues* Plist(const std::string& file) {
    // The full path is the map key, so different names that resolve to one file share an entry.
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        Log("particles: missing %s", file.c_str());
        return nullptr;
    }
    // Nanoseconds are included so that two writes within the same second still differ.
    const std::int64_t mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    auto& parsed = ParsedPlists();
    auto it = parsed.find(path);
    if (it != parsed.end() && it->second.size == static_cast<std::uintmax_t>(st.st_size) &&
        it->second.mtime == mtime && it->second.inode == static_cast<std::uint64_t>(st.st_ino))
        return &it->second.values;
    // The stale entry goes before the read, so a failed read or parse leaves nothing old behind.
    // The stamp was taken before reading: if the file changes in between, the next call sees a
    // mismatch and parses again.
    if (it != parsed.end()) parsed.erase(it);
    auto text = FileUtils::instance().readFile(path);
    if (!text) {
        Log("particles: missing %s", file.c_str());
        return nullptr;
    }
    ++g_plistParses;
    ParsedPlist p;
    if (!ParsePlist(*text, p.values)) {
        Log("particles: %s is not a particle plist", file.c_str());
        return nullptr;
    }
    p.size = static_cast<std::uintmax_t>(st.st_size);
    p.mtime = mtime;
    p.inode = static_cast<std::uint64_t>(st.st_ino);
    // The pointer stays valid while other files are added, as map nodes do not move, but dies when
    // this file's entry is replaced. Callers must not keep it.
    return &parsed.emplace(path, std::move(p)).first->second.values;
}

}  // namespace

std::size_t ParticleSystem::PlistParses() {
    return g_plistParses;
}

ParticleSystem::ParticleSystem(unsigned total) : total_(std::min(total, kMaxParticles)) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Reserves for at most 4096 particles up front; a larger system grows its storage as it emits.
    particles_.reserve(std::min(total, 4096u));
    updateContentSize();
}

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

ParticleSystem* ParticleSystem::createWithTotalParticles(unsigned total) {
    return autoreleased(new ParticleSystem(total));
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = new ParticleSystem(0);
    if (!p->loadPlist(plistFile)) {
        p->release();
        return nullptr;
    }
    return autoreleased(p);
}

// A file that cannot be used returns false before any member is changed. Keys missing from the
// plist mostly take the defaults given here, not the system's earlier values.
bool ParticleSystem::loadPlist(const std::string& file) {
    const PlistValues* parsed = Plist(file);
    if (!parsed) return false;
    const PlistValues& v = *parsed;
    file_ = file;
    setRandomSeed(HashName(file));
    // A value that is not finite takes the default; a finite one is kept
    // within the float range.
    auto f = [&](const char* k, double def = 0) {
        double d = v.num(k, def);
        if (!std::isfinite(d)) d = def;
        // The limit lies just under the largest float, so the cast cannot overflow.
        return static_cast<float>(std::clamp(d, -3.0e38, 3.0e38));
    };
    // Compared as a double before the cast, because converting an out-of-range double to unsigned
    // is undefined. Under the cap 150.7 gives 150; -5 and NaN both give 0.
    double count = v.num("maxParticles");
    setTotalParticles(count >= kMaxParticles ? kMaxParticles
                                             : (count > 0 ? static_cast<unsigned>(count) : 0u));
    duration_ = f("duration", -1);
    life_ = f("particleLifespan", 1);
    lifeVar_ = f("particleLifespanVariance");
    // Without this key the member keeps its value; a negative rate makes update derive one from
    // total and life.
    if (v.has("emissionRate")) emissionRate_ = f("emissionRate");
    angle_ = f("angle");
    angleVar_ = f("angleVariance");
    mode_ = v.num("emitterType") == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    speed_ = f("speed");
    speedVar_ = f("speedVariance");
    gravity_ = Vec2(f("gravityx"), f("gravityy"));
    radialAccel_ = f("radialAcceleration");
    radialAccelVar_ = f("radialAccelVariance");
    tangentialAccel_ = f("tangentialAcceleration");
    tangentialAccelVar_ = f("tangentialAccelVariance");
    // In radius mode a particle travels from maxRadius to minRadius, so the larger name is the
    // start.
    startRadius_ = f("maxRadius");
    startRadiusVar_ = f("maxRadiusVariance");
    endRadius_ = f("minRadius");
    endRadiusVar_ = f("minRadiusVariance");
    rotatePerSecond_ = f("rotatePerSecond");
    rotatePerSecondVar_ = f("rotatePerSecondVariance");
    posVar_ = Vec2(f("sourcePositionVariancex"), f("sourcePositionVariancey"));
    startSize_ = f("startParticleSize", 10);
    startSizeVar_ = f("startParticleSizeVariance");
    endSize_ = f("finishParticleSize", -1);
    endSizeVar_ = f("finishParticleSizeVariance");
    startSpin_ = f("rotationStart");
    startSpinVar_ = f("rotationStartVariance");
    endSpin_ = f("rotationEnd");
    endSpinVar_ = f("rotationEndVariance");
    startColor_ = Color4F(f("startColorRed", 1), f("startColorGreen", 1), f("startColorBlue", 1),
                          f("startColorAlpha", 1));
    startColorVar_ = Color4F(f("startColorVarianceRed"), f("startColorVarianceGreen"),
                             f("startColorVarianceBlue"), f("startColorVarianceAlpha"));
    endColor_ = Color4F(f("finishColorRed", 1), f("finishColorGreen", 1), f("finishColorBlue", 1),
                        f("finishColorAlpha", 0));
    endColorVar_ = Color4F(f("finishColorVarianceRed"), f("finishColorVarianceGreen"),
                           f("finishColorVarianceBlue"), f("finishColorVarianceAlpha"));
    // Only the destination factor is looked at: 1 selects additive blending, anything else normal
    // blending.
    additive_ = v.num("blendFuncDestination", 771) == 1;
    auto tex = v.texts.find("textureFileName");
    if (tex != v.texts.end() && !tex->second.empty())
        setTexture(TextureCache::instance().addImage(tex->second));
    // The size and position variance were assigned directly, past the setters that keep the
    // content size in step.
    updateContentSize();
    return true;
}

void ParticleSystem::setTotalParticles(unsigned n) {
    total_ = std::min(n, kMaxParticles);
    // New particles are appended and update keeps their order, so shrinking drops the youngest
    // ones.
    if (particles_.size() > n) particles_.resize(n);
}

void ParticleSystem::setPosVar(const Vec2& v) {
    posVar_ = v;
    updateContentSize();
}

void ParticleSystem::setStartSize(float s) {
    startSize_ = s;
    updateContentSize();
}

// Covers the area where gravity-mode particles start, plus one particle size. A variance of (160,
// 0) and a start size of 10 give 330 x 10.
void ParticleSystem::updateContentSize() {
    float s = std::max(0.0f, startSize_);
    setContentSize(Size(2 * std::fabs(posVar_.x) + s, 2 * std::fabs(posVar_.y) + s));
}

void ParticleSystem::setTexture(Texture2D* t) {
    // Retained before the old one is released, so setting the same texture again cannot free it.
    if (t) t->retain();
    if (texture_) texture_->release();
    texture_ = t;
}

// A 32-bit xorshift step. The top 24 bits fit a float exactly and map to -1 to 1 with both ends
// included: 0 gives -1, 16777215 gives 1.
float ParticleSystem::random11() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) / 16777215.0f * 2.0f - 1.0f;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// Ends emission only. Live particles stay and run out their time in update, whereas resetSystem
// removes them at once.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// All draws come from one sequence, so adding, removing or moving a random11 call changes how
// every seeded effect looks.
void ParticleSystem::emitOne() {
    Particle p;
    float life = std::max(0.0f, life_ + lifeVar_ * random11());
    p.timeToLive = life;
    // Turns a start-to-end difference into a change per second: alpha 1 to 0 over 2 seconds is
    // -0.5. A life of 0 avoids the division, and update removes such a particle in the same call
    // that emitted it.
    float inv = life > 0 ? 1.0f / life : 0.0f;
    p.pos = Vec2(posVar_.x * random11(), posVar_.y * random11());

    Color4F s(startColor_.r + startColorVar_.r * random11(), startColor_.g + startColorVar_.g * random11(),
              startColor_.b + startColorVar_.b * random11(), startColor_.a + startColorVar_.a * random11());
    Color4F e(endColor_.r + endColorVar_.r * random11(), endColor_.g + endColorVar_.g * random11(),
              endColor_.b + endColorVar_.b * random11(), endColor_.a + endColorVar_.a * random11());
    p.color = s;
    p.deltaColor = Color4F((e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv);

    float startSize = std::max(0.0f, startSize_ + startSizeVar_ * random11());
    // An end size of exactly -1 means the particle keeps its start size.
    float endSize = endSize_ == -1 ? startSize : std::max(0.0f, endSize_ + endSizeVar_ * random11());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * inv;

    float startSpin = startSpin_ + startSpinVar_ * random11();
    float endSpin = endSpin_ + endSpinVar_ * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

    // Degrees become radians; an angle of -90 gives the direction (0, -1), straight down.
    float a = (angle_ + angleVar_ * random11()) * kPi / 180.0f;
    if (mode_ == EmitterMode::Gravity) {
        float speed = speed_ + speedVar_ * random11();
        p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAccel = radialAccel_ + radialAccelVar_ * random11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * random11();
    } else {
        float startR = startRadius_ + startRadiusVar_ * random11();
        float endR = endRadius_ == -1 ? startR : endRadius_ + endRadiusVar_ * random11();
        p.radius = startR;
        p.deltaRadius = (endR - startR) * inv;
        p.angle = a;
        // Holds radians per second in spite of its name, because update adds it to p.angle, which
        // is in radians.
        p.degreesPerSecond = (rotatePerSecond_ + rotatePerSecondVar_ * random11()) * kPi / 180.0f;
        // Replaces the position drawn above, so the position variance does not move particles in
        // radius mode. Angle 0 and radius 50 start at (-50, 0), opposite the angle.
        p.pos = Vec2(-std::cos(a) * startR, -std::sin(a) * startR);
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_) {
        // The derived rate keeps the system about full: 100 particles living 2 seconds need 50 a
        // second. With no lifetime the rate is made huge, so the system fills almost at once.
        float rate = emissionRate_ >= 0 ? emissionRate_
                                        : (life_ > 0 ? total_ / life_ : static_cast<float>(total_) * 1e6f);
        if (rate > 0) {
            float every = 1.0f / rate;
            // Time is banked only while there is room, so a full system does not save up a burst.
            // At 50 a second a step of 0.05 from zero emits two particles and carries 0.01 over.
            if (particles_.size() < total_) emitCounter_ += dt;
            while (particles_.size() < total_ && emitCounter_ > every) {
                emitOne();
                emitCounter_ -= every;
            }
        }
        elapsed_ += dt;
        // A duration of -1 never stops by itself.
        if (duration_ != -1 && duration_ < elapsed_) stopSystem();
    }

    // Survivors slide down over the dead ones in a single pass. keep never passes i, so no unread
    // particle is overwritten, and the drawing order stays oldest first.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        if (mode_ == EmitterMode::Gravity) {
            Vec2 radial;
            float len = p.pos.length();
            // Unit vector away from the emitter. At the centre it stays zero, which avoids a
            // division by zero and leaves gravity alone to act.
            if (len > 0) radial = p.pos * (1.0f / len);
            // The radial direction turned by a quarter: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acc = gravity_ + radial * p.radialAccel + tangential * p.tangentialAccel;
            // Velocity changes before position, so the move already uses the new velocity.
            p.dir = p.dir + acc * dt;
            p.pos = p.pos + p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // Held at 0 because a long step can overshoot the end size; colours are left unclamped
        // here and limited in ToByte.
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        if (keep != i) particles_[keep] = p;
        ++keep;
    }
    particles_.resize(keep);

    // Must stay the last statement: leaving the parent may destroy this system.
    if (autoRemove_ && isFinished() && getParent()) removeFromParentAndCleanup(true);
}

void ParticleSystem::draw(RenderContext& ctx, const AffineTransform& nodeToWorld) {
    auto* vc = dynamic_cast<VisualContext*>(&ctx);
    if (!vc || particles_.empty() || getOpacity() == 0) return;
    // The view borrows its pixels from the held texture or from the static dot, so nothing is
    // copied for drawing.
    PixelView view;
    if (texture_)
        view = PixelView{texture_->pixels().data(), texture_->getPixelsWide(), texture_->getPixelsHigh(),
                         texture_->isOpaque()};
    else
        view = PixelView{DotImage().rgba.data(), DotImage().width, DotImage().height};
    Rect src(0, 0, static_cast<float>(view.width), static_cast<float>(view.height));
    const Size& cs = getContentSize();
    // Particle positions are relative to the middle of the content box, which is the node's own
    // position under the default anchor.
    Vec2 centre(cs.width / 2, cs.height / 2);
    const float opacity = getOpacity() / 255.0f;
    const BlendMode blend = additive_ ? BlendMode::Additive : BlendMode::Normal;
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        std::uint8_t alpha = ToByte(p.color.a * opacity);
        if (alpha == 0) continue;
        float rad = p.rotation * kPi / 180.0f;
        float co = std::cos(rad), si = std::sin(rad);
        AffineTransform local;
        local.a = co;
        local.b = -si;
        local.c = si;
        local.d = co;
        local.tx = centre.x + p.pos.x;
        local.ty = centre.y + p.pos.y;
        // The square is centred on the local origin, so it turns about its own middle. The whole
        // image is stretched to it, whatever its proportions.
        float h = p.size / 2;
        vc->drawImage(nodeToWorld.concat(local), Rect(-h, -h, p.size, p.size), view, src,
                      Color4B(ToByte(p.color.r), ToByte(p.color.g), ToByte(p.color.b), alpha), false, false,
                      blend);
    }
}

// --- built-in systems ---

ParticleSnow::ParticleSnow() : ParticleSystem(700) {
    Size win = Director::getInstance()->getWinSize();
    setRandomSeed(0x5a0e5a0eu);
    setDuration(-1);
    setGravity(Vec2(0, -1));
    setAngle(-90);
    setAngleVar(5);
    setSpeed(5);
    setSpeedVar(1);
    setRadialAccelVar(1);
    setTangentialAccelVar(1);
    setLife(45);
    setLifeVar(15);
    setStartSize(10);
    setStartSizeVar(5);
    setEndSize(-1);
    // With a mean life of 45 seconds about 450 flakes are alive once it settles, under the limit
    // of 700.
    setEmissionRate(10);
    setStartColor(Color4F(1, 1, 1, 1));
    setEndColor(Color4F(1, 1, 1, 0));
    setPosVar(Vec2(win.width / 2, 0));
    // Flakes are at most 15 wide, so starting 10 above the top edge keeps them out of sight at
    // first. The variance of half the window spreads them over its full width.
    setPosition(Vec2(win.width / 2, win.height + 10));
}

ParticleSnow* ParticleSnow::create() {
    return autoreleased(new ParticleSnow());
}

ParticleRain::ParticleRain() : ParticleSystem(1000) {
    Size win = Director::getInstance()->getWinSize();
    setRandomSeed(0x7a177a17u);
    setDuration(-1);
    // The sideways part makes the rain slant more the longer a drop falls.
    setGravity(Vec2(10, -10));
    setAngle(-90);
    setAngleVar(5);
    setSpeed(130);
    setSpeedVar(30);
    setRadialAccelVar(1);
    setTangentialAccelVar(1);
    // At speed 130 a drop falls about 585 points in this time, plus some 101 from gravity. At 20 a
    // second about 90 drops are alive.
    setLife(4.5f);
    setStartSize(4);
    setStartSizeVar(2);
    setEndSize(-1);
    setEmissionRate(20);
    setStartColor(Color4F(0.7f, 0.8f, 1, 1));
    setEndColor(Color4F(0.7f, 0.8f, 1, 0.5f));
    setPosVar(Vec2(win.width / 2, 0));
    setPosition(Vec2(win.width / 2, win.height));
}

ParticleRain* ParticleRain::create() {
    return autoreleased(new ParticleRain());
}

}  // namespace engine
