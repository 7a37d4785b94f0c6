// The software renderer against a stored picture, and render-to-texture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "VisualsFixture.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/RenderTexture.h"
#include "platform/visuals/Renderer.h"
#include "platform/visuals/ScrollView.h"

namespace visualstest {

namespace {

// 16 x 16 pixels: red, green, blue and half-transparent white quarters.
Texture2D* QuarterTexture() {
    std::vector<std::uint8_t> px(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = &px[(y * 16 + x) * 4];
            int q = (y < 8 ? 0 : 2) + (x < 8 ? 0 : 1);
            const std::uint8_t c[4][4] = {
                {230, 30, 30, 255}, {30, 200, 30, 255}, {40, 60, 230, 255}, {255, 255, 255, 128}};
            for (int k = 0; k < 4; ++k) p[k] = c[q][k];
        }
    return Texture2D::create(16, 16, std::move(px), "quarters");
}

// Draws the tree into r call by call, as a visit would order them, with no
// cover or band work: what a visit must paint the same.
void DrawCallByCall(Node* n, const AffineTransform& parent, SoftwareRenderer& r) {
    if (!n->isVisible()) return;
    const AffineTransform m = parent.concat(n->nodeToParentTransform());
    const std::vector<Node*> kids = n->getChildren();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getZOrder() < 0; ++i) DrawCallByCall(kids[i], m, r);
    n->draw(r, m);
    for (; i < kids.size(); ++i) DrawCallByCall(kids[i], m, r);
}

}  // namespace

class RenderTest : public VisualsTest {
  protected:
    // A fixed 100 x 80 point scene: colour layer, rotated, flipped and tinted
    // sprites, a stroked label, a clipping scroll view and particles.
    void buildScene() {
        scene->addChild(LayerColor::create(Color4B(30, 40, 70, 255), 100, 80));
        Texture2D* tex = QuarterTexture();
        Sprite* a = Sprite::createWithTexture(tex);
        a->setPosition(Vec2(25, 45));
        a->setRotation(30);
        a->setScale(1.5f);
        scene->addChild(a, 1);
        Sprite* b = Sprite::createWithTexture(tex);
        b->setPosition(Vec2(75, 60));
        b->setFlipX(true);
        b->setOpacity(160);
        b->setColor(Color3B(255, 200, 100));
        scene->addChild(b, 1);

        LabelTTF* l = LabelTTF::create("Ag 7", "x", 14);
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(Vec2(4, 4));
        l->setColor(Color3B(255, 230, 0));
        l->enableStroke(Color3B::Black(), 1.5f);
        scene->addChild(l, 2);

        Node* list = LayerColor::create(Color4B(200, 80, 80, 255), 60, 60);
        Sprite* inList = Sprite::createWithTexture(tex);
        inList->setAnchorPoint(Vec2(0, 0));
        inList->setPosition(Vec2(30, 30));
        list->addChild(inList);
        ScrollView* view = ScrollView::create(Size(30, 30), list);
        view->setContentSize(Size(60, 60));
        view->setContentOffset(Vec2(-10, -20));
        view->setPosition(Vec2(62, 6));
        scene->addChild(view, 3);

        ParticleSystem* p = ParticleSystem::createWithTotalParticles(20);
        p->setRandomSeed(1234);
        p->setLife(1);
        p->setSpeed(20);
        p->setAngleVar(180);
        p->setStartSize(6);
        p->setStartColor(Color4F(1, 0.6f, 0.2f, 1));
        p->setEndColor(Color4F(1, 0.2f, 0, 0));
        p->setBlendAdditive(true);
        p->setPosition(Vec2(50, 25));
        scene->addChild(p, 4);
        for (int i = 0; i < 30; ++i) p->update(1.0f / 60);
    }
};

TEST_F(RenderTest, SmallSceneMatchesTheStoredPicture) {
    if (FontLibrary::DefaultFontPath().empty()) GTEST_SKIP() << "no default font installed";
    buildScene();
    SoftwareRenderer r(200, 160, 2.0f);
    r.clear(Color4B(0, 0, 0, 255));
    r.render(scene);

    const std::string golden = std::string(EF_SOURCE_DIR) + "/tests/visuals/golden/small_scene.png";
    const std::string actualDir = std::string(EF_BINARY_DIR) + "/golden_actual";
    if (std::getenv("EF_UPDATE_GOLDEN")) {
        ASSERT_TRUE(WriteImageFile(golden, r.image(), ImageFormat::PNG));
    }
    Image expected;
    bool have = ReadImageFile(golden, expected);
    int differing = -1;
    if (have && expected.width == r.width() && expected.height == r.height()) {
        differing = 0;
        for (std::size_t i = 0; i < expected.rgba.size(); i += 4) {
            int worst = 0;
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(expected.rgba[i + k] - r.image().rgba[i + k]));
            if (worst > 6) ++differing;
        }
    }
    const int allowed = r.width() * r.height() / 200;  // 0.5 %
    if (differing < 0 || differing > allowed) {
        std::filesystem::create_directories(actualDir);
        WriteImageFile(actualDir + "/small_scene.png", r.image(), ImageFormat::PNG);
        FAIL() << "render differs from " << golden << " (" << differing << " pixels); actual picture in "
               << actualDir << "/small_scene.png (EF_UPDATE_GOLDEN=1 stores it)";
    }
}

TEST_F(RenderTest, PictureDoesNotDependOnTheNumberOfThreads) {
    buildScene();
    // Spread the scene over the whole screen.
    scene->setScale(3.5f);
    std::vector<std::uint8_t> first;
    for (int threads : {1, 3, 8}) {
        SoftwareRenderer r = SoftwareRenderer::ForDirector();
        ASSERT_EQ(r.width(), 788);
        ASSERT_EQ(r.height(), 1400);
        r.setThreadCount(threads);
        r.render(scene);
        if (first.empty())
            first = r.image().rgba;
        else
            EXPECT_TRUE(first == r.image().rgba) << threads << " threads";
    }
}

// What an opaque backdrop covers is skipped; the picture is the one drawn
// call by call (on one thread, outside a visit).
TEST_F(RenderTest, CallsUnderAnOpaqueBackdropAreSkippedWithoutChangingThePicture) {
    std::vector<std::uint8_t> solid(16 * 16 * 4, 255);
    for (std::size_t i = 0; i < solid.size(); i += 4) solid[i] = 90;
    Texture2D* back = Texture2D::create(16, 16, std::move(solid), "backdrop");
    ASSERT_TRUE(back->isOpaque());
    scene->addChild(LayerColor::create(Color4B(30, 40, 70, 255), 100, 80));
    for (int i = 0; i < 6; ++i) {
        Sprite* s = Sprite::createWithTexture(QuarterTexture());
        s->setPosition(Vec2(10.0f + 16.5f * static_cast<float>(i), 20.0f + 9.0f * static_cast<float>(i)));
        s->setRotation(static_cast<float>(i * 15));
        scene->addChild(s, i % 2);
    }
    struct Case {
        float x, scale, rotation;
        std::uint8_t opacity;
    };
    // Covering all, half (at a fractional place), turned, translucent.
    for (const Case& c :
         {Case{50, 8, 0, 255}, Case{70.3f, 2.6f, 0, 255}, Case{50, 8, 10, 255}, Case{50, 8, 0, 200}}) {
        Sprite* top = Sprite::createWithTexture(back);
        top->setPosition(Vec2(c.x, 40.3f));
        top->setScale(c.scale);
        top->setRotation(c.rotation);
        top->setOpacity(c.opacity);
        scene->addChild(top, 1);
        SoftwareRenderer visit(100, 80, 2), each(100, 80, 2);
        visit.setThreadCount(1);
        visit.render(scene);
        DrawCallByCall(scene, AffineTransform::Identity(), each);
        EXPECT_TRUE(visit.image().rgba == each.image().rgba) << c.x << " " << c.scale << " " << c.rotation;
        top->removeFromParent();
    }
}

// Backdrops that cover the calls before them only in part: within each band
// the covered part is skipped; the picture is the one drawn call by call,
// whatever the number of threads.
TEST_F(RenderTest, CallsPartlyUnderOpaqueBackdropsAreCutWithoutChangingThePicture) {
    auto solid = [](std::uint8_t red) {
        std::vector<std::uint8_t> px(16 * 16 * 4, 255);
        for (std::size_t i = 0; i < px.size(); i += 4) px[i] = red;
        return Texture2D::create(16, 16, std::move(px), "solid");
    };
    scene->addChild(LayerColor::create(Color4B(30, 40, 70, 255), 100, 80));
    for (int i = 0; i < 12; ++i) {
        Sprite* s = Sprite::createWithTexture(QuarterTexture());
        s->setPosition(Vec2(6.0f + 8.5f * static_cast<float>(i), 8.0f + 6.0f * static_cast<float>(i)));
        s->setScale(1.0f + 0.25f * static_cast<float>(i % 4));
        s->setRotation(static_cast<float>(i % 3) * 20);
        scene->addChild(s, 0);
    }
    // The top half, the left third, a block in the middle (each drawn after
    // the sprites, the middle one between two of them) and a fractional
    // place.
    Sprite* top = Sprite::createWithTexture(solid(90));
    top->setAnchorPoint(Vec2(0, 0));
    top->setPosition(Vec2(0, 40.3f));
    top->setScale(100.0f / 16, 40.0f / 16);
    scene->addChild(top, 1);
    Sprite* left = Sprite::createWithTexture(solid(160));
    left->setAnchorPoint(Vec2(0, 0));
    left->setPosition(Vec2(-0.4f, 0));
    left->setScale(33.3f / 16, 80.0f / 16);
    scene->addChild(left, 2);
    Sprite* middle = Sprite::createWithTexture(solid(220));
    middle->setPosition(Vec2(60.2f, 30.7f));
    middle->setScale(1.7f);
    scene->addChild(middle, 0);
    // Opaque sprites at one texel a pixel, flipped or not, tinted or not,
    // under later ones side by side, a tinted opaque one and an opaque fill:
    // the rows left showing start and end inside them.
    std::vector<std::uint8_t> ramp(24 * 20 * 4, 255);
    for (std::size_t i = 0; i < ramp.size(); i += 4)
        ramp[i] = static_cast<std::uint8_t>(i / 4 % 24 * 10),
        ramp[i + 1] = static_cast<std::uint8_t>(i / 96 * 12);
    Texture2D* rampTex = Texture2D::create(24, 20, std::move(ramp), "ramp");
    ASSERT_TRUE(rampTex->isOpaque());
    for (int i = 0; i < 8; ++i) {
        Sprite* s = Sprite::createWithTexture(rampTex);  // 12 x 10 points
        s->setPosition(Vec2(52.3f + 3.7f * static_cast<float>(i), 12.6f + 2.1f * static_cast<float>(i)));
        s->setFlipX(i % 2 == 1);
        s->setFlipY(i % 4 == 3);
        if (i % 3 == 0) s->setColor(Color3B(200, 150, 90));
        scene->addChild(s, 3);
    }
    for (float x : {58.2f, 62.0f}) {  // inside the fourth and the fifth, before the next
        LayerColor* fill = LayerColor::create(Color4B(12, 200, 100, 255), 2, 9);
        fill->setPosition(Vec2(x, 14.2f));
        scene->addChild(fill, 3);
    }
    std::vector<std::uint8_t> first;
    for (int threads : {1, 4}) {
        SoftwareRenderer visit(200, 160, 2), each(200, 160, 2);
        visit.setThreadCount(threads);
        visit.render(scene);
        DrawCallByCall(scene, AffineTransform::Identity(), each);
        EXPECT_TRUE(visit.image().rgba == each.image().rgba) << threads << " threads";
    }
}

// An image's transparent margins (found when its texture is made) are not
// sampled: drawn in every way, it paints what the whole image paints.
TEST_F(RenderTest, TransparentMarginsAreSkippedWithoutChangingThePicture) {
    // 40 x 30 texels, content only in [9, 31) x [7, 20): half-transparent
    // edges, opaque inside.
    std::vector<std::uint8_t> px(40 * 30 * 4, 0);
    for (int y = 7; y < 20; ++y)
        for (int x = 9; x < 31; ++x) {
            std::uint8_t* p = &px[(y * 40 + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 6);
            p[1] = static_cast<std::uint8_t>(y * 9);
            p[2] = 140;
            p[3] = (x == 9 || x == 30 || y == 7 || y == 19) ? 100 : 255;
        }
    Texture2D* tex = Texture2D::create(40, 30, px, "margins");
    ASSERT_EQ(tex->alphaBox().x0, 9);
    ASSERT_EQ(tex->alphaBox().y0, 7);
    ASSERT_EQ(tex->alphaBox().x1, 31);
    ASSERT_EQ(tex->alphaBox().y1, 20);
    const PixelView whole{tex->pixels().data(), 40, 30, false};
    PixelView trimmed = whole;
    trimmed.boxX0 = 9, trimmed.boxY0 = 7, trimmed.boxX1 = 31, trimmed.boxY1 = 20;
    struct Case {
        float scale, rotation;
        bool flipX, flipY;
        Color4B tint;
        BlendMode blend;
        Rect src;
    };
    const Color4B white(255, 255, 255, 255);
    const Case cases[] = {
        {1, 0, false, false, white, BlendMode::Normal, Rect(0, 0, 40, 30)},
        {0.7f, 0, true, false, white, BlendMode::Normal, Rect(0, 0, 40, 30)},
        {1.37f, 0, false, true, Color4B(255, 255, 255, 150), BlendMode::Normal, Rect(0, 0, 40, 30)},
        {2.1f, 0, true, true, Color4B(200, 120, 255, 255), BlendMode::Normal, Rect(0, 0, 40, 30)},
        {1.2f, 0, false, false, Color4B(255, 200, 100, 180), BlendMode::Additive, Rect(0, 0, 40, 30)},
        {1, 33, false, false, white, BlendMode::Normal, Rect(0, 0, 40, 30)},
        {0.93f, 0, false, false, white, BlendMode::Normal, Rect(12.5f, 3, 25, 14.5f)},  // a frame inside
        {3.3f, 0, true, false, white, BlendMode::Normal, Rect(20, 15, 20, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.rotation << " " << c.flipX << c.flipY);
        SoftwareRenderer a(120, 90, 1), b(120, 90, 1);
        a.clear(Color4B(20, 30, 40, 255));
        b.clear(Color4B(20, 30, 40, 255));
        AffineTransform m = AffineTransform::Identity();
        m.a = m.d = c.scale;
        if (c.rotation != 0) {
            float rad = c.rotation * 3.14159265f / 180;
            m.a = std::cos(rad) * c.scale, m.b = -std::sin(rad) * c.scale;
            m.c = std::sin(rad) * c.scale, m.d = std::cos(rad) * c.scale;
        }
        m.tx = 13.3f, m.ty = 9.7f;
        const Rect dst(0, 0, c.src.size.width, c.src.size.height);
        a.drawImage(m, dst, whole, c.src, c.tint, c.flipX, c.flipY, c.blend);
        b.drawImage(m, dst, trimmed, c.src, c.tint, c.flipX, c.flipY, c.blend);
        EXPECT_TRUE(a.image().rgba == b.image().rgba);
    }
    // An image with nothing visible: an empty box, nothing drawn.
    std::vector<std::uint8_t> clear(8 * 8 * 4, 0);
    EXPECT_TRUE(Texture2D::create(8, 8, std::move(clear), "clear")->alphaBox().empty());
}

// Opaque images at one texel a pixel are copied (or tinted) row by row and
// four pixels at a time; the same texels marked as not opaque go through the
// texel-by-texel walk. Both paint the same pixels.
TEST_F(RenderTest, OpaqueImagesPaintWhatTheTexelWalkPaints) {
    // 37 x 23 texels (rows not a multiple of four), every one different.
    const int w = 37, h = 23;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>(y * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 7 + y), p[1] = static_cast<std::uint8_t>(y * 11 + 3);
            p[2] = static_cast<std::uint8_t>(x * y + 90), p[3] = 255;
        }
    const PixelView opaque{px.data(), w, h, true};
    const PixelView walked{px.data(), w, h, false};
    struct Case {
        float scale, ppp, x, y;
        bool flipX, flipY;
        Color4B tint;
        Rect src;
    };
    const Color4B white(255, 255, 255, 255), tinted(218, 85, 130, 255);
    const Rect whole(0, 0, w, h);
    const Case cases[] = {
        {1, 1, 13, 9, false, false, white, whole},
        {1, 1, 13.3f, 9.7f, true, false, white, whole},
        {1, 1, 13.5f, 9.5f, false, true, white, whole},
        {1, 1, 13.3f, 9.7f, true, true, tinted, whole},
        {1, 1, 14.6f, 8.2f, false, false, tinted, whole},
        {0.5f, 2, 20.25f, 11.1f, true, false, tinted, whole},  // one texel a pixel at two pixels a point
        {1, 1, -10.2f, 70.4f, true, false, white, whole},      // cut by the frame's edges
        {1, 1, 102.7f, -5.3f, false, false, tinted, whole},
        {1, 1, 13.3f, 9.7f, false, false, white, Rect(2.5f, 1, 30, 20)},  // a frame inside
        {1, 1, 13.3f, 9.7f, true, false, tinted, Rect(5, 3.25f, 29, 18)},
        {0.997f, 1, 13.3f, 9.7f, true, false, tinted, whole},  // not quite one texel a pixel
        {2, 1, 13.3f, 9.7f, true, false, white, whole},
        {1, 1, 13.3f, 9.7f, true, false, Color4B(255, 255, 255, 150), whole},  // translucent
        {1, 1, 13.3f, 9.7f, false, false, Color4B(200, 120, 255, 180), whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " at " << c.x << "," << c.y << " flips " << c.flipX
                                        << c.flipY << " tint " << int(c.tint.r) << " " << int(c.tint.a));
        SoftwareRenderer a(120, 90, c.ppp), b(120, 90, c.ppp);
        for (SoftwareRenderer* r : {&a, &b}) {
            r->clear(Color4B(20, 30, 40, 255));
            // Something beneath for the translucent cases to blend with.
            r->fillRect(AffineTransform::Identity(), Rect(0, 0, 30, 90), Color4B(200, 10, 60, 255));
        }
        AffineTransform m = AffineTransform::Identity();
        m.a = m.d = c.scale;
        m.tx = c.x, m.ty = c.y;
        const Rect dst(0, 0, c.src.size.width, c.src.size.height);
        a.drawImage(m, dst, opaque, c.src, c.tint, c.flipX, c.flipY, BlendMode::Normal);
        b.drawImage(m, dst, walked, c.src, c.tint, c.flipX, c.flipY, BlendMode::Normal);
        EXPECT_TRUE(a.image().rgba == b.image().rgba);
    }
}

// Runs of texels side by side are blended four pixels at a time over opaque
// pixels. A hair more than one texel a pixel, with the pixels' centres well
// inside their texels, samples the same texels one by one: both paint the
// same pixels, over opaque pixels and over translucent ones.
TEST_F(RenderTest, RunsBlendedFourAtATimePaintWhatOneByOnePaints) {
    const int w = 37, h = 9;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4),
        mask(static_cast<std::size_t>(w) * h);
    for (int i = 0; i < w * h; ++i) {
        std::uint8_t* p = &rgba[static_cast<std::size_t>(i) * 4];
        p[0] = static_cast<std::uint8_t>(i * 7), p[1] = static_cast<std::uint8_t>(i * 13 + 5);
        p[2] = static_cast<std::uint8_t>(i * 3 + 100);
        // Every alpha, 0 and 255 among them.
        p[3] = static_cast<std::uint8_t>(i % 5 == 0 ? 0 : i % 7 == 0 ? 255 : i * 29);
        mask[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 6 == 0   ? 0
                                                                      : i % 4 == 0 ? 255
                                                                                   : i * 41);
    }
    const PixelView image{rgba.data(), w, h, false}, coverage{mask.data(), w, h, false};
    struct Case {
        bool mask, flipX;
        Color4B tint;
    };
    const Case cases[] = {
        {false, false, Color4B(255, 255, 255, 255)}, {false, true, Color4B(255, 255, 255, 255)},
        {false, false, Color4B(255, 255, 255, 150)}, {false, true, Color4B(255, 255, 255, 77)},
        {true, false, Color4B(250, 200, 20, 255)},   {true, false, Color4B(30, 90, 250, 180)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mask ? "mask" : "image") << " flip " << c.flipX << " tint "
                                        << int(c.tint.r) << " " << int(c.tint.a));
        SoftwareRenderer fast(60, 30, 1), slow(60, 30, 1);
        // Beneath: translucent pixels on the left, opaque ones on the right.
        for (SoftwareRenderer* r : {&fast, &slow}) {
            Image& fb = r->image();
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 60; ++x) {
                    std::uint8_t* p = fb.pixel(x, y);
                    p[0] = static_cast<std::uint8_t>(x * 4), p[1] = static_cast<std::uint8_t>(y * 8),
                    p[2] = 60;
                    p[3] = x < 17 ? static_cast<std::uint8_t>(x * 15) : 255;
                }
        }
        for (SoftwareRenderer* r : {&fast, &slow}) {
            AffineTransform m = AffineTransform::Identity();
            // Pixel centres at nine tenths of their texels (one tenth when
            // flipped); one texel a pixel, or a hair more.
            m.tx = 10.6f, m.ty = 10.6f;
            if (r == &slow) m.a = 65536.0f / 65535;
            const Rect dst(0, 0, w, h);
            if (c.mask)
                r->drawAlphaMask(m, dst, coverage, c.tint);
            else
                r->drawImage(m, dst, image, Rect(0, 0, w, h), c.tint, c.flipX, false, BlendMode::Normal);
        }
        EXPECT_TRUE(fast.image().rgba == slow.image().rgba);
    }
}

// A clear made outside a visit waits: the next visit leaves it out where it
// paints opaque, a draw outside a visit or a look at the image applies it
// first. Each picture is the one of a clear made at once.
TEST_F(RenderTest, AClearThatWaitsGivesThePictureOfAClearMadeAtOnce) {
    std::vector<std::uint8_t> solid(16 * 16 * 4, 255);
    for (std::size_t i = 0; i < solid.size(); i += 4) solid[i] = 90, solid[i + 1] = 17;
    Texture2D* back = Texture2D::create(16, 16, std::move(solid), "backdrop");
    ASSERT_TRUE(back->isOpaque());
    struct Case {
        const char* name;
        std::function<void(Node*)> build;
    };
    const Case cases[] = {
        {"nothing drawn", [](Node*) {}},
        {"an opaque half",
         [&](Node* s) {
             Sprite* top = Sprite::createWithTexture(back);
             top->setAnchorPoint(Vec2(0, 0));
             top->setScale(100.0f / 16, 40.0f / 16);
             s->addChild(top);
         }},
        {"all opaque, a translucent layer above",
         [&](Node* s) {
             s->addChild(LayerColor::create(Color4B(10, 200, 30, 255), 100, 80));
             s->addChild(LayerColor::create(Color4B(255, 255, 255, 90), 50, 30));
         }},
        {"translucent only",
         [&](Node* s) {
             Sprite* q = Sprite::createWithTexture(QuarterTexture());
             q->setPosition(Vec2(50, 40));
             q->setScale(3);
             s->addChild(q);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* s = Scene::create();
        c.build(s);
        const Color4B first(1, 2, 3, 4), second(70, 80, 90, 200);
        // At once: applied by a look at the image before anything is drawn.
        SoftwareRenderer atOnce(200, 160, 2), waits(200, 160, 2);
        atOnce.clear(first);
        atOnce.clear(second);
        ASSERT_EQ(atOnce.image().pixel(0, 0)[0], 70);
        atOnce.render(s);
        // Waiting: the first clear gives way to the second, the visit takes it.
        waits.fillRect(AffineTransform::Identity(), Rect(0, 0, 100, 80), Color4B(255, 0, 0, 255));
        waits.clear(first);
        waits.clear(second);
        waits.render(s);
        EXPECT_TRUE(atOnce.image().rgba == waits.image().rgba);
        // A draw outside a visit blends over the clear.
        SoftwareRenderer direct(200, 160, 2), directAtOnce(200, 160, 2);
        direct.clear(second);
        directAtOnce.clear(second);
        ASSERT_EQ(directAtOnce.image().pixel(0, 0)[3], 200);
        for (SoftwareRenderer* r : {&direct, &directAtOnce}) {
            r->fillRect(AffineTransform::Identity(), Rect(0, 0, 10, 10), Color4B(255, 255, 255, 128));
            r->render(s);
        }
        EXPECT_TRUE(direct.image().rgba == directAtOnce.image().rgba);
        EXPECT_NE(direct.image().pixel(5, 155)[0], 70);
    }
}

TEST_F(RenderTest, ClippingHidesWhatLiesOutsideTheScrollView) {
    Node* list = LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
    ScrollView* view = ScrollView::create(Size(20, 20), list);
    view->setPosition(Vec2(10, 10));
    scene->addChild(view);
    SoftwareRenderer r(100, 100, 2);
    r.render(scene);
    auto alphaAt = [&](float x, float y) { return r.image().pixel(int(x * 2), int(100 - y * 2 - 1))[3]; };
    EXPECT_EQ(alphaAt(15, 15), 255);
    EXPECT_EQ(alphaAt(35, 35), 0);
    view->setClippingToBounds(false);
    SoftwareRenderer r2(100, 100, 2);
    r2.render(scene);
    EXPECT_EQ(r2.image().pixel(70, 30)[3], 255);
}

TEST_F(RenderTest, RenderTextureSavesIntoTheWritableFolder) {
    scene->addChild(LayerColor::create(Color4B(250, 10, 10, 255)));
    Sprite* s = Sprite::createWithTexture(QuarterTexture());
    s->setScale(10);
    s->setPosition(Vec2(197, 350));
    scene->addChild(s);
    Size vis = director()->getVisibleSize();
    RenderTexture* rt = RenderTexture::create(int(vis.width), int(vis.height));
    ASSERT_NE(rt, nullptr);
    rt->setPosition(Vec2(vis.width / 2, vis.height / 2));
    rt->visit(scene);  // outside begin/end: nothing
    EXPECT_EQ(rt->getImage().pixel(10, 10)[0], 0);
    rt->begin();
    rt->visit(director()->getRunningScene());
    rt->end();
    EXPECT_EQ(rt->getImage().width, 788);
    EXPECT_EQ(rt->getImage().height, 1400);

    struct Case {
        const char* file;
        ImageFormat format;
        int tolerance;
    };
    for (Case c : {Case{"ScreenShot.jpg", ImageFormat::JPEG, 40}, Case{"shot.png", ImageFormat::PNG, 0}}) {
        SCOPED_TRACE(c.file);
        std::string path = FileUtils::instance().getWritablePath() + c.file;
        ASSERT_TRUE(rt->saveToFile(c.file, c.format));
        EXPECT_EQ(RenderTexture::PathInWritableFolder(c.file), path);
        Image back;
        ASSERT_TRUE(ReadImageFile(path, back));
        ASSERT_EQ(back.width, 788);
        ASSERT_EQ(back.height, 1400);
        const std::uint8_t* corner = back.pixel(20, 20);  // red background
        EXPECT_NEAR(corner[0], 250, c.tolerance);
        EXPECT_NEAR(corner[1], 10, c.tolerance);
        // The sprite's top-left quarter (red) and top-right quarter (green) around the centre.
        const std::uint8_t* green = back.pixel(394 + 40, 700 - 40);
        EXPECT_NEAR(green[1], 200, c.tolerance);
        EXPECT_NEAR(green[0], 30, c.tolerance);
    }
    // Not written: folders in the name, or a writable folder that cannot exist.
    EXPECT_FALSE(rt->saveToFile("../escape.png", ImageFormat::PNG));
    EXPECT_FALSE(rt->saveToFile("", ImageFormat::PNG));
    writeFile("plainfile", "x");
    FileUtils::instance().setWritablePath(root + "/plainfile/sub/");
    EXPECT_FALSE(rt->saveToFile("ScreenShot.jpg", ImageFormat::JPEG));
}

}  // namespace visualstest
