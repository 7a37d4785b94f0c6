// Labels: sizes from the real font metrics, following the text at once.

#include <gtest/gtest.h>

#include <filesystem>

#include "VisualsFixture.h"
#include "platform/visuals/Font.h"
#include "platform/visuals/Label.h"

namespace visualstest {

class LabelTest : public VisualsTest {
  protected:
    void SetUp() override {
        VisualsTest::SetUp();
        if (FontLibrary::DefaultFontPath().empty()) GTEST_SKIP() << "no default font installed";
    }
};

TEST_F(LabelTest, SizeFollowsTheTextAtOnce) {
    LabelTTF* l = LabelTTF::create("1", "Thonburi", 20);
    ASSERT_NE(l, nullptr);
    Size one = l->getContentSize();
    EXPECT_GT(one.width, 0);
    EXPECT_GT(one.height, 0);

    struct Step {
        const char* text;
        int widthVsPrev;  // -1 narrower, 0 same, 1 wider
        int linesVsFirst;
    };
    const Step steps[] = {
        {"12345", 1, 1}, {"12345 67890", 1, 1}, {"12", -1, 1},         {"12\n345", 1, 2},
        {"", -1, 0},     {"héllo wörld", 1, 1}, {"héllo wörld", 0, 1},
    };
    Size prev = one;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        l->setString(s.text);
        Size now = l->getContentSize();
        if (s.widthVsPrev > 0) {
            EXPECT_GT(now.width, prev.width);
        } else if (s.widthVsPrev < 0) {
            EXPECT_LT(now.width, prev.width);
        } else {
            EXPECT_EQ(now.width, prev.width);
        }
        EXPECT_FLOAT_EQ(now.height, one.height * s.linesVsFirst);
        prev = now;
    }
    // Deterministic: the same text, font and size give the same size.
    EXPECT_EQ(LabelTTF::create("12345", "Thonburi", 20)->getContentSize(),
              LabelTTF::create("12345", "another name", 20)->getContentSize());
    // A bigger font is bigger.
    Size s20 = LabelTTF::create("Hp 100", "x", 20)->getContentSize();
    Size s30 = LabelTTF::create("Hp 100", "x", 30)->getContentSize();
    EXPECT_GT(s30.width, s20.width * 1.3f);
    EXPECT_GT(s30.height, s20.height * 1.3f);
    // Stroke draws around the glyphs; the size stays.
    LabelTTF* stroked = LabelTTF::create("Hp 100", "x", 20);
    stroked->enableStroke(Color3B::Black(), 2);
    EXPECT_EQ(stroked->getContentSize(), s20);
}

TEST_F(LabelTest, BoxLabelsTakeTheBoxAndWrapInsideIt) {
    LabelTTF* box =
        LabelTTF::create("short", "x", 12, Size(254, 120), TextHAlignment::CENTER, TextVAlignment::CENTER);
    EXPECT_EQ(box->getContentSize(), Size(254, 120));
    box->setString(
        "a much longer text that certainly needs more than one line in a box this wide, "
        "so it wraps at the spaces between its words");
    EXPECT_EQ(box->getContentSize(), Size(254, 120));

    // A box with no height grows with the wrapped lines.
    LabelTTF* single = LabelTTF::create("word", "x", 12);
    float lineH = single->getContentSize().height;
    LabelTTF* open = LabelTTF::create("word word word word word word word word word word", "x", 12,
                                      Size(60, 0), TextHAlignment::LEFT, TextVAlignment::TOP);
    EXPECT_EQ(open->getContentSize().width, 60);
    EXPECT_GE(open->getContentSize().height, 3 * lineH);
    // A word wider than the box breaks between characters.
    open->setString("unbreakablewordthatislongerthanthebox");
    EXPECT_GE(open->getContentSize().height, 2 * lineH);
}

TEST_F(LabelTest, FontNamesResolveUnderTheSearchPathsElseToTheDefault) {
    const std::string def = FontLibrary::DefaultFontPath();
    // A TTF file shipped in the resources is found by its file name and by its name.
    std::filesystem::copy_file(def, root + "/hd/Shipped.ttf");
    struct Case {
        const char* name;
        std::string expect;
    };
    const Case cases[] = {
        {"Shipped.ttf", root + "/hd/Shipped.ttf"},
        {"Shipped", root + "/hd/Shipped.ttf"},
        {"Thonburi", def},
        {"NotoSans-Bold.ttf", def},
        {"", def},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LabelTTF::create("x", c.name, 10)->getFontPath(), c.expect);
    }
    // A font file that FreeType cannot open: the label exists and is empty.
    writeFile("hd/Bad.ttf", "not a font");
    LabelTTF* bad = LabelTTF::create("text", "Bad.ttf", 10);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->getContentSize(), Size(0, 0));
}

}  // namespace visualstest
