// PNG and JPEG written and read back; bad input is an error, never a crash.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/visuals/Image.h"

using namespace engine;

namespace {

Image Pattern(int w, int h, bool alpha) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.pixel(x, y);
            // Smooth enough for JPEG to stay close.
            p[0] = static_cast<std::uint8_t>(std::min(255, 40 + x * 2));
            p[1] = static_cast<std::uint8_t>(std::min(255, 60 + y * 2));
            p[2] = 128;
            p[3] = alpha ? static_cast<std::uint8_t>((x + y) * 7 % 256) : 255;
        }
    return img;
}

int MaxDiff(const Image& a, const Image& b, bool withAlpha) {
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (!withAlpha && i % 4 == 3) continue;
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    return worst;
}

std::string TempDir() {
    std::string d = std::string(EF_BINARY_DIR) + "/visuals_tmp/codec";
    std::filesystem::create_directories(d);
    return d;
}

}  // namespace

TEST(ImageCodec, WrittenFilesReadBackInBothFormats) {
    struct Case {
        int w, h;
        bool alpha;
    };
    for (Case c : {Case{1, 1, false}, Case{3, 5, true}, Case{64, 33, true}, Case{200, 120, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Image src = Pattern(c.w, c.h, c.alpha);
        std::string png = TempDir() + "/p.png", jpg = TempDir() + "/j.jpg";
        ASSERT_TRUE(WriteImageFile(png, src, ImageFormat::PNG));
        ASSERT_TRUE(WriteImageFile(jpg, src, ImageFormat::JPEG, nullptr, 95));

        Image back;
        ASSERT_TRUE(ReadImageFile(png, back));
        EXPECT_EQ(back.width, c.w);
        EXPECT_EQ(back.height, c.h);
        EXPECT_EQ(back.rgba, src.rgba);  // lossless, alpha included

        Image jback;
        ASSERT_TRUE(ReadImageFile(jpg, jback));
        EXPECT_EQ(jback.width, c.w);
        EXPECT_EQ(jback.height, c.h);
        EXPECT_LE(MaxDiff(src, jback, false), 12);
        for (std::size_t i = 3; i < jback.rgba.size(); i += 4) ASSERT_EQ(jback.rgba[i], 255);  // no alpha in JPEG
    }
}

TEST(ImageCodec, BadInputIsAnErrorNotACrash) {
    std::string goodPng;
    ASSERT_TRUE(EncodePng(Pattern(64, 64, true), goodPng));
    std::string brokenPng = goodPng;
    for (std::size_t i = brokenPng.size() / 2; i < brokenPng.size() / 2 + 16; ++i) brokenPng[i] ^= 0x5a;
    std::string goodJpg;
    ASSERT_TRUE(EncodeJpeg(Pattern(16, 16, false), 80, goodJpg));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "hello, not an image"},
        {"png cut after the header", goodPng.substr(0, 40)},
        {"png with a broken body", brokenPng},
        {"jpeg marker then junk", std::string("\xff\xd8\xff\xe0", 4) + std::string(64, '\x01')},
        {"jpeg header only", goodJpg.substr(0, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image out;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.bytes, out, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(out.empty());
    }
}

TEST(ImageCodec, EncodersRefuseMalformedImagesAndWritesFailCleanly) {
    Image broken(4, 4);
    broken.rgba.resize(10);
    std::string out, error;
    EXPECT_FALSE(EncodePng(broken, out, &error));
    EXPECT_FALSE(EncodeJpeg(broken, 90, out, &error));
    EXPECT_FALSE(EncodePng(Image(), out, &error));

    std::string missingDir = TempDir() + "/no/such/folder/x.png";
    EXPECT_FALSE(WriteImageFile(missingDir, Pattern(4, 4, false), ImageFormat::PNG, &error));
    EXPECT_FALSE(std::filesystem::exists(missingDir));
    Image none;
    EXPECT_FALSE(ReadImageFile(TempDir() + "/absent.png", none, &error));
}
