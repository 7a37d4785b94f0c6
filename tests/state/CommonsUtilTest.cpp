// Random numbers, countdown text, the safe formatter and the safe creators of Commons.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "GameStateFixture.h"
#include "platform/core/Clock.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"

class CommonsUtilTest : public GameStateFixture {};

TEST_F(CommonsUtilTest, GetRandomStaysInRangeAndRepeatsUnderASeed) {
    // Zero-based draws run from 0 to n - 1, the others from 1 to n; low and high are both
    // inclusive.
    struct Case {
        bool zeroBased;
        int n;
        int low, high;
    };
    // The last row uses the largest int, where computing n + 1 on the way would overflow; its
    // highest allowed result is 2147483646.
    for (const Case& c :
         {Case{false, 1, 1, 1}, Case{true, 1, 0, 0}, Case{false, 6, 1, 6}, Case{true, 6, 0, 5},
          Case{false, 100, 1, 100}, Case{true, 2147483647, 0, 2147483646}}) {
        SCOPED_TRACE(testing::Message() << c.zeroBased << " " << c.n);
        // Seeding afresh for each row makes its draws the same on every run, whatever the rows
        // before it drew.
        engine::Random::seed(11);
        std::set<int> seen;
        for (int i = 0; i < 600; ++i) {
            const int r = Commons::GetRandom(c.zeroBased, c.n);
            ASSERT_GE(r, c.low);
            ASSERT_LE(r, c.high);
            seen.insert(r);
        }
        // Full coverage is asked of the small ranges alone. With n = 6, 600 draws leave a gap with
        // next to no chance, while 600 draws from 100 values could well miss one.
        if (c.n <= 6) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(c.high - c.low + 1)) << "every value is drawn";
        }
    }

    auto draw = [] {
        engine::Random::seed(2024);
        // GetRandom also moves this counter, so it is reset together with the seed and both runs
        // start from the same state.
        Commons::nRandomCounter = 0;
        std::vector<int> v;
        for (int i = 0; i < 20; ++i) v.push_back(Commons::GetRandom(false, 1000));
        return v;
    };
    EXPECT_EQ(draw(), draw());
}

TEST_F(CommonsUtilTest, GetRandomWithNoRangeGivesTheLowEnd) {
    // The last value is INT_MIN, written as a difference because 2147483648 does not fit an int.
    // Zero and negative ranges still give the low end, 1 or 0.
    for (int n : {0, -1, -6, -2147483647 - 1}) {
        EXPECT_EQ(Commons::GetRandom(false, n), 1) << n;
        EXPECT_EQ(Commons::GetRandom(true, n), 0) << n;
    }
}

TEST_F(CommonsUtilTest, RandomCounterWrapsAboveOneBillion) {
    engine::Random::seed(5);
    // One billion itself is still allowed; the counter wraps only once it goes above that.
    Commons::nRandomCounter = 1000000000;
    // A single call may leave the counter where it is, so the loop repeats until it moves. The
    // limit of 50 keeps a counter that is stuck from hanging the test.
    for (int i = 0; i < 50 && Commons::nRandomCounter == 1000000000; ++i) Commons::GetRandom(false, 10);
    EXPECT_EQ(Commons::nRandomCounter, 0);
    Commons::GetRandom(false, 10);
    // Starting from 0, one call may add at most 6.
    EXPECT_LE(Commons::nRandomCounter, 6);
}

TEST_F(CommonsUtilTest, GetTimeStr) {
    struct Case {
        int seconds;
        const char* text;
    };
    // The text holds minutes and seconds, with whole hours left out: 3661 s leaves 1 minute and 1
    // second, "01:01", and 3600 s leaves nothing. Nothing left reads "OK", as zero and negative
    // values do.
    for (const Case& c : {Case{0, "OK"}, Case{59, "00:59"}, Case{65, "01:05"}, Case{600, "10:00"},
                          Case{3599, "59:59"}, Case{3600, "OK"}, Case{3661, "01:01"}, Case{-5, "OK"}})
        EXPECT_EQ(Commons::GetTimeStr(c.seconds), c.text) << c.seconds;
}

TEST_F(CommonsUtilTest, FormatTextFillsOnePlaceholderAndCopiesTheRest) {
    using Arg = Commons::FormatArg;
    struct Case {
        const char* format;
        Arg value;
        const char* text;
    };
    // The value goes to the first placeholder the formatter supports and is converted to its kind:
    // 41.9 under %d gives 41, "12abc" gives 12, and 1e30 stops at the largest 64-bit integer.
    // Later placeholders, and forms such as %n, %c, %*d or a three-digit width, are copied as text
    // without using up the value. Inserted text is not scanned again, so "%d %n" survives as a
    // value.
    const std::vector<Case> cases = {
        {"You got %s coins!", 1234.0, "You got 1234 coins!"},
        {"Available from floor %d", 200, "Available from floor 200"},
        {"%.0f coins", 41.111, "41 coins"},
        {"%ld / %lf", 5, "5 / %lf"},
        {"%lf", 2.5, "2.500000"},
        {"%d", 41.9, "41"},
        {"%d", -7.9, "-7"},
        {"%d", 1e30, "9223372036854775807"},
        {"%d", "12abc", "12"},
        {"%d", "none", "0"},
        {"%s", 2.5, "2.5"},
        {"%s", "text", "text"},
        {"%s", "%d %n", "%d %n"},
        {"%x %X %o %u", 255, "ff %X %o %u"},
        {"[%5d] [%-4d]", 42, "[   42] [%-4d]"},
        {"%05.1f", 3.14159, "003.1"},
        {"%+d", 3, "+3"},
        {"100%% sure: %d%%", 3, "100% sure: 3%"},
        {"no placeholder", 5, "no placeholder"},
        {"trailing %", 1, "trailing %"},
        {"%n %p %c %*d %d", 9, "%n %p %c %*d 9"},
        {"%123d|%d", 1, "%123d|1"},
        {"%.100f|%d", 1, "%.100f|1"},
        {"%lld %hhd", 8, "8 %hhd"},
        {"", 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Commons::FormatText(c.format, c.value), c.text) << c.format;
}

TEST_F(CommonsUtilTest, FormatTextFillsPlaceholdersInOrder) {
    EXPECT_EQ(Commons::FormatText("Now %d s, next %d s", {12, 10}), "Now 12 s, next 10 s");
    // A doubled percent sign becomes one and uses up no value. When the values run out, the
    // remaining placeholder stays in the text.
    EXPECT_EQ(Commons::FormatText("%s: %d%% %s", {"gems", 50}), "gems: 50% %s");
    EXPECT_EQ(Commons::FormatText("%d", std::vector<Commons::FormatArg>{}), "%d");
}

TEST_F(CommonsUtilTest, CreateSpriteFallsBackToBlankThenToAnEmptySprite) {
    engine::Sprite* real = Commons::CreateSprite("Energy_Yellow.png");
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->getImageName(), "Energy_Yellow.png");

    engine::Sprite* fallback = Commons::CreateSprite("no_such_image.png");
    // A missing image does not give null: blank.png takes its place, with a real size.
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getImageName(), "blank.png");
    EXPECT_GT(fallback->getContentSize().width, 0);

    testsupport::TempDir empty;
    engine::FileUtils::instance().setResourceRoots({empty.path()});
    // An empty resource folder is not enough, since blank.png was loaded just above and could
    // still come from a cache. Both caches are emptied so the last fallback is reached.
    engine::TextureCache::instance().removeAllTextures();
    engine::SpriteFrameCache::instance().purge();
    engine::Sprite* last = Commons::CreateSprite("no_such_image.png");
    ASSERT_NE(last, nullptr);
    // Even without blank.png the caller gets a sprite it can use, of size zero, and the log names
    // both images.
    EXPECT_EQ(last->getContentSize().width, 0);
    EXPECT_EQ(last->getContentSize().height, 0);
    EXPECT_TRUE(LogHas("CreateSprite: neither no_such_image.png nor blank.png"));
}

TEST_F(CommonsUtilTest, CreateImageMenuItemFallsBackAndKeepsTheCallback) {
    struct Target {
        int taps = 0;
        void Tap(engine::RefObject*) { ++taps; }
    } target;

    engine::MenuItemImage* real =
        Commons::CreateImageMenuItem("Energy_Yellow.png", "Energy_Green.png", &target, &Target::Tap);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->getNormalImage()->getImageName(), "Energy_Yellow.png");

    // One missing image is enough to replace the pair: the normal image exists, yet the item shows
    // blank.png.
    engine::MenuItemImage* fallback =
        Commons::CreateImageMenuItem("Energy_Yellow.png", "missing.png", &target, &Target::Tap);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getNormalImage()->getImageName(), "blank.png");
    // The first item was not activated, so the single tap counted here comes from the fallback
    // item.
    fallback->activate();
    EXPECT_EQ(target.taps, 1);

    testsupport::TempDir empty;
    engine::FileUtils::instance().setResourceRoots({empty.path()});
    engine::TextureCache::instance().removeAllTextures();
    engine::SpriteFrameCache::instance().purge();
    engine::MenuItemImage* last = Commons::CreateImageMenuItem("a.png", "b.png", &target, &Target::Tap);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getContentSize().width, 0);
    // An item without any picture still runs its callback, which brings the count to 2.
    last->activate();
    EXPECT_EQ(target.taps, 2);
    EXPECT_TRUE(LogHas("CreateImageMenuItem: neither a.png/b.png nor blank.png"));
}

TEST_F(CommonsUtilTest, LabelFontSizeAddsTheHostOffsetOfTheFont) {
    // This answer depends on the requested key. For other keys it returns the second argument, the
    // default the caller sent along, as if the host had no setting.
    host().registerMethod("getStringFromKey", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                          [](const std::vector<std::string>& args) -> std::optional<std::string> {
                              if (args.at(0) == "font_adjust") return std::string("3");
                              if (args.at(0) == "font_adjust2") return std::string("-2");
                              return args.at(1);
                          });
    struct Case {
        const char* font;
        float size;
    };
    // Two exact names take the first offset, 12 + 3 = 15; other names take the second, 12 - 2 =
    // 10. Letter case and the .ttf ending both matter, as the last two rows show.
    for (const Case& c : {Case{"Thonburi", 15}, Case{"NotoSans-Bold.ttf", 15}, Case{"NotoSans-Bold", 10},
                          Case{"thonburi", 10}}) {
        engine::LabelTTF* label = Commons::CreateTextLabel("abc", c.font, 12);
        ASSERT_NE(label, nullptr);
        EXPECT_FLOAT_EQ(label->getFontSize(), c.size) << c.font;
    }
    // The overload with a box and alignment applies the same offset: 20 + 3 = 23.
    engine::LabelTTF* box =
        Commons::CreateTextLabel("abc", "Thonburi", 20, engine::Size{100, 40}, engine::TextHAlignment::CENTER,
                                 engine::TextVAlignment::TOP);
    EXPECT_FLOAT_EQ(box->getFontSize(), 23);
    EXPECT_EQ(box->getHorizontalAlignment(), engine::TextHAlignment::CENTER);

    // Without a host there is no offset to add, so the requested size is used unchanged.
    engine::HostBridge::setBackend(nullptr);
    EXPECT_FLOAT_EQ(Commons::CreateTextLabel("abc", "Thonburi", 12)->getFontSize(), 12);
}
