// Images, textures, sprites and the caches at content scale 2.0.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "VisualsFixture.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/PixelRelease.h"
#include "platform/visuals/Resources.h"

namespace visualstest {

class SpriteTest : public VisualsTest {};

TEST_F(SpriteTest, ContentSizesArePixelsOverTheContentScale) {
    struct Case {
        const char* name;
        int w, h;
        float pw, ph;
    };
    const Case cases[] = {
        {"hero.png", 120, 80, 60, 40}, {"odd.png", 3, 5, 1.5f, 2.5f}, {"wide.png", 788, 2, 394, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeImage(c.name, c.w, c.h);
        Sprite* s = Sprite::create(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getContentSize(), Size(c.pw, c.ph));
        EXPECT_EQ(s->getTexture()->getPixelsWide(), c.w);
        EXPECT_EQ(s->getImageName(), c.name);
        // Bounding box: anchor (0.5, 0.5), scale applies, flip does not.
        s->setPosition(Vec2(100, 100));
        s->setScale(2);
        s->setFlipX(true);
        Rect box = s->boundingBox();
        EXPECT_FLOAT_EQ(box.size.width, c.pw * 2);
        EXPECT_FLOAT_EQ(box.getMinX(), 100 - c.pw);
    }
    // One texture per file name.
    EXPECT_EQ(TextureCache::instance().addImage("hero.png"), Sprite::create("hero.png")->getTexture());
}

TEST_F(SpriteTest, MissingOrBrokenImagesGiveNullNeverACrash) {
    writeFile("hd/broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage that is no png");
    writeImage("ok.png", 10, 10);
    for (const char* name : {"absent.png", "broken.png", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Sprite::create(name), nullptr);
        EXPECT_EQ(TextureCache::instance().addImage(name), nullptr);
        EXPECT_EQ(SpriteFrameCache::instance().spriteFrameByName(name), nullptr);
        EXPECT_EQ(Sprite::createWithSpriteFrameName(name), nullptr);
        // A menu item needs every image it names ("" names none but the normal one).
        EXPECT_EQ(MenuItemImage::create(name, "ok.png", [](RefObject*) {}), nullptr);
        if (*name) {
            EXPECT_EQ(MenuItemImage::create("ok.png", name, [](RefObject*) {}), nullptr);
            EXPECT_EQ(MenuItemImage::create("ok.png", "ok.png", name, [](RefObject*) {}), nullptr);
        }
    }
    EXPECT_EQ(TextureCache::instance().count(), 1u);  // only ok.png
    EXPECT_NE(MenuItemImage::create("ok.png", "ok.png", [](RefObject*) {}), nullptr);
}

TEST_F(SpriteTest, DisplayedFrameSetsTheSizeAndCachesReleaseWhatIsUnused) {
    writeImage("small.png", 20, 10);
    writeImage("big.png", 200, 100);
    Sprite* s = Sprite::create("small.png");
    scene->addChild(s);
    EXPECT_EQ(s->getContentSize(), Size(10, 5));
    s->setDisplayFrame(SpriteFrameCache::instance().spriteFrameByName("big.png"));
    EXPECT_EQ(s->getContentSize(), Size(100, 50));
    EXPECT_EQ(s->getImageName(), "big.png");
    // A sub-rectangle frame.
    s->setDisplayFrame(SpriteFrame::create(s->getTexture(), Rect(0, 0, 30, 20), "part"));
    EXPECT_EQ(s->getContentSize(), Size(30, 20));

    AutoreleasePool::instance().drain();
    EXPECT_EQ(TextureCache::instance().count(), 2u);
    // small.png is held only by the cache; big.png by the sprite's frame.
    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::instance().count(), 1u);
    EXPECT_NE(TextureCache::instance().textureForKey("big.png"), nullptr);
    SpriteFrameCache::instance().removeUnusedSpriteFrames();  // big.png frame: only the cache holds it
    EXPECT_EQ(SpriteFrameCache::instance().count(), 0u);
    s->removeFromParent();
    AutoreleasePool::instance().drain();
    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::instance().count(), 0u);
}

TEST_F(SpriteTest, APreloadOfAHeldImageKeepsItDecodedWhenThePurgeDropsIt) {
    // Asked for while a scene still shows it, dropped when that scene goes,
    // taken by the next one: no second decode, the same pixels.
    writeImage("held.png", 20, 10);
    writeImage("other.png", 8, 8);
    TextureCache& cache = TextureCache::instance();
    Sprite* s = Sprite::create("held.png");
    Sprite* o = Sprite::create("other.png");
    scene->addChild(s);
    scene->addChild(o);
    const std::vector<std::uint8_t> pixels = s->getTexture()->pixels().copy();
    cache.preload({"held.png"});
    cache.waitForPreloads();
    const std::size_t decoded = cache.decodedInline();
    s->removeFromParent();
    o->removeFromParent();
    AutoreleasePool::instance().drain();
    SpriteFrameCache::instance().purge();
    cache.removeUnusedTextures();
    cache.removeUnusedTextures();  // a second purge keeps it too
    EXPECT_EQ(cache.count(), 0u);
    Texture2D* again = cache.addImage("held.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cache.decodedInline(), decoded);
    EXPECT_EQ(again->getPixelsWide(), 20);
    EXPECT_EQ(again->pixels().copy(), pixels);
    // Kept through the scene that asked and the next; then the drop is a
    // real one. One not asked for goes at once.
    AutoreleasePool::instance().drain();
    cache.beginScene();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.decodedInline(), decoded);
    cache.beginScene();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_NE(cache.addImage("held.png"), nullptr);
    EXPECT_NE(cache.addImage("other.png"), nullptr);
    EXPECT_EQ(cache.decodedInline(), decoded + 2);
}

TEST_F(SpriteTest, DefaultPixelFormatIsRecordedOnNewTextures) {
    writeImage("a.png", 4, 4);
    writeImage("b.png", 4, 4);
    Texture2D* a = TextureCache::instance().addImage("a.png");
    TextureCache::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    Texture2D* b = TextureCache::instance().addImage("b.png");
    EXPECT_EQ(a->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(b->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(b->pixels().size(), 4u * 4 * 4);  // pixels are untouched
}

// The build's resource folder holds every listed image at its listed size.
TEST(PlaceholderArt, EveryListedImageIsBuiltAtItsSize) {
    std::ifstream list(std::string(EF_SOURCE_DIR) + "/assets/images.tsv");
    ASSERT_TRUE(list) << "assets/images.tsv";
    std::string hd = engine::DefaultResourceRoot() + "/hd/";
    std::string line;
    int checked = 0;
    bool blank = false;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("name\t", 0) == 0) continue;
        std::istringstream f(line);
        std::string name, w, h;
        std::getline(f, name, '\t');
        std::getline(f, w, '\t');
        std::getline(f, h, '\t');
        std::ifstream png(hd + name, std::ios::binary);
        ASSERT_TRUE(png) << name;
        // Width and height from the PNG header.
        unsigned char head[24] = {};
        png.read(reinterpret_cast<char*>(head), 24);
        auto be32 = [&](int o) {
            return (head[o] << 24) | (head[o + 1] << 16) | (head[o + 2] << 8) | head[o + 3];
        };
        ASSERT_EQ(be32(16), std::stoi(w)) << name;
        ASSERT_EQ(be32(20), std::stoi(h)) << name;
        // hd art is twice the design size, so whole points.
        EXPECT_EQ(std::stoi(w) % 2, 0) << name;
        blank = blank || name == "blank.png";
        ++checked;
    }
    EXPECT_TRUE(blank);
    EXPECT_GT(checked, 1000);
    for (const char* plist :
         {"Flower.plist", "ExplodingRing.plist", "GroundBoiling.plist", "Phoenix.plist", "SmallSun.plist"})
        EXPECT_TRUE(std::ifstream(hd + plist).good()) << plist;
}

}  // namespace visualstest

namespace visualstest {

// Opacity is every alpha at 255, whatever the colours, wherever the one
// lower alpha lies (in a sixteen-pixel step or the pixels after the last).
TEST(TextureOpacity, OneLowerAlphaAnywhereMakesAnImageTranslucent) {
    auto reference = [](const std::vector<std::uint8_t>& rgba) {
        for (std::size_t i = 3; i < rgba.size(); i += 4)
            if (rgba[i] != 255) return false;
        return true;
    };
    for (std::size_t pixels : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 1001u}) {
        for (std::size_t extra : {0u, 2u}) {  // a buffer with a partial pixel at its end
            std::vector<std::uint8_t> rgba(pixels * 4 + extra, 0);
            for (std::size_t i = 3; i < pixels * 4; i += 4) rgba[i] = 255;
            EXPECT_TRUE(Texture2D::IsOpaque(rgba)) << pixels << " pixels";
            for (std::size_t at :
                 {std::size_t{0}, std::size_t{1}, pixels / 2, std::size_t{15}, std::size_t{16}, pixels - 1}) {
                if (at >= pixels) continue;
                for (std::uint8_t alpha : {0, 254}) {
                    std::vector<std::uint8_t> one = rgba;
                    one[at * 4 + 3] = alpha;
                    EXPECT_EQ(Texture2D::IsOpaque(one), reference(one)) << pixels << " pixels, at " << at;
                    EXPECT_FALSE(Texture2D::IsOpaque(one)) << pixels << " pixels, at " << at;
                }
            }
        }
    }
}

TEST_F(SpriteTest, AQueuedImageIsDecodedAtOnceWhenTaken) {
    // Still queued behind others: the taker decodes it itself, the others
    // stay queued for the loaders.
    writeImage("first.png", 12, 6);
    writeImage("wanted.png", 20, 10);
    TextureCache& cache = TextureCache::instance();
    cache.holdPreloads(true);
    cache.preload({"first.png", "wanted.png"});
    const std::size_t inline0 = cache.decodedInline(), onTake0 = cache.decodedOnTake();
    Texture2D* t = cache.addImage("wanted.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 20);
    EXPECT_EQ(cache.decodedOnTake(), onTake0 + 1);
    EXPECT_EQ(cache.decodedInline(), inline0);
    cache.holdPreloads(false);
    cache.waitForPreloads();
    ASSERT_NE(cache.addImage("first.png"), nullptr);
    EXPECT_EQ(cache.decodedOnTake(), onTake0 + 1) << "decoded by a loader";
}

// A list is read again when its file changes or another one is found by
// the name: the images queued are those it names now.
TEST_F(SpriteTest, APreloadListIsReadAgainOnceItsFileChanges) {
    for (const char* n : {"one.png", "two.png", "three.png"}) writeImage(n, 8, 8);
    TextureCache& cache = TextureCache::instance();
    auto writeList = [&](const std::string& where, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(where).parent_path());
        std::ofstream(where, std::ios::binary | std::ios::trunc) << text;
    };
    // Queued (so taken from the queue) or not (read at the take).
    auto queued = [&](const char* name) {
        const std::size_t onTake = cache.decodedOnTake();
        EXPECT_NE(cache.addImage(name), nullptr) << name;
        return cache.decodedOnTake() == onTake + 1;
    };
    const std::string list = root + "/data/names.txt";
    cache.holdPreloads(true);
    writeList(list, "one.png\n");
    ASSERT_TRUE(cache.preloadList("names.txt"));
    EXPECT_TRUE(queued("one.png"));
    writeList(list, "# now\ntwo.png\n");
    ASSERT_TRUE(cache.preloadList("names.txt"));
    EXPECT_TRUE(queued("two.png"));
    // The same name found under a search path before the other.
    writeList(root + "/hd/names.txt", "three.png\n");
    ASSERT_TRUE(cache.preloadList("names.txt"));
    EXPECT_TRUE(queued("three.png"));
    std::filesystem::remove(root + "/hd/names.txt");
    std::filesystem::remove(list);
    EXPECT_FALSE(cache.preloadList("names.txt"));
    cache.holdPreloads(false);
}

TEST_F(SpriteTest, TheImagesHeldStayWithinTheByteBudget) {
    // 40 x 40 pixels: 6,400 bytes each; a budget for three.
    TextureCache& cache = TextureCache::instance();
    const std::size_t budget = cache.byteBudget();
    for (const char* n : {"a.png", "b.png", "c.png", "d.png", "e.png"}) writeImage(n, 40, 40);
    cache.setByteBudget(3 * 6400);
    Sprite* shown = Sprite::create("a.png");
    scene->addChild(shown);
    for (const char* n : {"b.png", "c.png", "d.png"}) ASSERT_NE(cache.addImage(n), nullptr);
    AutoreleasePool::instance().drain();
    cache.preload({"e.png"});
    cache.waitForPreloads();
    cache.addImage("c.png");   // used again: younger than b and d
    cache.preload({"e.png"});  // the budget is kept after each change
    EXPECT_LE(cache.bytesHeld(), 3u * 6400);
    // What is shown stays; what nothing shows goes, the longest unused first.
    EXPECT_NE(cache.textureForKey("a.png"), nullptr);
    EXPECT_EQ(cache.textureForKey("b.png"), nullptr);
    EXPECT_NE(cache.textureForKey("c.png"), nullptr);
    cache.setByteBudget(budget);
}

}  // namespace visualstest

namespace visualstest {

TEST_F(SpriteTest, DroppedLargeImagesAreFreedOffTheCallersThread) {
    // 256 x 200 pixels: 204,800 bytes, in pages of their own; 16 x 16 is small.
    TextureCache& cache = TextureCache::instance();
    for (const char* n : {"big1.png", "big2.png", "big3.png"}) writeImage(n, 256, 200);
    writeImage("small.png", 16, 16);
    cache.preload({"big1.png", "big2.png", "small.png"});
    cache.waitForPreloads();
    ASSERT_NE(cache.addImage("big3.png"), nullptr);
    AutoreleasePool::instance().drain();
    WaitForReleasedPixels();
    const ReleasedPixels before = ReleasedOffThread();
    // Two scenes later nothing asks for them: the preloaded images and the
    // texture only the cache holds go.
    cache.beginScene();
    cache.beginScene();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.bytesHeld(), 0u);
    WaitForReleasedPixels();
    const ReleasedPixels after = ReleasedOffThread();
    EXPECT_EQ(after.buffers - before.buffers, 3u) << "the small image is freed at once";
    EXPECT_GE(after.bytes - before.bytes, 3u * 204800);
}

TEST_F(SpriteTest, APreloadedLargeTranslucentImageComesWithItsAlphaRuns) {
    // 300 x 300 with a clear band: large enough for runs. The loader finds
    // them with the decode; an image decoded on the spot finds them when
    // first drawn. Runs kept with the pixels come back with them.
    TextureCache& cache = TextureCache::instance();
    for (const char* n : {"pre.png", "spot.png"}) {
        Image img(300, 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 100; x < 300; ++x) img.pixel(x, y)[3] = 128;
        ASSERT_TRUE(WriteImageFile(root + "/hd/" + n, img, ImageFormat::PNG));
    }
    cache.preload({"pre.png"});
    cache.waitForPreloads();
    Texture2D* pre = cache.addImage("pre.png");
    Texture2D* spot = cache.addImage("spot.png");
    ASSERT_NE(pre, nullptr);
    ASSERT_NE(spot, nullptr);
    EXPECT_TRUE(pre->alphaRunsKnown());
    EXPECT_FALSE(spot->alphaRunsKnown());
    const AlphaRuns* runs = pre->alphaRuns();
    ASSERT_NE(runs, nullptr);
    const AlphaRuns expected = FindAlphaRuns(pre->pixels().data(), 300, 300);
    EXPECT_EQ(runs->rowStart, expected.rowStart);
    EXPECT_EQ(runs->runs, expected.runs);
    ASSERT_NE(spot->alphaRuns(), nullptr);
    EXPECT_EQ(spot->alphaRuns()->runs, expected.runs);
    // Asked for again, dropped by the purge: kept decoded with its runs.
    cache.preload({"spot.png"});
    AutoreleasePool::instance().drain();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.count(), 0u);
    Texture2D* again = cache.addImage("spot.png");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->alphaRunsKnown());
    ASSERT_NE(again->alphaRuns(), nullptr);
    EXPECT_EQ(again->alphaRuns()->runs, expected.runs);
}

}  // namespace visualstest
