// Pixel sidecars: the build's match their PNGs, and a texture maps one only
// when it is sound, matches the PNG now there, and the image is bundled.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "VisualsFixture.h"
#include "platform/visuals/PixelSidecar.h"
#include "platform/visuals/Resources.h"

namespace visualstest {
namespace {

// Checks pixel sidecars from both ends: the ones shipped in the build must equal a fresh decode of
// their PNGs, and damaged, stale or out-of-place ones must be passed over. The fixture writes a
// PNG and its sidecar, then changes one pixel byte in the sidecar alone, so the first byte of a
// loaded texture tells which source it came from. Since the texture cache answers repeated names
// from memory, tests empty it before they load the same name from changed files.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace

TEST(PixelSidecarBuild, EachSidecarOfTheBuildIsItsPngsDecode) {
    const std::string hd = DefaultResourceRoot() + "/hd";
    int seen = 0;
    bool logo = false;
    for (const auto& e : std::filesystem::directory_iterator(hd)) {
        const std::string path = e.path().string();
        const std::string suffix = kPixelSidecarSuffix;
        // The length test comes first because the subtraction is unsigned: a path shorter than the
        // suffix would wrap round to a huge offset.
        if (path.size() <= suffix.size() ||
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string png = path.substr(0, path.size() - suffix.size());
        SCOPED_TRACE(png);
        const std::string bytes = ReadAll(png);
        Image decoded;
        ASSERT_TRUE(DecodePng(bytes, decoded, nullptr, ImageOrigin::Bundled));
        SidecarPixels side;
        // Passing the largest side allowed keeps the size limit from being the reason a build
        // sidecar is refused.
        ASSERT_TRUE(MapPixelSidecar(png, bytes, kLargestImageSide, side));
        EXPECT_TRUE(side.pixels.mapped());
        EXPECT_EQ(side.width, decoded.width);
        EXPECT_EQ(side.height, decoded.height);
        EXPECT_EQ(side.opaque, Texture2D::IsOpaque(decoded.rgba));
        EXPECT_TRUE(side.pixels.copy() == decoded.rgba);
        ++seen;
        logo = logo || e.path().filename() == "Logo_Bg.png.px";
    }
    // Without this count, a folder holding no sidecars would pass, as the loop would check
    // nothing.
    EXPECT_GE(seen, 1);
    EXPECT_TRUE(logo) << "the first screen's backdrop has no sidecar";
}

class PixelSidecarTest : public VisualsTest {
  protected:
    // A 64 x 32 PNG with a sidecar whose first pixel is marked: a texture
    // starting with the mark was mapped, one with the PNG's colour decoded.
    void SetUp() override {
        VisualsTest::SetUp();
        writeImage("big.png", 64, 32, Color4B(10, 20, 30, 255));
        png = root + "/hd/big.png";
        px = png + kPixelSidecarSuffix;
        ASSERT_TRUE(WritePixelSidecar(png));
        std::string side = ReadAll(px);
        // The header is followed by 64 * 32 * 4 = 8192 pixel bytes, so the index
        // kPixelSidecarHeader is the red byte of the first pixel.
        ASSERT_EQ(side.size(), kPixelSidecarHeader + 64 * 32 * 4);
        // Red goes from 10 to 77 and the sidecar is still accepted: the match rests on the header,
        // the file's length and the PNG, not on the pixel bytes.
        side[kPixelSidecarHeader] = static_cast<char>(kMark);
        WriteAll(px, side);
    }
    // Must differ from every red value the tests write, 10 and 90, or mapped and decoded textures
    // would look alike.
    static constexpr std::uint8_t kMark = 77;
    // The first byte of the texture of name, -1 when none loads.
    int firstByte(const std::string& name) {
        Texture2D* t = TextureCache::instance().addImage(name);
        return t ? t->pixels()[0] : -1;
    }
    std::string png, px;
};

TEST_F(PixelSidecarTest, ASoundSidecarIsMappedReadOnlyAndKeptThroughAPurge) {
    TextureCache& cache = TextureCache::instance();
    cache.preload({"big.png"});
    cache.waitForPreloads();
    Texture2D* t = cache.addImage("big.png");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->pixels().mapped());
    EXPECT_EQ(t->pixels()[0], kMark);
    EXPECT_TRUE(t->isOpaque());
    EXPECT_EQ(t->getPixelsWide(), 64);
    EXPECT_EQ(cache.bytesHeld(), 64u * 32 * 4);
    // Back to the preloaded images and taken again: the same mapping.
    AutoreleasePool::instance().drain();
    // The drain has to come before this, since a pending autorelease would still count as a use.
    // The texture then leaves the cache, yet its 8192 bytes stay counted because the preloaded
    // image keeps them.
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.bytesHeld(), 64u * 32 * 4);
    Texture2D* again = cache.addImage("big.png");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->pixels().mapped());
    EXPECT_EQ(again->pixels()[0], kMark);
}

TEST_F(PixelSidecarTest, ASidecarThatDoesNotMatchItsPngIsIgnored) {
    const std::string side = ReadAll(px);
    // Overwrites four header bytes in a copy, in the machine's own byte order, so each case spoils
    // one field and leaves the sound original as it was.
    auto patched = [&](std::size_t at, std::uint32_t v) {
        std::string s = side;
        std::memcpy(&s[at], &v, sizeof v);
        return s;
    };
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"the PNG changed", [&] { writeImage("big.png", 64, 32, Color4B(90, 20, 30, 255)); }},
        {"the PNG changed size", [&] { writeImage("big.png", 64, 33, Color4B(10, 20, 30, 255)); }},
        {"cut short", [&] { WriteAll(px, side.substr(0, side.size() - 1)); }},
        {"header only", [&] { WriteAll(px, side.substr(0, kPixelSidecarHeader)); }},
        {"empty", [&] { WriteAll(px, ""); }},
        {"longer", [&] { WriteAll(px, side + "x"); }},
        {"bad magic", [&] { WriteAll(px, "X" + side.substr(1)); }},
        {"other version", [&] { WriteAll(px, patched(8, kPixelSidecarVersion + 1)); }},
        {"other width", [&] { WriteAll(px, patched(12, 32)); }},
        {"unknown flag", [&] { WriteAll(px, patched(20, 3)); }},
        {"other PNG size", [&] { WriteAll(px, patched(24, 1)); }},
        {"other PNG CRC", [&] { WriteAll(px, patched(32, 0x12345678)); }},
        {"a directory",
         [&] {
             std::filesystem::remove(px);
             std::filesystem::create_directory(px);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureCache::instance().removeAllTextures();
        writeImage("big.png", 64, 32, Color4B(10, 20, 30, 255));
        // Removes a file or a directory alike, so the write below always starts from a free path.
        std::filesystem::remove_all(px);
        WriteAll(px, side);
        // The control: the restored pair maps again, so a refusal below can only come from this
        // case's spoiling.
        ASSERT_EQ(firstByte("big.png"), kMark);  // sound again
        // Otherwise the lookup after the spoiling would return the texture just mapped and never
        // look at the files.
        TextureCache::instance().removeAllTextures();
        c.spoil();
        Texture2D* t = TextureCache::instance().addImage("big.png");
        ASSERT_NE(t, nullptr);
        // A refused sidecar is no error: the image still loads, decoded from the PNG now on disk,
        // hence red 90 where that was repainted and 10 elsewhere.
        EXPECT_FALSE(t->pixels().mapped());
        const std::uint8_t first = std::string(c.what) == "the PNG changed" ? 90 : 10;
        EXPECT_EQ(t->pixels()[0], first);
    }
}

TEST_F(PixelSidecarTest, NoSidecarForAnImageTooLargeForTheSizeLimit) {
    const std::string bytes = ReadAll(png);
    SidecarPixels side;
    EXPECT_TRUE(MapPixelSidecar(png, bytes, 64, side));
    // The limit is inclusive and applies to the longer side: 64 x 32 maps at 64 but not at 63.
    EXPECT_FALSE(MapPixelSidecar(png, bytes, 63, side));
    ScopedMaxImageSide limit(32);
    EXPECT_EQ(firstByte("big.png"), -1);  // refused by the decoder, as without one
}

TEST_F(PixelSidecarTest, AnImageFromOutsideTheAssetsNeverUsesOne) {
    TextureCache& cache = TextureCache::instance();
    // The sidecar beside this path is sound and marked 77, so reading 10 shows it was left aside.
    EXPECT_EQ(firstByte(png), 10);  // absolute path
    std::filesystem::create_directories(root + "/other");
    FileUtils::instance().setResourceRoots({root + "/other"});
    EXPECT_EQ(firstByte("../hd/big.png"), 10);
    // Drops the texture held under the absolute path, so the same rule is now tried through the
    // preloader.
    cache.removeAllTextures();
    cache.preload({png});
    cache.waitForPreloads();
    EXPECT_EQ(firstByte(png), 10);
    FileUtils::instance().setResourceRoots({root});
    // The same file asked for by its bundled name gives the mark, so the way it was named made the
    // difference above.
    EXPECT_EQ(firstByte("big.png"), kMark);
}

}  // namespace visualstest
