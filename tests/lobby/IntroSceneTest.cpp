// The lobby scene: first entry and return builds, the floor view, the lobby
// pause and the memory purge.

#include "IntroFixture.h"

TEST_F(IntroTest, ReturnBuildsTheFloorViewAtOnce) {
    Intro* intro = Return(23);
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(Shows("portal.png"));
    EXPECT_TRUE(ShowsText("B23F"));
    EXPECT_EQ(intro->getChildByTag(LOBBY_TAG_LOGO), nullptr);
}
