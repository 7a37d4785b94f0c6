/*
 * Resets the shared director before and after each test and starts an empty scene in between, so
 * tests build nodes under it and move time on by calling step.
 */
#pragma once
// A running scene, stepped frame by frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/scene/Action.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scheduler.h"
#include "platform/scene/Touch.h"

namespace enginetest {

using namespace engine;

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LogCapture::instance().setEcho(false);
        LogCapture::instance().clear();
        director()->reset();
        scene = Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override { director()->reset(); }

    static Director* director() { return Director::getInstance(); }
    // Three frames of 0.1 pass 0.3 s in separate updates; one frame of 0.3 passes it at once.
    static void step(float dt = 1.0f / 60, int frames = 1) {
        for (int i = 0; i < frames; ++i) director()->step(dt);
    }
    // A node added to the running scene.
    Node* addNode(int tag = kInvalidTag, int z = 0, Node* parent = nullptr) {
        Node* n = Node::create();
        (parent ? parent : scene)->addChild(n, z, tag);
        return n;
    }

    // Not owning: it still points to the first scene after replaceScene.
    Scene* scene = nullptr;
    std::vector<std::string> events;
};

}  // namespace enginetest
