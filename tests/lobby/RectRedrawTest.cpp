// The window's software path over the real lobby: every frame redrawn only
// where it changed (at a window's pixel size, not the design's) equals the
// same frame redrawn whole, through the title, the first play's crawl, the
// floor view and a panel scrolled over the moving lobby. With the panel
// open, what moves under it is not part of the picture: no frame changes.

#include <gtest/gtest.h>

#include <cstring>

#include "LobbyFixture.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/RectRedraw.h"
#include "platform/desktop/SceneProbe.h"
#include "platform/visuals/FrameSignature.h"
#include "platform/visuals/Renderer.h"
#include "platform/visuals/ScrollView.h"
#include "state/records/GameHelperData.h"

namespace lobbytest {

class RectRedrawTest : public LobbyFixture {
  protected:
    // One frame as the window draws it; false when the picture did not
    // change. Every few drawn frames it is checked against a whole redraw.
    bool Frame() {
        engine::Scene* scene = RunningScene();
        recorder.record(scene, box.w, box.h, box.scale, true);
        std::uint64_t all = 0;
        for (const auto& c : recorder.calls()) all = all * 1099511628211ull + c.hash;
        if (all != lastAll) ++changedAll;
        lastAll = all;
        const std::uint64_t signature = recorder.signature() ^ reinterpret_cast<std::uintptr_t>(scene);
        if (drawnOnce && signature == last) return false;
        drawnOnce = true;
        last = signature;
        const auto& rects = redraw.draw(scene, recorder);
        ++drawn;
        if (!redraw.lastWasWhole()) {
            ++partial;
            long area = 0;
            for (const auto& r : rects) area += r.area();
            partialArea += static_cast<double>(area) / (box.w * box.h);
        }
        if (drawn % 3 == 0) Check();
        return true;
    }
    void Check() {
        engine::SoftwareRenderer whole(box.w, box.h, box.scale);
        whole.clear(engine::Color4B(0, 0, 0, 255));
        whole.render(RunningScene());
        if (whole.image().rgba == redraw.image().rgba) return;
        engine::PixelBox off{box.w, box.h, 0, 0};
        long n = 0;
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x)
                if (std::memcmp(whole.image().pixel(x, y), redraw.image().pixel(x, y), 4) != 0) {
                    ++n;
                    off = off.unite(engine::PixelBox{x, y, x + 1, y + 1});
                }
        FAIL() << "frame " << drawn << ": " << n << " pixels differ from a whole redraw, within (" << off.x0
               << "," << off.y0 << ")-(" << off.x1 << "," << off.y1 << ")";
    }
    int Play(int frames) {
        int changed = 0;
        for (int i = 0; i < frames && !HasFatalFailure(); ++i) {
            Frames(1);
            changed += Frame() ? 1 : 0;
        }
        return changed;
    }
    void TapImage(const std::string& name) {
        engine::Node* n = engine::SceneProbe::FindImage(RunningScene(), name);
        ASSERT_NE(n, nullptr) << name;
        Touch()->tap(engine::SceneProbe::WorldCentre(n));
    }

    // A 518 x 921 window, as a desktop gives one.
    engine::Letterbox box = engine::FitPicture(518, 921, 394, 700);
    engine::RectRedraw redraw{box.w, box.h, box.scale};
    engine::FrameRecorder recorder;
    std::uint64_t last = 0, lastAll = 0;
    int changedAll = 0;  // frames where any call changed, shown or not
    bool drawnOnce = false;
    int drawn = 0, partial = 0;
    double partialArea = 0;
};

TEST_F(RectRedrawTest, RectanglesRedrawnEqualTheWholeFrame) {
    Launch();
    Play(200);  // the title
    TapImage("block_ad_Bt.png");
    Play(600);  // the first play's crawl, the walk-in, the dialogue
    ASSERT_FALSE(HasFatalFailure());
    Play(240);  // the floor view
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(partial, drawn / 3) << "most frames were drawn whole";
    EXPECT_LT(partialArea / std::max(1, partial), 0.3) << "a partial redraw covers much of the frame";
}

TEST_F(RectRedrawTest, APanelOverTheMovingLobbyHoldsThePicture) {
    Launch();
    HelperData().INTRO_G = true;
    HelperData().nMineG = 50;
    Stage().nNowB = 12;
    Play(200);
    TapImage("block_ad_Bt.png");
    Play(180);
    TapImage("main_btn_l.png");
    Play(60);  // the panel opens
    ASSERT_FALSE(HasFatalFailure());
    const int drawnBefore = drawn, allBefore = changedAll;
    // The panel's own dwarves and clock move; the portal, the stars and the
    // walkers under it would change every frame.
    const int changed = Play(300);
    EXPECT_EQ(changedAll - allBefore, 300);
    EXPECT_LT(changed, 100) << "the lobby under the panel is drawn";
    // The list scrolled by the wheel: redrawn by rectangles too.
    ASSERT_TRUE(engine::ScrollWheelAt(RunningScene(), engine::Vec2(200, 250), 0, -2));
    Play(30);
    EXPECT_GT(drawn, drawnBefore);
}

}  // namespace lobbytest
