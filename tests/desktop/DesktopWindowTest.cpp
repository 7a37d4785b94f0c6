// Where a press in the window lands in the game: on the letterboxed picture
// it is a touch at that design point; in the bars beside or above it, none.

#include <gtest/gtest.h>

#include "platform/desktop/DesktopWindow.h"

namespace {

TEST(DesktopWindowTest, PressesInTheLetterboxBarsAreNoTouch) {
    struct Case {
        int x, y;
        bool touch;
        float gx, gy;
    } cases[] = {
        {0, 0, true, 0, 700},                                // top left corner of the picture
        {393, 699, true, 393, 1},                            // bottom right pixel
        {197, 350, true, 197, 350}, {-1, 350, false, 0, 0},  // the bar on the left
        {394, 350, false, 0, 0},                             // the bar on the right
        {-80, -5, false, 0, 0},     {100, -1, false, 0, 0},  // above
        {100, 700, false, 0, 0},                             // below
        {5000, 5000, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        auto p = engine::DesignPoint(c.x, c.y, 394, 700);
        ASSERT_EQ(p.has_value(), c.touch);
        if (p) {
            EXPECT_EQ(p->x, c.gx);
            EXPECT_EQ(p->y, c.gy);
        }
    }
}

}  // namespace
