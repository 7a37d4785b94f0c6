// Frame animations on the frame step, and particle systems.

#include <gtest/gtest.h>

#include <cmath>

#include "VisualsFixture.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Renderer.h"

namespace visualstest {

// Gives the walk animation three images of different widths, so a sprite's size as well as its
// image name tells which frame it took.
class AnimationTest : public VisualsTest {
  protected:
    void SetUp() override {
        VisualsTest::SetUp();
        writeImage("walk_1.png", 40, 40);
        writeImage("walk_2.png", 60, 40);
        writeImage("walk_3.png", 80, 40);
        // walk_4.png is missing on purpose.
    }
    // Four frames of 0.25 s make one pass last 1 s. The fourth name has no image behind it but
    // still takes its full share of the time.
    Animation* walk(unsigned loops = 1) {
        return Animation::createWithFileNames({"walk_1.png", "walk_2.png", "walk_3.png", "walk_4.png"}, 0.25f,
                                              loops);
    }
};

// Runs the same four frames through each way of repeating them and compares the image name after
// every step with a written-out sequence.
TEST_F(AnimationTest, FrameShownAtGivenTimes) {
    struct Case {
        const char* name;
        std::function<Action*(Animation*)> make;
        unsigned loops;
        // Frame name after each 0.125 s step.
        std::vector<const char*> frames;
    };
    const char* n1 = "walk_1.png";
    const char* n2 = "walk_2.png";
    const char* n3 = "walk_3.png";
    const char* n4 = "walk_4.png";
    // The cases differ at the end of a pass. At step 8 (1.0 s) both finite repeats have already
    // wrapped to walk_1, while RepeatForever still shows walk_4 and wraps at step 9. Finite runs
    // end on walk_4, and the extra entries check that it stays.
    const std::vector<Case> cases = {
        {"once",
         [](Animation* a) { return Animate::create(a); },
         1,
         {n1, n2, n2, n3, n3, n4, n4, n4, n4, n4}},
        {"twice through Repeat",
         [](Animation* a) { return Repeat::create(Animate::create(a), 2); },
         1,
         {n1, n2, n2, n3, n3, n4, n4, n1, n1, n2, n2, n3, n3, n4, n4, n4, n4}},
        {"twice through the animation's loops",
         [](Animation* a) { return Animate::create(a); },
         2,
         {n1, n2, n2, n3, n3, n4, n4, n1, n1, n2, n2, n3, n3, n4, n4, n4, n4}},
        {"forever",
         [](Animation* a) { return RepeatForever::create(Animate::create(a)); },
         1,
         {n1, n2, n2, n3, n3, n4, n4, n4, n1, n2, n2, n3, n3, n4, n4, n4, n1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = Sprite::create("walk_1.png");
        scene->addChild(s);
        s->runAction(c.make(walk(c.loops)));
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // 0.125 and 0.25 are exact in binary floating point, so every second step lands
            // exactly on a frame boundary without rounding drift.
            step(0.125f);
            SCOPED_TRACE("step " + std::to_string(i + 1));
            EXPECT_EQ(s->getImageName(), c.frames[i]);
        }
        // Every case adds its own sprite, so this one leaves the scene first, the endless case
        // included.
        s->removeFromParent();
    }
}

TEST_F(AnimationTest, MissingFrameIsBlankAndKeepsTheSize) {
    Sprite* s = Sprite::create("walk_1.png");
    scene->addChild(s);
    // The raw pointer is read at 0.5 s and 0.75 s, while the 1 s action is still running.
    Animate* a = Animate::create(walk());
    s->runAction(a);
    // 0.5 / 0.25 gives index 2. The image is 80 x 40 pixels, and two pixels make one point here.
    step(0.5f);  // walk_3.png, 40 x 20 points
    EXPECT_EQ(a->getCurrentFrameName(), "walk_3.png");
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    step(0.25f);  // walk_4.png is missing
    EXPECT_EQ(a->getCurrentFrameIndex(), 3);
    // The sprite reports the missing file's name although it has no texture, and it keeps the size
    // of the frame before.
    EXPECT_EQ(s->getImageName(), "walk_4.png");
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    // Nothing is drawn for it.
    SoftwareRenderer r(100, 100, 2);
    s->setPosition(Vec2(25, 25));
    r.render(scene);
    // Byte 3 of each RGBA group is alpha, so this demands a fully transparent picture. ASSERT
    // stops at the first wrong pixel instead of reporting thousands.
    for (std::size_t i = 3; i < r.image().rgba.size(); i += 4) ASSERT_EQ(r.image().rgba[i], 0);
}

TEST_F(AnimationTest, RestoresTheOriginalFrameAndTheCacheKeepsAnimations) {
    // Starts on walk_2, which is neither the first nor the last frame, so its return at the end
    // can only come from the restore.
    Sprite* s = Sprite::create("walk_2.png");
    scene->addChild(s);
    Animation* anim = walk();
    anim->setRestoreOriginalFrame(true);
    AnimationCache::instance().addAnimation(anim, "walk");
    // A frame passes before the lookup, so the cache has to hold the animation beyond the frame in
    // which it was added.
    step();
    ASSERT_EQ(AnimationCache::instance().animationByName("walk"), anim);
    s->runAction(Animate::create(AnimationCache::instance().animationByName("walk")));
    // 0.3 s falls in the second frame (0.25 to 0.5 s) and 0.6 s in the third. The last step
    // reaches 1.6 s, past the end at 1 s, where the starting image comes back.
    step(0.3f);
    EXPECT_EQ(s->getImageName(), "walk_2.png");
    step(0.3f);
    EXPECT_EQ(s->getImageName(), "walk_3.png");
    step(1.0f);
    EXPECT_EQ(s->getImageName(), "walk_2.png");
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    AnimationCache::instance().purge();
    EXPECT_EQ(AnimationCache::instance().animationByName("walk"), nullptr);
    // Not a sprite: the action runs its time and changes nothing.
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(Animate::create(walk()));
    step(2.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// --- particles ---

class ParticleTest : public VisualsTest {
  protected:
    // Builds a small particle plist. An angle variance of 180 spreads the burst in every
    // direction, and the position variances 6 and 2 with size 8 are the numbers the box-size check
    // relies on. No emission rate is given; extra goes in last, inside the same dict.
    std::string plist(double duration, double life, int total, const std::string& extra = "") {
        return "<?xml version=\"1.0\"?><plist><dict>"
               "<key>maxParticles</key><integer>" +
               std::to_string(total) +
               "</integer>"
               "<key>duration</key><real>" +
               std::to_string(duration) +
               "</real>"
               "<key>particleLifespan</key><real>" +
               std::to_string(life) +
               "</real>"
               "<key>speed</key><real>50</real><key>angleVariance</key><real>180</real>"
               "<key>startParticleSize</key><real>8</real>"
               "<key>sourcePositionVariancex</key><real>6</real>"
               "<key>sourcePositionVariancey</key><real>2</real>" +
               extra + "</dict></plist>";
    }
};

// A system is finished once its emission time is over and its particles are gone; whether it then
// leaves its parent depends on the auto-remove flag alone. A negative duration means it emits
// without end.
TEST_F(ParticleTest, FinishedSystemWithAutoRemoveLeavesTheTree) {
    writeFile("hd/Burst.plist", plist(0.5, 1.0, 40));
    struct Case {
        const char* name;
        bool autoRemove;
        float duration, life;
        bool gone;  // after 3 s
    };
    const Case cases[] = {
        {"auto-remove", true, 0.5f, 0.5f, true},
        {"stays without auto-remove", false, 0.5f, 0.5f, false},
        {"endless system stays", true, -1, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* holder = Node::create();
        scene->addChild(holder);
        ParticleSystem* p = ParticleSystem::create("Burst.plist");
        ASSERT_NE(p, nullptr);
        p->setAutoRemoveOnFinish(c.autoRemove);
        // Duration and life from the case replace the file's values, so one plist serves all three
        // cases.
        p->setDuration(c.duration);
        p->setLife(c.life);
        p->setScale(1.5f);
        holder->addChild(p);
        // Holds a reference, so that p can still be asked for its parent after it has removed
        // itself from the tree.
        RefPtr<ParticleSystem> watch(p);
        // 20 frames are a third of a second, still inside the 0.5 s of emission, so live particles
        // must exist.
        step(1.0f / 60, 20);
        EXPECT_GT(p->getParticleCount(), 0u);
        EXPECT_LE(p->getParticleCount(), 40u);
        // Brings the total to 180 frames, 3 s, well past the 1 s that emission and the last
        // particle's life take together.
        step(1.0f / 60, 160);
        EXPECT_EQ(p->getParent() == nullptr, c.gone);
        // Finishing does not depend on auto-remove: the second case is finished yet keeps its
        // parent.
        EXPECT_EQ(p->isFinished(), c.duration > 0);
        holder->removeFromParent();
    }
}

TEST_F(ParticleTest, DeterministicSizedAndCentredOnItsBox) {
    writeFile("hd/Burst.plist", plist(-1, 1.0, 50));
    // Builds a fresh system, runs it for half a second and returns its particle count and rendered
    // pixels. Equal results from two calls mean that no random state carries over from one system
    // to the next.
    auto run = [&] {
        ParticleSystem* p = ParticleSystem::create("Burst.plist");
        scene->addChild(p);
        step(1.0f / 60, 30);
        SoftwareRenderer r(120, 120, 2);
        p->setPosition(Vec2(30, 30));
        r.render(scene);
        unsigned count = p->getParticleCount();
        p->removeFromParent();
        return std::make_pair(count, r.image().rgba);
    };
    auto a = run();
    auto b = run();
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);  // same particles, same picture
    EXPECT_GT(a.first, 0u);

    ParticleSystem* p = ParticleSystem::create("Burst.plist");
    // (2 x variance + start size) on each axis.
    EXPECT_EQ(p->getContentSize(), Size(2 * 6 + 8, 2 * 2 + 8));
    // Emitter at the box centre: with anchor (0, 0), scale 1.5, at
    // (x - 1.5 w/2, y - 1.5 h/2) the burst is at (x, y), as the game places it.
    p->setSpeed(0);
    p->setSpeedVar(0);
    p->setPosVar(Vec2(0, 0));
    p->setStartSize(4);
    p->setStartColor(Color4F(1, 1, 1, 1));
    p->setEndColor(Color4F(1, 1, 1, 1));
    // With the variance at zero, only the start size is left of the box.
    EXPECT_EQ(p->getContentSize(), Size(4, 4));
    p->setAnchorPoint(Vec2(0, 0));
    p->setScale(1.5f);
    // The 4-point box is 6 points wide at scale 1.5. Its corner goes to 50 - 3 = 47, which puts
    // its centre at 50.
    p->setPosition(Vec2(50 - 1.5f * 2, 50 - 1.5f * 2));
    scene->addChild(p);
    step(1.0f / 60, 5);
    SoftwareRenderer r(200, 200, 2);
    r.render(scene);
    EXPECT_GT(r.image().pixel(100, 100)[3], 200);  // (50, 50) points
    EXPECT_GT(r.image().pixel(99, 99)[3], 200);
    // This pixel lies 20 pixels, or 10 points, from the centre on each axis, while the scaled
    // particle reaches only about 3 points.
    EXPECT_EQ(r.image().pixel(120, 80)[3], 0);
}

// Covers the three ways a file can fail to give a system (absent, a valid plist without particle
// keys, cut off mid-tag), then the built-in systems with overridden values, then the plists in the
// source tree.
TEST_F(ParticleTest, FilesBuiltInsAndOverrides) {
    writeFile("hd/NotParticles.plist", "<plist><dict><key>other</key><real>1</real></dict></plist>");
    writeFile("hd/Broken.plist", "<plist><dict><key>maxParticles");
    EXPECT_EQ(ParticleSystem::create("Missing.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("NotParticles.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::create("Broken.plist"), nullptr);

    writeImage("snow.png", 16, 16, Color4B(255, 255, 255, 255));
    ParticleSnow* snow = ParticleSnow::create();
    snow->setTotalParticles(200);
    snow->setLife(5);
    snow->setLifeVar(1);
    // 40 particles a second with a life of about 5 s settle near 200, which is also the limit.
    // After 600 frames, 10 s, the count has to be close to it.
    snow->setEmissionRate(200 / 5.0f);
    snow->setGravity(Vec2(10, 0));
    snow->setSpeed(200);
    // Takes the alpha from the built-in start colour and changes only red, green and blue.
    snow->setStartColor(Color4F(0.9f, 0.9f, 0.9f, snow->getStartColor().a));
    snow->setTexture(TextureCache::instance().addImage("snow.png"));
    snow->setPosition(Vec2(197, 700 - 120));
    scene->addChild(snow, 1, 40);
    step(1.0f / 60, 600);
    EXPECT_EQ(snow->getTotalParticles(), 200u);
    EXPECT_GT(snow->getParticleCount(), 150u);
    EXPECT_LE(snow->getParticleCount(), 200u);
    EXPECT_TRUE(snow->isActive());

    ParticleRain* rain = ParticleRain::create();
    // Follows the same box rule, 2 x variance + start size: 394 is twice a horizontal variance of
    // 197.
    EXPECT_NEAR(rain->getContentSize().width, 394 + rain->getStartSize(), 0.01);
    rain->setTotalParticles(5000);
    rain->setLife(40);
    rain->setEmissionRate(5000 / 40.0f);
    scene->addChild(rain);
    step(1.0f / 60, 120);
    // 125 particles a second for 2 s make 250, and with a life of 40 s the early ones are still
    // there. The margin of 3 allows for rounding in the emission.
    EXPECT_NEAR(rain->getParticleCount(), 250u, 3u);
    // The shipped plists load.
    for (const char* f :
         {"Flower.plist", "ExplodingRing.plist", "GroundBoiling.plist", "Phoenix.plist", "SmallSun.plist"}) {
        std::string path = std::string(EF_SOURCE_DIR) + "/assets/particles/" + f;
        ParticleSystem* p = ParticleSystem::create(path);
        ASSERT_NE(p, nullptr) << f;
        EXPECT_GT(p->getTotalParticles(), 0u) << f;
        EXPECT_GT(p->getContentSize().width, 0) << f;
    }
}

}  // namespace visualstest

namespace visualstest {

// Plists with counts or values no system can hold: the count is bounded (at
// load and when set), one update stays bounded, and values far off screen
// render without leaving the int range.
TEST_F(ParticleTest, OutOfRangeCountsAndValuesAreHeld) {
    struct Case {
        const char* name;
        std::string dict;
        unsigned total;
    };
    // 6449672960 cut to 32 bits would be 2154705664, which is negative as a signed int, so the
    // limit has to apply before narrowing. A negative count becomes 0 and an infinite one the
    // maximum. 1e400 is too large for a double and reads as infinity.
    const Case cases[] = {
        {"count past 2^32", "<key>maxParticles</key><integer>6449672960</integer>", kMaxParticles},
        {"count infinite", "<key>maxParticles</key><real>inf</real>", kMaxParticles},
        {"count negative", "<key>maxParticles</key><integer>-5</integer>", 0},
        {"count and rate far too high",
         "<key>maxParticles</key><integer>4000000</integer><key>emissionRate</key><real>1e12</real>"
         "<key>startParticleSize</key><real>4</real><key>particleLifespan</key><real>2</real>",
         kMaxParticles},
        {"gravity far off",
         "<key>gravityy</key><real>922337203740</real><key>maxParticles</key><integer>20</integer>"
         "<key>startParticleSize</key><real>4</real><key>particleLifespan</key><real>2</real>",
         20},
        {"values not finite",
         "<key>maxParticles</key><integer>30</integer><key>particleLifespan</key><real>nan</real>"
         "<key>speed</key><real>1e400</real><key>startParticleSize</key><real>-inf</real>",
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("hd/Odd.plist", "<plist><dict>" + c.dict + "</dict></plist>");
        RefPtr<ParticleSystem> p = ParticleSystem::create("Odd.plist");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->getTotalParticles(), c.total);
        p->setPosition(Vec2(100, 100));
        scene->addChild(p.get());
        SoftwareRenderer r = SoftwareRenderer::ForDirector();
        for (int i = 0; i < 3; ++i) {
            // Half a second in one update is deliberate: at a rate of 1e12 it asks for 5e11
            // particles at once, and the count limit has to stop that.
            step(0.5f);
            r.render(scene);
        }
        EXPECT_LE(p->getParticleCount(), p->getTotalParticles());
        p->removeFromParent();
    }
    // Fits in an unsigned int but is above the limit. Creation and the setter are checked
    // separately because each takes a count directly.
    ParticleSystem* q = ParticleSystem::createWithTotalParticles(4000000000u);
    EXPECT_EQ(q->getTotalParticles(), kMaxParticles);
    q->setTotalParticles(4000000000u);
    EXPECT_EQ(q->getTotalParticles(), kMaxParticles);
}

}  // namespace visualstest

namespace visualstest {

TEST_F(ParticleTest, APlistIsParsedOnceAndReadAgainOnlyWhenItChanges) {
    writeFile("hd/Once.plist", plist(0.5, 1.0, 40));
    // The counter runs on across tests, so only differences from this starting value mean
    // anything.
    const std::size_t parses = ParticleSystem::PlistParses();
    for (int i = 0; i < 5; ++i) ASSERT_NE(ParticleSystem::create("Once.plist"), nullptr);
    EXPECT_EQ(ParticleSystem::PlistParses(), parses + 1);
    // The new text is one character longer (400 for 40), so the file's size changes too, even if
    // both writes get the same timestamp.
    writeFile("hd/Once.plist", plist(0.5, 1.0, 400));
    RefPtr<ParticleSystem> p = ParticleSystem::create("Once.plist");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getTotalParticles(), 400u);
    // One parse for the first five creations and one for the changed file.
    EXPECT_EQ(ParticleSystem::PlistParses(), parses + 2);
}

}  // namespace visualstest
