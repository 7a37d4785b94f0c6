// The frame signature against the renderer: a change it does not see leaves
// the picture as it was, and every change that shows is seen.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VisualsFixture.h"
#include "platform/visuals/FrameSignature.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Renderer.h"
#include "platform/visuals/ScrollView.h"

namespace visualstest {

namespace {

// Builds a small scene, records its frame signature and a software-rendered picture, makes one
// change and looks at both again. Tables of cases drive the first two tests: each case holds a
// closure that alters the scene and the answer expected of the signature. The fixture rebuilds the
// scene for each case, so changes do not add up. Signature and renderer work at the same two
// pixels a point, which lets their answers be compared. The last test covers a scene left alone
// and a null scene.
Texture2D* Checker() {
    std::vector<std::uint8_t> px(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        // With an even width, mirroring swaps dark and light: column 0 goes to column 7, which has
        // the other parity. That is what makes the flip case visible; a symmetric pattern would
        // look the same flipped.
        const bool dark = ((i % 8) + (i / 8)) % 2 == 0;
        for (int k = 0; k < 3; ++k) px[i * 4 + k] = dark ? 40 : 220;
        px[i * 4 + 3] = 255;
    }
    return Texture2D::create(8, 8, std::move(px), "checker");
}

}  // namespace

class FrameSignatureTest : public VisualsTest {
  protected:
    void SetUp() override {
        VisualsTest::SetUp();
        scene->addChild(LayerColor::create(Color4B(20, 30, 60, 255), 80, 60));
        sprite = Sprite::createWithTexture(Checker());
        sprite->setPosition(Vec2(20, 20));
        scene->addChild(sprite, 1);
        label = LabelTTF::create("12", "x", 12);
        label->setPosition(Vec2(50, 40));
        scene->addChild(label, 2);
        Node* list = LayerColor::create(Color4B(200, 80, 80, 255), 40, 40);
        inList = Sprite::createWithTexture(Checker());
        inList->setPosition(Vec2(10, 10));
        list->addChild(inList);
        view = ScrollView::create(Size(16, 16), list);
        view->setContentSize(Size(40, 40));
        view->setPosition(Vec2(50, 4));
        scene->addChild(view, 3);
        step(0);
    }
    // A new renderer and an opaque black clear for each call keep pixels of an earlier picture out
    // of this one. At 2 pixels a point, 160 x 120 pixels show 80 x 60 points, the size of the
    // bottom colour layer.
    Image render() {
        SoftwareRenderer r(160, 120, 2.0f);
        r.clear(Color4B(0, 0, 0, 255));
        r.render(scene);
        return r.image();
    }
    // The scale must stay equal to the one in render(), since it decides which moves are smaller
    // than a pixel.
    std::uint64_t signature() { return FrameSignature(scene, 2.0f); }

    // These point into the current tree and are replaced by each SetUp().
    Sprite* sprite = nullptr;
    LabelTTF* label = nullptr;
    Sprite* inList = nullptr;
    ScrollView* view = nullptr;
};

TEST_F(FrameSignatureTest, SeesWhatChangesThePictureAndOnlyThat) {
    struct Case {
        const char* what;
        std::function<void()> change;
        // The expected answer of the signature, not of the picture.
        bool shows;
    };
    // The closures capture the fixture, not the nodes, so they act on the nodes of the latest
    // SetUp(). The first move is 0.2 and 0.15 points, or 0.4 and 0.3 pixels; the second is 0.5
    // points, exactly one pixel.
    const std::vector<Case> cases = {
        {"nothing", [] {}, false},
        {"a move within a pixel", [this] { sprite->setPosition(Vec2(20.2f, 19.85f)); }, false},
        {"a move by a pixel", [this] { sprite->setPosition(Vec2(20.5f, 20)); }, true},
        {"a bigger move", [this] { sprite->setPosition(Vec2(30, 20)); }, true},
        {"opacity", [this] { sprite->setOpacity(100); }, true},
        {"hidden", [this] { sprite->setVisible(false); }, true},
        {"tint", [this] { sprite->setColor(Color3B(255, 0, 0)); }, true},
        {"scale", [this] { sprite->setScale(1.5f); }, true},
        {"turn", [this] { sprite->setRotation(45); }, true},
        {"flip", [this] { sprite->setFlipX(true); }, true},
        {"text of the same size", [this] { label->setString("13"); }, true},
        {"the same text again", [this] { label->setString("12"); }, false},
        {"z order", [this] { scene->reorderChild(sprite, 5); }, true},
        {"a new child", [this] { scene->addChild(Sprite::createWithTexture(Checker()), 4); }, true},
        {"a child removed", [this] { scene->removeChild(label); }, true},
        {"scrolled", [this] { view->setContentOffset(Vec2(-6, -4)); }, true},
        {"moved inside the clip", [this] { inList->setPosition(Vec2(12, 10)); }, true},
        {"moved outside the clip", [this] { inList->setPosition(Vec2(35, 35)); }, true},
        {"the scene moved", [this] { scene->setPosition(Vec2(3, 0)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest has already run SetUp() before the body and runs TearDown() after it, so the
        // fixture must bear each of them twice in a row.
        SetUp();
        const std::uint64_t before = signature();
        const Image picture = render();
        c.change();
        const bool seen = signature() != before;
        const bool shown = render().rgba != picture.rgba;
        EXPECT_EQ(seen, c.shows);
        // The picture is held against the signature in one direction: an unchanged signature
        // demands an unchanged picture, while a changed one is checked against the table alone.
        if (!seen) {
            EXPECT_FALSE(shown) << "a change the signature missed shows";
        }
        TearDown();
    }
}

// What the frame does not show does not count: a call wholly under a later
// opaque image or fill, clipped away or off the screen.
TEST_F(FrameSignatureTest, LeavesOutWhatTheFrameDoesNotShow) {
    struct Case {
        const char* what;
        bool backdrop;  // an opaque image over the lower left 60 x 50 points, drawn last
        std::function<void()> change;
        bool shows;
    };
    // The last case reaches the backdrop as the scene's last child, so nothing may be added after
    // it or above its z order.
    const std::vector<Case> cases = {
        {"a move under the backdrop", true, [this] { sprite->setPosition(Vec2(24, 22)); }, false},
        {"a new frame under the backdrop", true, [this] { sprite->setOpacity(90); }, false},
        {"a move out from under it", true, [this] { sprite->setPosition(Vec2(58, 20)); }, true},
        {"a move off the screen", false, [this] { sprite->setPosition(Vec2(-200, 20)); }, true},
        {"a move off the screen, further", false, [this] { sprite->setPosition(Vec2(-400, 20)); }, false},
        {"a move clipped away", false, [this] { inList->setPosition(Vec2(30, 30)); }, false},
        {"a move into the clip", false, [this] { inList->setPosition(Vec2(2, 2)); }, true},
        {"the backdrop made see-through", true, [this] { scene->getChildren().back()->setVisible(false); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        inList->setPosition(Vec2(28, 28));  // clipped away: the view shows (0..16, 0..16) of the list
        // This case must start off the screen, so that the move from -200 to -400 has both ends
        // out of sight. The std::string makes the comparison one of text, not of pointers.
        if (c.what == std::string("a move off the screen, further")) sprite->setPosition(Vec2(-200, 20));
        if (c.backdrop) {
            std::vector<std::uint8_t> px(120 * 100 * 4, 255);
            Sprite* cover = Sprite::createWithTexture(Texture2D::create(120, 100, std::move(px), "cover"));
            cover->setAnchorPoint(Vec2(0, 0));
            cover->setPosition(Vec2(0, 0));
            // Z order 10 lies above the 1, 2 and 3 used in SetUp(), so the cover is drawn over the
            // sprite, the label and the view.
            scene->addChild(cover, 10);
        }
        // The starting positions and the cover have to be in place before this step and the first
        // signature, or they would count as part of the change.
        step(0);
        const std::uint64_t before = signature();
        const Image picture = render();
        c.change();
        const bool seen = signature() != before;
        EXPECT_EQ(seen, c.shows);
        if (!seen) {
            EXPECT_EQ(render().rgba, picture.rgba) << "a change the signature missed shows";
        }
        TearDown();
    }
}

TEST_F(FrameSignatureTest, AStillTreeKeepsItsSignature) {
    const std::uint64_t s = signature();
    // Frames that pass without a change to the tree must not enter the signature.
    step(1.0f / 60, 10);
    EXPECT_EQ(signature(), s);
    // A null scene is valid input: it gives a repeatable value, different from that of the
    // fixture's scene.
    EXPECT_EQ(FrameSignature(nullptr, 2.0f), FrameSignature(nullptr, 2.0f));
    EXPECT_NE(FrameSignature(nullptr, 2.0f), s);
}

}  // namespace visualstest
