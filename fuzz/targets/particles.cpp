// Particle plist loader, then a few frame steps and a render of the system
// (moving, scaled and turned) into a small framebuffer.

#include "platform/visuals/Particles.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "FuzzSupport.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/visuals/Renderer.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::SetUp();
    static const std::string path = fuzzsupport::ScratchDir("particles") + "/system.plist";
    {
        // The inner block closes the file before the loader reads it; otherwise buffered bytes
        // could be missing.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    // The scene has to be running for the director's steps below to reach the system added to it.
    d->runWithScene(scene);
    // A refused file gives null and skips the whole block, leaving just the empty scene to be
    // reset.
    if (RefPtr<ParticleSystem> p = ParticleSystem::create(path)) {
        fuzzsupport::Check(p->getTotalParticles() <= kMaxParticles, "the count is bounded");
        p->setPosition(Vec2(50, 50));
        scene->addChild(p.get());
        SoftwareRenderer r(64, 64, 1.0f);
        for (int i = 0; i < 4; ++i) {
            // Three ordinary frames, then one jump of two seconds, to try a large time step on a
            // system already under way.
            d->step(i == 3 ? 2.0f : 1.0f / 60);
            // The scales are 1.5, 1.5, 0.001 and 1.5, with turns of 0, 33, 66 and 99 degrees, so
            // the nearly vanishing size is rendered once, between normal ones.
            p->setScale(i == 2 ? 1e-3f : 1.5f);
            p->setRotation(33.0f * static_cast<float>(i));
            r.render(scene);
        }
        fuzzsupport::Check(p->getParticleCount() <= p->getTotalParticles(),
                           "no more particles than the count");
    }
    fuzzsupport::Reset();
    return 0;
}
