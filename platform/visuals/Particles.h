#pragma once
// Particle systems: from plist files in the usual particle-designer format
// (read with pugixml), or built in (rain, snow). The game may change any
// setting after creation (life, duration, scale, colours, position,
// auto-remove, ...).
//
// - Simulated on the frame step only (update(dt) while the system runs); the
//   random spread comes from the system's own generator, seeded from its file
//   name (setRandomSeed to change), so two runs give the same particles and the
//   game's random source is never drawn from.
// - Content size: the emission area, (2 x position variance + start size) on
//   each axis, in points. The emitter sits at the centre of that box, so a
//   system placed with anchor (0, 0) at (x - w/2, y - h/2) bursts at (x, y).
//   Particles move in the system's own space (they follow the node).
// - Duration -1 emits forever; otherwise emission stops after the duration
//   and, with auto-remove on, the system removes itself from its parent (with
//   cleanup) once its last particle has died.
// - The emission rate defaults to total particles / life; an end size of -1
//   keeps the start size. Colours are unclamped floats while simulated and
//   clamped when drawn.
// - Drawn with the texture named in the plist ("textureFileName"), or set by
//   setTexture; without one, a soft round dot. Additive blending when the
//   plist's destination blend factor is GL_ONE (1).
// - The plist's source position is ignored: the node's position places it.
// - A count above kMaxParticles is held at it; a setting that is not a finite
//   number takes its default.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Node.h"
#include "platform/visuals/Renderer.h"
#include "platform/visuals/Texture.h"

namespace engine {

// The most particles one system holds (a plist or setter asking for more
// gets this many; the game's largest asks for a few hundred).
constexpr unsigned kMaxParticles = 10000;

enum class EmitterMode { Gravity, Radius };

class ParticleSystem : public Node {
  public:
    // nullptr when the file is missing or is not a particle plist.
    // The plist is read and parsed once and kept (read again when the file changed).
    static ParticleSystem* create(const std::string& plistFile);
    // Plists read and parsed so far (for tests).
    static std::size_t PlistParses();
    static ParticleSystem* createWithTotalParticles(unsigned total);
    ~ParticleSystem() override;

    // --- running ---
    void resetSystem();
    void stopSystem();
    bool isActive() const { return active_; }
    unsigned getParticleCount() const { return static_cast<unsigned>(particles_.size()); }
    // Done emitting and no particle left.
    bool isFinished() const { return !active_ && particles_.empty(); }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setRandomSeed(std::uint32_t seed) { rng_ = seed ? seed : 0x9e3779b9u; }

    // --- settings ---
    void setTotalParticles(unsigned n);
    unsigned getTotalParticles() const { return total_; }
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setLife(float l) { life_ = l; }
    float getLife() const { return life_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float getLifeVar() const { return lifeVar_; }
    void setEmissionRate(float r) { emissionRate_ = r; }
    float getEmissionRate() const { return emissionRate_; }
    void setAngle(float a) { angle_ = a; }
    float getAngle() const { return angle_; }
    void setAngleVar(float v) { angleVar_ = v; }
    void setSpeed(float s) { speed_ = s; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    float getSpeedVar() const { return speedVar_; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    void setRadialAccel(float a) { radialAccel_ = a; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    void setTangentialAccel(float a) { tangentialAccel_ = a; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    void setPosVar(const Vec2& v);
    const Vec2& getPosVar() const { return posVar_; }
    void setStartSize(float s);
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    void setEndSize(float s) { endSize_ = s; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    void setStartSpin(float s) { startSpin_ = s; }
    void setStartSpinVar(float v) { startSpinVar_ = v; }
    void setEndSpin(float s) { endSpin_ = s; }
    void setEndSpinVar(float v) { endSpinVar_ = v; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    void setEmitterMode(EmitterMode m) { mode_ = m; }
    EmitterMode getEmitterMode() const { return mode_; }
    // Radius mode.
    void setStartRadius(float r) { startRadius_ = r; }
    void setStartRadiusVar(float v) { startRadiusVar_ = v; }
    void setEndRadius(float r) { endRadius_ = r; }
    void setEndRadiusVar(float v) { endRadiusVar_ = v; }
    void setRotatePerSecond(float d) { rotatePerSecond_ = d; }
    void setRotatePerSecondVar(float v) { rotatePerSecondVar_ = v; }

    void setTexture(Texture2D* t);
    Texture2D* getTexture() const { return texture_; }
    void setBlendAdditive(bool on) { additive_ = on; }
    bool isBlendAdditive() const { return additive_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(RenderContext& ctx, const AffineTransform& nodeToWorld) override;
    const char* kindName() const override { return "ParticleSystem"; }
    std::string describeContent() const override { return file_; }

  protected:
    explicit ParticleSystem(unsigned total);
    bool loadPlist(const std::string& file);
    void updateContentSize();
    float random11();  // -1..1

  private:
    struct Particle {
        Vec2 pos;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    void emitOne();

    std::string file_;
    std::vector<Particle> particles_;
    unsigned total_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
    float elapsed_ = 0, emitCounter_ = 0;
    std::uint32_t rng_ = 0x9e3779b9u;

    float duration_ = -1;
    float life_ = 1, lifeVar_ = 0;
    float emissionRate_ = -1;  // < 0: total / life
    float angle_ = 90, angleVar_ = 0;
    float speed_ = 0, speedVar_ = 0;
    Vec2 gravity_;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    Vec2 posVar_;
    float startSize_ = 10, startSizeVar_ = 0, endSize_ = -1, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Color4F startColor_{1, 1, 1, 1}, startColorVar_{0, 0, 0, 0}, endColor_{1, 1, 1, 0},
        endColorVar_{0, 0, 0, 0};
    EmitterMode mode_ = EmitterMode::Gravity;
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = -1, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
    Texture2D* texture_ = nullptr;  // retained
    bool additive_ = false;
};

// Falling snow across the window: 700 flakes, forever.
class ParticleSnow : public ParticleSystem {
  public:
    static ParticleSnow* create();
    const char* kindName() const override { return "ParticleSnow"; }

  protected:
    ParticleSnow();
};

// Slanted rain across the window: 1000 drops, forever.
class ParticleRain : public ParticleSystem {
  public:
    static ParticleRain* create();
    const char* kindName() const override { return "ParticleRain"; }

  protected:
    ParticleRain();
};

}  // namespace engine
