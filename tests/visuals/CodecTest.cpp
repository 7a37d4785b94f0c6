// PNG and JPEG written and read back; bad input is an error, never a crash.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Settings.h"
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
        for (std::size_t i = 3; i < jback.rgba.size(); i += 4)
            ASSERT_EQ(jback.rgba[i], 255);  // no alpha in JPEG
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

namespace {

std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}

// A real PNG whose header claims another size (its check fixed up).
std::string PngClaiming(std::uint32_t w, std::uint32_t h) {
    std::string png;
    EncodePng(Pattern(8, 8, true), png);
    Put32(png, 16, w);  // IHDR data starts after signature (8), length (4), type (4)
    Put32(png, 20, h);
    Put32(png, 29, Crc(png.substr(12, 17)));
    return png;
}

// A real JPEG whose frame header claims another size.
std::string JpegClaiming(unsigned w, unsigned h) {
    std::string jpg;
    EncodeJpeg(Pattern(16, 16, false), 80, jpg);
    std::size_t sof = jpg.find("\xff\xc0", 2);
    if (sof == std::string::npos) return jpg;
    jpg[sof + 5] = static_cast<char>(h >> 8), jpg[sof + 6] = static_cast<char>(h);
    jpg[sof + 7] = static_cast<char>(w >> 8), jpg[sof + 8] = static_cast<char>(w);
    return jpg;
}

struct MaxSideSetting {
    explicit MaxSideSetting(const std::string& v) {
        SettingsStore::instance().openInMemory();
        if (!v.empty()) SettingsStore::instance().setStringForKey(kMaxImageSideKey, v);
    }
    ~MaxSideSetting() { SettingsStore::instance().openInMemory(); }
};

}  // namespace

// Images beyond the size limit are refused before any pixel memory is taken,
// and data cut off or damaged inside the scan fails instead of coming back
// grey.
TEST(ImageCodec, OversizeAndCutOffImagesFail) {
    MaxSideSetting defaults("");
    EXPECT_EQ(MaxImageSide(), kDefaultMaxImageSide);
    std::string jpg;
    ASSERT_TRUE(EncodeJpeg(Pattern(64, 64, false), 80, jpg));
    std::size_t sos = jpg.find("\xff\xda", 2);
    ASSERT_NE(sos, std::string::npos);
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    };
    const Case cases[] = {
        {"png 16384 x 16384 in 69 bytes", PngClaiming(16384, 16384), false},
        {"png one past the limit", PngClaiming(4097, 8), false},
        {"png at the limit, data too short", PngClaiming(4096, 8), false},
        {"png as it is", PngClaiming(8, 8), true},
        {"jpeg patched to 16384 x 16384", JpegClaiming(16384, 16384), false},
        {"jpeg patched to 4097 wide", JpegClaiming(4097, 16), false},
        {"jpeg patched larger within the limit", JpegClaiming(64, 64), false},
        {"jpeg cut 20 bytes into its data", jpg.substr(0, sos + 20 + 14), false},
        {"jpeg as it is", jpg, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image out;
        std::string error;
        EXPECT_EQ(DecodeImage(c.bytes, out, &error), c.ok) << error;
        EXPECT_EQ(out.empty(), !c.ok);
    }

    // The limit is a setting; a value that is not a whole number in range
    // reads as the default.
    for (const char* bad : {"0", "-5", "abc", "99999", "12.5"}) {
        MaxSideSetting s(bad);
        EXPECT_EQ(MaxImageSide(), kDefaultMaxImageSide) << bad;
    }
    MaxSideSetting small("32");
    Image out;
    EXPECT_FALSE(DecodeImage(jpg, out));
    EXPECT_FALSE(DecodeImage(PngClaiming(33, 8), out));
    EXPECT_TRUE(DecodeImage(PngClaiming(8, 8), out));
}
