// Where two recorded frames differ: the boxes of what one has and the other
// has not, and the whole frame when what both have is drawn in another order.

#include <gtest/gtest.h>

#include "platform/desktop/RectRedraw.h"

namespace {

using engine::DrawCall;
using engine::PixelBox;

// A call is known by its hash here: a drawing that moved gets a new number, as aMoved has 3 where
// a has 2, so a move counts as one call gone and one come, and both boxes are expected.
DrawCall Call(std::uint64_t hash, PixelBox box, bool shown = true) {
    DrawCall c;
    c.hash = hash;
    c.box = box;
    c.shown = shown;
    return c;
}

TEST(FrameDamageTest, BoxesOfWhatChanged) {
    const DrawCall back = Call(1, {0, 0, 100, 100});
    const DrawCall a = Call(2, {10, 10, 20, 20}), aMoved = Call(3, {60, 60, 70, 70});
    const DrawCall b = Call(4, {30, 30, 40, 40}), hidden = Call(5, {80, 0, 90, 10}, false);
    struct Case {
        const char* name;
        std::vector<DrawCall> before, after;
        // When this is set, the expected list is one box of the full 100 x 100 frame: so for the
        // swap, where no call came or went, and for the 100 x 90 call, which covers nine tenths.
        bool whole;
        std::vector<PixelBox> boxes;
    } cases[] = {
        {"nothing", {back, a, b}, {back, a, b}, false, {}},
        {"a move", {back, a, b}, {back, aMoved, b}, false, {{10, 10, 20, 20}, {60, 60, 70, 70}}},
        {"a call gone", {back, a, b}, {back, b}, false, {{10, 10, 20, 20}}},
        {"a call come", {back, b}, {back, b, a}, false, {{10, 10, 20, 20}}},
        {"a hidden call comes", {back, a}, {back, a, hidden}, false, {}},
        {"two calls swapped", {back, a, b}, {back, b, a}, true, {{0, 0, 100, 100}}},
        {"a repeated call gone", {back, a, a}, {back, a}, false, {{10, 10, 20, 20}}},
        {"boxes that touch joined", {back, a}, {back, Call(6, {20, 10, 30, 20})}, false, {{10, 10, 30, 20}}},
        {"most of the frame", {back}, {Call(7, {0, 0, 100, 90})}, true, {{0, 0, 100, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool whole = false;
        std::vector<PixelBox> boxes = engine::FrameDamage(c.before, c.after, 100, 100, &whole);
        EXPECT_EQ(whole, c.whole);
        ASSERT_EQ(boxes.size(), c.boxes.size());
        // Compared by index, so the order of the boxes counts too: for the move, the place left
        // comes before the place taken.
        for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_TRUE(boxes[i] == c.boxes[i]) << i;
    }
}

}  // namespace
