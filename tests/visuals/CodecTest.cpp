// PNG and JPEG written and read back; bad input is an error, never a crash;
// the game's own art decodes without its checksums to the same pixels.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/core/Settings.h"
#include "platform/visuals/Image.h"
#include "platform/visuals/Inflate.h"

using namespace engine;

namespace {

// Makes a test picture from the coordinates alone, so two calls with the same arguments are equal.
// Red climbs by 2 per column and is held at 255 from x = 108 on. With alpha, the corner pixel is
// fully transparent yet coloured, so a codec that drops hidden colour is caught.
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

// Largest difference between two matching bytes. Both images must have the same size, because b is
// indexed by a's length.
int MaxDiff(const Image& a, const Image& b, bool withAlpha) {
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (!withAlpha && i % 4 == 3) continue;
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    return worst;
}

// Creates the folder when needed and leaves it in place; the tests reuse the same file names and
// overwrite them.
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
    // Includes a single pixel and sizes that are not multiples of JPEG's 8 x 8 blocks, so partly
    // filled edge blocks are covered.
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
        // JPEG is lossy, so colours may be off by up to 12. Alpha is left out because the source's
        // varies and a JPEG has none.
        EXPECT_LE(MaxDiff(src, jback, false), 12);
        for (std::size_t i = 3; i < jback.rgba.size(); i += 4)
            ASSERT_EQ(jback.rgba[i], 255);  // no alpha in JPEG
    }
}

TEST(ImageCodec, BadInputIsAnErrorNotACrash) {
    std::string goodPng;
    ASSERT_TRUE(EncodePng(Pattern(64, 64, true), goodPng));
    std::string brokenPng = goodPng;
    // Flips bits in 16 bytes in the middle, which lies in the pixel data. The length and the
    // header stay right, so only decoding the body can reveal it.
    for (std::size_t i = brokenPng.size() / 2; i < brokenPng.size() / 2 + 16; ++i) brokenPng[i] ^= 0x5a;
    std::string goodJpg;
    ASSERT_TRUE(EncodeJpeg(Pattern(16, 16, false), 80, goodJpg));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Forty bytes of PNG are the 8-byte signature, the 25-byte header chunk and 7 bytes of what
    // follows. The JPEG junk case passes an explicit length of 4 for its marker bytes.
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
        // A failed decode must leave the output image empty, not partly filled.
        EXPECT_TRUE(out.empty());
    }
}

TEST(ImageCodec, EncodersRefuseMalformedImagesAndWritesFailCleanly) {
    Image broken(4, 4);
    // A 4 x 4 image needs 64 bytes; with 10 the encoder would read past the buffer if it trusted
    // width and height.
    broken.rgba.resize(10);
    std::string out, error;
    EXPECT_FALSE(EncodePng(broken, out, &error));
    EXPECT_FALSE(EncodeJpeg(broken, 90, out, &error));
    EXPECT_FALSE(EncodePng(Image(), out, &error));

    std::string missingDir = TempDir() + "/no/such/folder/x.png";
    EXPECT_FALSE(WriteImageFile(missingDir, Pattern(4, 4, false), ImageFormat::PNG, &error));
    // The writer must not create missing parent folders or leave a file behind when it fails.
    EXPECT_FALSE(std::filesystem::exists(missingDir));
    Image none;
    EXPECT_FALSE(ReadImageFile(TempDir() + "/absent.png", none, &error));
}

namespace {

// CRC-32 as PNG uses it, one bit at a time: start with all ones, finish with the complement. 0u -
// (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is applied
// without a branch. The text 123456789 gives 0xcbf43926.
std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Overwrites four bytes with v, high byte first, as PNG stores numbers: 4097 becomes 00 00 10 01.
// The string must already reach at + 4.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}

// A real PNG whose header claims another size (its check fixed up).
std::string PngClaiming(std::uint32_t w, std::uint32_t h) {
    std::string png;
    EncodePng(Pattern(8, 8, true), png);
    Put32(png, 16, w);  // IHDR data starts after signature (8), length (4), type (4)
    Put32(png, 20, h);
    // The check covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from offset
    // 12, stored right after them at 29. Without this the file would fail for its checksum and not
    // for its size.
    Put32(png, 29, Crc(png.substr(12, 17)));
    return png;
}

// A real JPEG whose frame header claims another size.
std::string JpegClaiming(unsigned w, unsigned h) {
    std::string jpg;
    EncodeJpeg(Pattern(16, 16, false), 80, jpg);
    // Looks for the baseline frame marker, starting after the two-byte start marker. If there is
    // none, the file is returned unchanged.
    std::size_t sof = jpg.find("\xff\xc0", 2);
    if (sof == std::string::npos) return jpg;
    // After the marker come two length bytes and one precision byte, so the height is at +5 and
    // the width at +7. Height comes first here, unlike in PNG.
    jpg[sof + 5] = static_cast<char>(h >> 8), jpg[sof + 6] = static_cast<char>(h);
    jpg[sof + 7] = static_cast<char>(w >> 8), jpg[sof + 8] = static_cast<char>(w);
    return jpg;
}

// Gives a test a fresh in-memory settings store, with the size limit set when v is not empty, and
// another fresh store at its end. Each instance replaces the whole store, so the end of an inner
// one also clears what an outer one had set.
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
    // Finds the start of the scan, after which the compressed data comes; one case cuts the file
    // relative to it.
    std::size_t sos = jpg.find("\xff\xda", 2);
    ASSERT_NE(sos, std::string::npos);
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    };
    // 16384 x 16384 pixels would take 1 GiB, claimed by a tiny file. 4097 and 4096 sit on either
    // side of the default limit; the second gets past the size check and then fails because the
    // data covers only 8 x 8. The cut JPEG keeps the 14 bytes of scan marker and header plus 20
    // bytes of data.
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
        // Each value gets its own store, so none of them can be left over from the turn before.
        MaxSideSetting s(bad);
        EXPECT_EQ(MaxImageSide(), kDefaultMaxImageSide) << bad;
    }
    // With the limit at 32, the 64-pixel JPEG that decoded above is now refused, and 33 is one too
    // many.
    MaxSideSetting small("32");
    Image out;
    EXPECT_FALSE(DecodeImage(jpg, out));
    EXPECT_FALSE(DecodeImage(PngClaiming(33, 8), out));
    EXPECT_TRUE(DecodeImage(PngClaiming(8, 8), out));
}

namespace {

// SRC written by libpng in FORMAT (one of its simplified-API formats).
std::string PngOf(const Image& src, png_uint_32 format) {
    // Encodes src first, then lets libpng read that file into the wanted format and write it
    // again, so libpng does the conversion.
    std::string rgba;
    EncodePng(src, rgba);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&img, rgba.data(), rgba.size());
    // Set between begin and finish, this tells libpng which layout to convert to; the buffer sizes
    // below depend on it.
    img.format = format;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(img));
    std::vector<std::uint8_t> colours(PNG_IMAGE_COLORMAP_SIZE(img));
    png_image_finish_read(&img, nullptr, pixels.data(), 0, colours.data());
    // The same struct is reused for writing, so flags left from reading are cleared.
    img.flags = 0;
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed; the second call writes into a string
    // of that size.
    png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, colours.data());
    std::string out(size, '\0');
    png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), 0, colours.data());
    out.resize(size);
    png_image_free(&img);
    return out;
}

// The offset of the first byte of chunk TYPE's data.
std::size_t ChunkData(const std::string& png, const char* type) {
    // Starts after the 8-byte signature and steps over the 4-letter type. An absent chunk gives
    // npos, not npos + 4.
    std::size_t at = png.find(type, 8);
    return at == std::string::npos ? at : at + 4;
}

}  // namespace

// The game's own art decodes without its checksums to exactly what the
// checked decoder gives, whatever the kind of PNG; a damaged checksum fails
// an image from outside and only there.
TEST(ImageCodec, BundledArtDecodesAsTheCheckedDecoderDoes) {
    const Image pattern = Pattern(37, 23, true);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // One case for each kind of PNG layout. The colour map uses a 16 x 4 picture because its 64
    // pixels cannot hold more colours than the 256 a map can have.
    std::vector<Case> cases = {
        {"rgba", PngOf(pattern, PNG_FORMAT_RGBA)},
        {"rgb", PngOf(pattern, PNG_FORMAT_RGB)},
        {"grey", PngOf(pattern, PNG_FORMAT_GRAY)},
        {"grey and alpha", PngOf(pattern, PNG_FORMAT_GA)},
        {"16-bit linear rgba", PngOf(pattern, PNG_FORMAT_LINEAR_RGB_ALPHA)},
        {"colour map", PngOf(Pattern(16, 4, false), PNG_FORMAT_RGB_COLORMAP)},
    };
    // Bundled art of the build, a full screen among it.
    for (const char* name : {"Logo_Bg.png", "blank.png", "Gold.png", "Undead1_1_1_01.png"}) {
        std::ifstream in(std::string(EF_BINARY_DIR) + "/resources/hd/" + name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        ASSERT_FALSE(ss.str().empty()) << name;
        cases.push_back({name, ss.str()});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image checked, bundled;
        std::string error;
        // Decodes the same bytes twice: the default origin checks the checksums, Bundled goes
        // without them.
        ASSERT_TRUE(DecodePng(c.bytes, checked, &error)) << error;
        ASSERT_TRUE(DecodePng(c.bytes, bundled, &error, ImageOrigin::Bundled)) << error;
        EXPECT_EQ(bundled.width, checked.width);
        EXPECT_EQ(bundled.height, checked.height);
        EXPECT_TRUE(bundled.rgba == checked.rgba);
    }

    std::string png;
    ASSERT_TRUE(EncodePng(pattern, png));
    Image good;
    ASSERT_TRUE(DecodePng(png, good));
    const std::size_t idat = ChunkData(png, "IDAT");
    ASSERT_NE(idat, std::string::npos);
    // Reads only the low two bytes of the big-endian length that ends just before the type. That
    // is enough while the chunk is under 65536 bytes; here the unpacked rows are 23 x (1 + 148) =
    // 3427 bytes.
    const std::uint32_t idatLength = static_cast<std::uint32_t>(static_cast<unsigned char>(png[idat - 5])) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(png[idat - 6]))
                                         << 8;
    std::string badCrc = png, badAdler = png;
    badCrc[idat + idatLength] = static_cast<char>(badCrc[idat + idatLength] ^ 0x55);  // the chunk's CRC
    // The zlib stream ends with its Adler-32, so the chunk's last data byte belongs to that sum.
    badAdler[idat + idatLength - 1] = static_cast<char>(badAdler[idat + idatLength - 1] ^ 0x55);
    // With the CRC made right again, the Adler-32 is the only wrong check left in this file.
    Put32(badAdler, idat + idatLength, Crc(badAdler.substr(idat - 4, idatLength + 4)));  // CRC fixed up
    for (const std::string* bad : {&badCrc, &badAdler}) {
        SCOPED_TRACE(bad == &badCrc ? "bad CRC" : "bad Adler-32");
        Image out;
        std::string error;
        EXPECT_FALSE(DecodePng(*bad, out, &error));
        EXPECT_FALSE(error.empty());
        // Without an origin the image counts as one from outside, so DecodeImage refuses it too.
        EXPECT_FALSE(DecodeImage(*bad, out));
        ASSERT_TRUE(DecodePng(*bad, out, &error, ImageOrigin::Bundled)) << error;
        EXPECT_TRUE(out.rgba == good.rgba);
    }
    // Cut off or oversize stays an error on the bundled path too.
    Image none;
    // Going without checksums does not excuse missing data: half the pixel stream is still an
    // error and leaves the image empty.
    EXPECT_FALSE(DecodePng(png.substr(0, idat + idatLength / 2), none, nullptr, ImageOrigin::Bundled));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(DecodePng(PngClaiming(4097, 8), none, nullptr, ImageOrigin::Bundled));
    EXPECT_FALSE(DecodePng(PngClaiming(4096, 8), none, nullptr, ImageOrigin::Bundled));
    EXPECT_TRUE(none.empty());
}

TEST(ImageCodec, OnlyNamesThatStayUnderTheResourceRootsAreBundled) {
    // Two dots count only as a whole path part, so a..b.png and ..png pass. hd/.. is refused
    // although it would climb no higher than the root.
    const std::pair<const char*, bool> cases[] = {
        {"Logo_Bg.png", true}, {"hd/Gold.png", true}, {"a..b.png", true},  {"..png", true},
        {"", false},           {"/tmp/x.png", false}, {"../x.png", false}, {"hd/../../x.png", false},
        {"hd/..", false},      {"..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBundledImageName(c.first), c.second) << c.first;
}

namespace {

// A PNG put together by hand: 8-bit RGBA rows, each with the filter its row
// number picks from FILTERS, the pixel data in IDAT chunks of at most
// CHUNK bytes, EXTRA chunks before the pixel data; every check right.
struct HandMadePng {
    int w = 1, h = 1;
    // Rows take these in turn, by row number modulo the list's length: with {0, 5}, the odd rows
    // get filter 5.
    std::vector<int> filters = {0};
    int level = 6, strategy = Z_DEFAULT_STRATEGY;
    std::size_t chunk = 1 << 20;
    bool srgb = true;
    std::vector<std::pair<std::string, std::string>> extra;  // type, data
    std::string afterStream;                                 // bytes after the zlib stream
    int dropRows = 0;                                        // rows left out of the stream
};

// raw as one zlib stream (32 KB window) at the level and strategy.
std::string Deflated(std::string raw, int level, int strategy) {
    z_stream z{};
    // Window bits of 15 ask for the zlib header and Adler-32 trailer that PNG requires, not a bare
    // deflate stream.
    deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy);
    // Asked after the init, so the bound fits the level and strategy. With this much room a single
    // Z_FINISH call completes the stream.
    std::string packed(deflateBound(&z, raw.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    return packed;
}

// PNG's Paeth predictor: of left (a), above (b) and upper left (c), the one nearest to a + b - c.
// Ties go to a, then b, which a decoder must match exactly. For 10, 25 and 20 the target is 15 and
// the distances are 5, 10 and 5, so the result is 10.
std::uint8_t PaethOf(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The length counts the data alone while the CRC covers type and data, so a chunk is 12 bytes
// longer than its data.
std::string Chunk(const std::string& type, const std::string& data) {
    std::string out(4, '\0');
    Put32(out, 0, static_cast<std::uint32_t>(data.size()));
    out += type + data;
    std::string crc(4, '\0');
    Put32(crc, 0, Crc(type + data));
    return out + crc;
}

// Filters the rows, packs them and wraps the stream in chunks. The header always states the full
// height, so with dropRows set the stream is shorter than the header promises.
std::string Make(const HandMadePng& p) {
    // Flat runs and noise, so the stream has both matches and literals.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(p.w) * p.h * 4);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < px.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        // Takes pixels in groups of seven: every third group is noise, and the others repeat the
        // pixel number modulo 97 in all four channels. The noise uses the generator's top byte
        // because its low bits repeat quickly.
        px[i] = (i / 4 / 7) % 3 == 0 ? static_cast<std::uint8_t>(seed >> 24)
                                     : static_cast<std::uint8_t>(i / 4 % 97);
    }
    const std::size_t stride = static_cast<std::size_t>(p.w) * 4;
    std::string raw;
    for (int y = 0; y < p.h - p.dropRows; ++y) {
        const int f = p.filters[static_cast<std::size_t>(y) % p.filters.size()];
        raw += static_cast<char>(f);
        const std::uint8_t* row = px.data() + y * stride;
        for (std::size_t i = 0; i < stride; ++i) {
            // Neighbours are four bytes back, one pixel, and are taken from the unfiltered values.
            // Those outside the image count as 0.
            const int a = i >= 4 ? row[i - 4] : 0, b = y > 0 ? row[i - stride] : 0,
                      c = i >= 4 && y > 0 ? row[i - 4 - stride] : 0;
            // A filter number outside 0 to 4 gets no prediction but is still written, which gives
            // the decoder a row it must refuse.
            const int pred = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? PaethOf(a, b, c) : 0;
            // The difference wraps modulo 256: a byte of 3 predicted as 5 is stored as 254, and
            // the decoder's addition wraps back.
            raw += static_cast<char>(static_cast<std::uint8_t>(row[i] - pred));
        }
    }
    // The extra bytes go into the IDAT data behind the finished stream, with correct chunk CRCs
    // around them.
    std::string packed = Deflated(raw, p.level, p.strategy) + p.afterStream;

    std::string png("\x89PNG\r\n\x1a\n", 8), ihdr(13, '\0');
    Put32(ihdr, 0, static_cast<std::uint32_t>(p.w));
    Put32(ihdr, 4, static_cast<std::uint32_t>(p.h));
    // Eight bits per channel, and colour type 6, which is RGB with alpha. The remaining header
    // bytes stay 0: standard compression and filtering, no interlacing.
    ihdr[8] = 8;
    ihdr[9] = 6;
    png += Chunk("IHDR", ihdr);
    if (p.srgb) png += Chunk("sRGB", std::string(1, '\0'));
    for (const auto& e : p.extra) png += Chunk(e.first, e.second);
    std::size_t at = 0;
    do {
        // The last chunk takes what is left: 20 packed bytes in chunks of 7 give 7, 7 and 6.
        const std::size_t n = std::min(p.chunk, packed.size() - at);
        png += Chunk("IDAT", packed.substr(at, n));
        at += n;
    } while (at < packed.size());
    return png + Chunk("IEND", "");
}

// Agreement covers failures too: both paths must refuse the same bytes, leave equal images and
// either both or neither give an error text. The texts themselves may differ.
void ExpectBothPathsAgree(const std::string& png) {
    Image checked, bundled;
    std::string checkedError, bundledError;
    const bool ok = DecodePng(png, checked, &checkedError);
    ASSERT_EQ(DecodePng(png, bundled, &bundledError, ImageOrigin::Bundled), ok)
        << checkedError << bundledError;
    EXPECT_EQ(bundled.width, checked.width);
    EXPECT_EQ(bundled.height, checked.height);
    EXPECT_TRUE(bundled.rgba == checked.rgba);
    EXPECT_EQ(bundledError.empty(), checkedError.empty());
}

}  // namespace

// Every image the game ships decodes on the bundled path to exactly the
// checked decoder's pixels.
TEST(ImageCodec, EveryShippedImageDecodesAsTheCheckedDecoderDoes) {
    int count = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(EF_BINARY_DIR) + "/resources")) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        Image checked, bundled;
        ASSERT_TRUE(DecodePng(ss.str(), checked));
        ASSERT_TRUE(DecodePng(ss.str(), bundled, nullptr, ImageOrigin::Bundled));
        ASSERT_EQ(bundled.width, checked.width);
        ASSERT_EQ(bundled.height, checked.height);
        ASSERT_TRUE(bundled.rgba == checked.rgba);
        ++count;
    }
    // Guards against an empty or misplaced folder, where the loop would check nothing and the test
    // would pass.
    EXPECT_GT(count, 100);
}

// Streams of every filter, split and shape, and the damaged or unusual ones,
// come out of the bundled path as out of the checked one: the same pixels,
// or a failure.
TEST(ImageCodec, HandMadeStreamsDecodeAlikeOnBothPaths) {
    struct Case {
        const char* what;
        HandMadePng png;
    };
    // Starts from a 13 x 9 image whose rows go through all five filters, then applies the case's
    // change last so that it can replace any of these values.
    auto with = [](auto change) {
        HandMadePng p;
        p.w = 13;
        p.h = 9;
        p.filters = {0, 1, 2, 3, 4};
        change(p);
        return p;
    };
    const Case cases[] = {
        {"every filter, row after row", with([](HandMadePng&) {})},
        {"every filter, first row too", with([](HandMadePng& p) {
             p.filters = {4, 3, 2, 1, 0};
         })},
        {"paeth only", with([](HandMadePng& p) { p.filters = {4}; })},
        {"average only", with([](HandMadePng& p) { p.filters = {3}; })},
        {"one pixel wide, rows reach past the image", with([](HandMadePng& p) { p.w = 1, p.h = 40; })},
        {"two pixels wide", with([](HandMadePng& p) { p.w = 2, p.h = 17; })},
        {"one row", with([](HandMadePng& p) { p.w = 50, p.h = 1; })},
        {"one pixel", with([](HandMadePng& p) { p.w = 1, p.h = 1; })},
        {"wide", with([](HandMadePng& p) { p.w = 700, p.h = 3; })},
        {"stored blocks", with([](HandMadePng& p) { p.level = 0; })},
        {"fixed codes", with([](HandMadePng& p) { p.strategy = Z_FIXED; })},
        {"runs only", with([](HandMadePng& p) { p.strategy = Z_RLE; })},
        {"codes only", with([](HandMadePng& p) { p.strategy = Z_HUFFMAN_ONLY; })},
        {"fastest", with([](HandMadePng& p) { p.level = 1; })},
        {"pixel data in 7-byte chunks", with([](HandMadePng& p) { p.chunk = 7; })},
        {"no sRGB", with([](HandMadePng& p) { p.srgb = false; })},
        {"a text chunk", with([](HandMadePng& p) {
             // The length is given because the text holds a zero byte, which separates keyword and
             // text and would end a plain C string.
             p.extra = {{"tEXt", std::string("Title\0x", 7)}};
         })},
        {"a gamma chunk", with([](HandMadePng& p) {
             p.srgb = false;
             // PNG stores gamma times 100000; 0xafc8 is 45000, so 0.45. The sRGB chunk is left out
             // here because it would take precedence.
             p.extra = {{"gAMA", std::string("\0\0\xaf\xc8", 4)}};
         })},
        {"bytes after the stream", with([](HandMadePng& p) { p.afterStream = "junk"; })},
        {"a row short", with([](HandMadePng& p) { p.dropRows = 1; })},
        {"no rows", with([](HandMadePng& p) { p.dropRows = p.h; })},
        {"a filter that does not exist", with([](HandMadePng& p) {
             // Row 0 is valid and row 1 is not, so the failure comes after a good row has been
             // read.
             p.filters = {0, 5};
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectBothPathsAgree(Make(c.png));
    }
    // Data cut off at every point of a small file before its end chunk (the
    // checked decoder takes a file whose end chunk is cut off, the bundled
    // path does not).
    const std::string whole = Make(with([](HandMadePng& p) { p.w = 5, p.h = 4; }));
    // Begins with the bare signature. The end chunk is 12 bytes, so the longest cut lacks it and
    // the last byte of the pixel chunk's CRC.
    for (std::size_t n = 8; n + 12 < whole.size(); ++n) {
        SCOPED_TRACE("cut to " + std::to_string(n) + " bytes");
        ExpectBothPathsAgree(whole.substr(0, n));
    }
}

namespace {

// zlib's reading of IN as ROWS rows of STRIDE bytes (filter byte first): the
// stream whole, of exactly that length, nothing after it.
bool ZlibRows(const std::string& in, std::size_t stride, std::size_t rows, std::string& out) {
    out.assign(rows * (stride + 1), '\0');
    z_stream z{};
    inflateInit(&z);
    // Turns off zlib's Adler-32 check, so that a stream damaged only in that sum is accepted here;
    // the inflater under test is expected to do the same.
    inflateValidate(&z, 0);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    // The output has exactly the expected size. A longer stream cannot reach its end, a shorter
    // one leaves total_out behind, and trailing bytes show in avail_in.
    const bool ok = rc == Z_STREAM_END && z.avail_in == 0 && z.total_out == out.size();
    inflateEnd(&z);
    return ok;
}

}  // namespace

// The direct path's inflater reads every stream zlib reads, to the same
// bytes, and refuses every damaged one zlib refuses: streams of every
// strategy and level, then each with a bit flipped, cut short, a byte added
// or the rows one wider.
TEST(ImageCodec, RowInflaterAgreesWithZlibOnWholeAndDamagedStreams) {
    // A fixed seed makes every run produce the same streams and the same damage, so a stream and
    // change number in a failure can be reproduced.
    std::uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int read = 0;
    for (int k = 0; k < 60; ++k) {
        // Row widths run from 1 to 87 bytes and row counts from 1 to 60.
        const std::size_t stride = 1 + k % 7 + (k % 3) * 40, rows = 1 + next() % 60;
        std::string raw(rows * (stride + 1), '\0');
        // Four kinds of content by turns: noise, runs of seven equal bytes, repeats of the byte
        // four back, and repeats of the byte one row up. Together they give literals as well as
        // matches at short and long distances. Filter bytes may take any value, since rows are
        // only split here, not unfiltered.
        for (std::size_t i = 0; i < raw.size(); ++i)
            raw[i] = static_cast<char>(k % 4 == 0   ? next()
                                       : k % 4 == 1 ? i / 7 % 3
                                       : k % 4 == 2
                                           ? (i >= 4 && next() % 8 ? raw[i - 4] : static_cast<char>(next()))
                                           : (i > stride && next() % 5 ? raw[i - stride - 1] : 'a'));
        // Levels 0 to 9 and zlib's strategies 0 to 4 take turns, so stored, fixed and dynamic
        // blocks can all occur.
        const std::string packed = Deflated(raw, k % 10, k % 5);
        for (int m = 0; m < 40; ++m) {
            std::string in = packed;
            std::size_t width = stride;
            // Multiples of four leave the stream whole; otherwise 1 flips a bit, 2 cuts it short,
            // and 3 alternates between an added byte and wider rows.
            const int change = m == 0 ? 0 : m % 4;
            if (change == 1) in[next() % in.size()] ^= static_cast<char>(1 << next() % 8);
            if (change == 2) in.resize(next() % in.size());
            if (change == 3 && m % 8 == 3) in += static_cast<char>(next());
            // The stream is untouched, but one more byte per row is asked for, so its length no
            // longer fits and both readers must refuse.
            if (change == 3 && m % 8 == 7) ++width;
            SCOPED_TRACE("stream " + std::to_string(k) + ", change " + std::to_string(m));
            std::string expected;
            const bool zlibOk = ZlibRows(in, width, rows, expected);
            std::vector<std::uint8_t> pixels(rows * width + 16), filters(rows);
            const bool ok = InflatePngRows(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), width,
                                           rows, pixels.data(), filters.data());
            ASSERT_EQ(ok, zlibOk);
            // An unchanged stream must be read. Without this check, two readers that both refused
            // everything would count as agreeing.
            if (m == 0) {
                ASSERT_TRUE(ok);
            }
            if (!ok) continue;
            ++read;
            for (std::size_t r = 0; r < rows; ++r) {
                // zlib's output keeps the filter byte in front of each row, while the inflater
                // puts filters and pixels in separate buffers. With width 3, row 2 starts at 8 in
                // the first, its pixels at 9, and at 6 in the pixel buffer.
                ASSERT_EQ(filters[r], static_cast<std::uint8_t>(expected[r * (width + 1)])) << r;
                ASSERT_EQ(
                    std::memcmp(pixels.data() + r * width, expected.data() + r * (width + 1) + 1, width), 0)
                    << r;
            }
        }
    }
    EXPECT_GT(read, 100);
}
