/*
 * Each test gets a freshly reset director, a running scene and a folder of its own below
 * EF_BINARY_DIR. File lookup is pointed at that folder, so a test writes its images first and
 * loads them afterwards. Time moves only when step() drives the director by hand. The director and
 * the caches are process-wide singletons, which is why TearDown resets and purges them before the
 * next test.
 */
#pragma once
// A running scene at content scale 2.0 over a private resource folder that
// each test fills with the images it needs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Image.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"

namespace visualstest {

using namespace engine;

class VisualsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LogCapture::instance().setEcho(false);
        LogCapture::instance().clear();
        director()->reset();
        director()->setContentScaleFactor(2.0f);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised tests have slashes in their names; as underscores they keep the folder one
        // level deep.
        for (char& c : name)
            if (c == '/') c = '_';
        root = std::string(EF_BINARY_DIR) + "/visuals_tmp/" + name;
        // Files left by an earlier run could still be found, so the folder is emptied first.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/hd");
        FileUtils::instance().setResourceRoots({root});
        FileUtils::instance().setSearchPaths({"hd", "data"});
        FileUtils::instance().setWritablePath(root + "/writable/");
        scene = Scene::create();
        director()->runWithScene(scene);
    }

    void TearDown() override {
        director()->reset();
        AnimationCache::instance().purge();
        SpriteFrameCache::instance().purge();
        TextureCache::instance().removeAllTextures();
        AutoreleasePool::instance().drain();
        TextureCache::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    }

    static Director* director() { return Director::getInstance(); }
    static void step(float dt = 1.0f / 60, int frames = 1) {
        for (int i = 0; i < frames; ++i) director()->step(dt);
    }

    // Writes a flat-coloured PNG of w x h pixels into the resource folder.
    void writeImage(const std::string& name, int w, int h, Color4B c = Color4B(200, 60, 60, 255)) {
        Image img(w, h);
        for (int i = 0; i < w * h; ++i) {
            img.rgba[i * 4 + 0] = c.r;
            img.rgba[i * 4 + 1] = c.g;
            img.rgba[i * 4 + 2] = c.b;
            img.rgba[i * 4 + 3] = c.a;
        }
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(WriteImageFile(root + "/hd/" + name, img, ImageFormat::PNG));
    }
    // relPath starts at root, not at hd as in writeImage: a file meant for that search path needs
    // the "hd/" prefix.
    void writeFile(const std::string& relPath, const std::string& bytes) {
        ASSERT_TRUE(FileUtils::writeFileAtomic(root + "/" + relPath, bytes));
    }

    std::string root;
    Scene* scene = nullptr;
};

}  // namespace visualstest
