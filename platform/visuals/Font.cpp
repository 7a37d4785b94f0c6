/*
 * Turns UTF-8 text into a measured size and, on request, an 8-bit coverage bitmap, using FreeType.
 * A font name is resolved to a file path, and layout opens that face, sets its size, breaks the
 * text into lines, measures them and draws cached glyphs. Faces, advances, glyphs and resolved
 * names are cached in one shared Impl. Advances and glyphs are loaded at the face's current size,
 * so layout must set the size before either is looked up. Dilate works apart from this, on a
 * finished bitmap.
 */
#include "platform/visuals/Font.h"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include FT_FREETYPE_H

#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"

namespace engine {

// The lead byte gives the number of continuation bytes, and each of those adds six bits. E2 82 AC
// starts with 2, becomes 0x82, then 0x20AC. A malformed sequence becomes U+FFFD.
std::vector<char32_t> DecodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xe0) == 0xc0) {
            cp = c & 0x1f;
            extra = 1;
        } else if ((c & 0xf0) == 0xe0) {
            cp = c & 0x0f;
            extra = 2;
        } else if ((c & 0xf8) == 0xf0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text; otherwise the loop is skipped and
        // nothing past the end is read.
        bool ok = i + extra < n;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + k] & 0xc0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        if (!ok) {
            out.push_back(0xfffd);
            // Skips the lead byte only, so a good character after a broken sequence survives: C3
            // 41 decodes to U+FFFD and then 'A'.
            ++i;
            continue;
        }
        i += extra + 1;
        out.push_back(cp);
    }
    return out;
}

struct FontLibrary::Impl {
    FT_Library lib = nullptr;
    std::map<std::string, FT_Face> faces;  // nullptr: failed to open
    // Pen advances by face and size in 1/64 pixel. layout keeps a reference to an inner map, which
    // stays valid when std::map gains other entries.
    std::map<std::pair<FT_Face, long>, std::map<char32_t, long>> advances;
    // Rendered glyphs by face, size and code point: labels made again and
    // again (damage numbers) rasterize each glyph once.
    struct Glyph {
        bool ok = false;  // a grey bitmap was rendered
        int left = 0, top = 0;
        unsigned width = 0, rows = 0;
        std::vector<unsigned char> pixels;  // rows x width
    };
    std::map<std::pair<FT_Face, long>, std::map<char32_t, Glyph>> glyphs;
    // Counts glyphs over all the inner maps, failed ones included.
    std::size_t glyphCount = 0;
    std::map<std::string, std::string> resolved;  // resolve() answers by name and folders

    // The face must already be set to size64, since a miss renders at its current size. The
    // reference lasts until a later miss finds the cache full and empties it, so use it before
    // asking for another glyph.
    const Glyph& glyph(FT_Face face, long size64, char32_t cp) {
        auto& bySize = glyphs[{face, size64}];
        auto it = bySize.find(cp);
        if (it != bySize.end()) return it->second;
        // A bound on what the cache holds (every script and size seen).
        constexpr std::size_t kMaxGlyphs = 8192;
        if (glyphCount >= kMaxGlyphs) {
            // Only the inner maps are emptied. Clearing the outer one would destroy the map bySize
            // refers to, which is filled below.
            for (auto& kv : glyphs) kv.second.clear();
            glyphCount = 0;
        }
        Glyph g;
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) == 0 &&
            face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_Bitmap& bm = face->glyph->bitmap;
            g.ok = true;
            g.left = face->glyph->bitmap_left;
            g.top = face->glyph->bitmap_top;
            g.width = bm.width;
            g.rows = bm.rows;
            g.pixels.resize(static_cast<std::size_t>(bm.width) * bm.rows);
            // Copied row by row because pitch, the distance between rows in FreeType's buffer, can
            // differ from the width; the stored pixels have no padding.
            for (unsigned r = 0; r < bm.rows; ++r)
                std::copy(bm.buffer + static_cast<long>(r) * bm.pitch,
                          bm.buffer + static_cast<long>(r) * bm.pitch + bm.width,
                          g.pixels.begin() + static_cast<std::ptrdiff_t>(r) * bm.width);
        }
        // A glyph that could not be rendered is stored too, with ok false, so it isn't tried again
        // on every use.
        ++glyphCount;
        return bySize.emplace(cp, std::move(g)).first->second;
    }

    static void blit(const Glyph& g, int gx, int gy, TextBitmap& out);

    FT_Face face(const std::string& path) {
        auto it = faces.find(path);
        if (it != faces.end()) return it->second;
        FT_Face f = nullptr;
        if (!lib || FT_New_Face(lib, path.c_str(), 0, &f) != 0) {
            Log("font: cannot open %s", path.c_str());
            f = nullptr;
        }
        // A failure is remembered as nullptr, so a bad path is tried and logged once.
        faces[path] = f;
        return f;
    }
};

FontLibrary& FontLibrary::instance() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->lib) != 0) {
        Log("font: FreeType did not start");
        // With no library, face() gives nullptr for each path and layout returns false.
        impl_->lib = nullptr;
    }
}

FontLibrary::~FontLibrary() {
    // Faces go before the library: FT_Done_FreeType destroys the faces it still owns, so closing
    // one afterwards would touch freed memory.
    for (auto& [path, f] : impl_->faces)
        if (f) FT_Done_Face(f);
    if (impl_->lib) FT_Done_FreeType(impl_->lib);
}

static bool IsFile(const std::string& p) {
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

std::string FontLibrary::DefaultFontPath() {
    // Worked out on the first call and kept, so a later change to the environment variable has no
    // effect. When nothing is found the path is empty, which layout answers with false.
    static const std::string path = [] {
        if (const char* env = std::getenv("EF_DEFAULT_FONT"); env && IsFile(env)) return std::string(env);
        for (const char* p :
             {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
              "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/local/share/fonts/DejaVuSans.ttf"})
            if (IsFile(p)) return std::string(p);
        Log("font: no default font found (install fonts-dejavu-core)");
        return std::string();
    }();
    return path;
}

std::string FontLibrary::resolve(const std::string& fontName) const {
    // Found once per name and set of folders: a lookup stats up to a dozen
    // files, and every label asks.
    const FileUtils& files = FileUtils::instance();
    std::string key = fontName;
    for (const std::string& r : files.resourceRoots()) key.append("\x1f").append(r);
    // A separate mark between the two lists keeps their keys apart: a folder moved from the roots
    // to the search paths gives a new key.
    key += '\x1e';
    for (const std::string& sp : files.searchPaths()) key.append("\x1f").append(sp);
    auto it = impl_->resolved.find(key);
    if (it != impl_->resolved.end()) return it->second;
    std::string path = lookUp(fontName);
    if (impl_->resolved.size() >= 256) impl_->resolved.clear();
    impl_->resolved.emplace(std::move(key), path);
    return path;
}

// A name ending in .ttf or .otf, in either case, is looked up as it stands; one without is tried
// with .ttf added. Whatever isn't found falls back to the default font. The lower-case copy serves
// only the ending test, so the lookup keeps the caller's spelling.
std::string FontLibrary::lookUp(const std::string& fontName) const {
    if (!fontName.empty()) {
        const FileUtils& fu = FileUtils::instance();
        std::string lower = fontName;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        bool hasExt = lower.size() > 4 && (lower.compare(lower.size() - 4, 4, ".ttf") == 0 ||
                                           lower.compare(lower.size() - 4, 4, ".otf") == 0);
        if (!hasExt) {
            std::string p = fu.fullPathForFilename(fontName + ".ttf");
            if (!p.empty()) return p;
        }
        std::string p = fu.fullPathForFilename(fontName);
        if (!p.empty() && hasExt) return p;
    }
    return DefaultFontPath();
}

namespace {

bool IsBreakableCjk(char32_t c) {
    return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7af) || (c >= 0xf900 && c <= 0xfaff) ||
           (c >= 0xff00 && c <= 0xffef) || (c >= 0x3000 && c <= 0x303f);
}

// A glyph's pen advance in 26.6 pixels for one face at one size, kept per
// code point.
struct GlyphAdvance {
    // Must be at the size the cache belongs to, as a miss loads the character at the face's
    // current size.
    FT_Face face;
    std::map<char32_t, long>& cache;

    long operator()(char32_t cp) const {
        auto it = cache.find(cp);
        if (it != cache.end()) return it->second;
        long a = 0;
        if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0) a = face->glyph->advance.x;
        // A failed load is cached as 0, so that character takes no room on the line.
        cache[cp] = a;
        return a;
    }
    long operator()(const std::vector<char32_t>& cps) const {
        long w = 0;
        for (char32_t c : cps) w += (*this)(c);
        return w;
    }
};

struct Line {
    std::vector<char32_t> cps;
    long width = 0;  // 26.6 pixels
};

// Splits text into lines at '\n' and, with a wrap width, before the character
// that would overflow: at the last space or CJK character of the line, else
// right there.
class LineBreaker {
  public:
    // The wrap width is in 26.6 pixels, and 0 or less turns wrapping off. The advance object is
    // held by reference and must outlive the breaker.
    LineBreaker(const GlyphAdvance& advance, long wrap) : advance_(advance), wrap_(wrap) {}

    void add(char32_t c) {
        if (c == U'\r') return;
        if (c == U'\n') return startLine(Line());
        const long a = advance_(c);
        // A space never forces a wrap; it may hang over the edge and is trimmed if the line breaks
        // there. An empty line takes its character even when that is wider than the wrap width.
        if (wrap_ > 0 && !cur_.cps.empty() && cur_.width + a > wrap_ && c != U' ') wrap();
        // Spaces at the very start of the text are kept, because lines_ is still empty then.
        if (wrap_ > 0 && cur_.cps.empty() && c == U' ' && !lines_.empty())
            return;  // no leading space on a wrapped line
        append(c, a);
    }

    // The line in progress is added even when empty, so "a\n" gives two lines. The breaker is used
    // up afterwards.
    std::vector<Line> finish() {
        lines_.push_back(std::move(cur_));
        return std::move(lines_);
    }

  private:
    void startLine(Line next) {
        lines_.push_back(std::move(cur_));
        cur_ = std::move(next);
        // The index pointed into the finished line. Text carried over by wrap came after the last
        // opportunity, so it has none of its own.
        lastBreak_ = -1;
    }

    // Ends the line at its last break opportunity; what follows it, without
    // its leading spaces, starts the next line.
    void wrap() {
        Line next;
        // With every character 20 wide and a limit of 80, "ab cd" wraps at 'd' with lastBreak_ 3:
        // "ab " is trimmed to "ab" and "c" moves on, to be joined by 'd'. With no opportunity the
        // whole line stays and the next starts empty.
        if (lastBreak_ > 0) {
            next.cps.assign(cur_.cps.begin() + lastBreak_, cur_.cps.end());
            cur_.cps.resize(static_cast<std::size_t>(lastBreak_));
        }
        cur_.width = advance_(cur_.cps);
        while (!cur_.cps.empty() && cur_.cps.back() == U' ') {
            cur_.width -= advance_(U' ');
            cur_.cps.pop_back();
        }
        while (!next.cps.empty() && next.cps.front() == U' ') next.cps.erase(next.cps.begin());
        next.width = advance_(next.cps);
        startLine(std::move(next));
    }

    // A line may break before a CJK character and after a space or one.
    void append(char32_t c, long a) {
        const bool cjk = IsBreakableCjk(c);
        if (cjk && !cur_.cps.empty()) lastBreak_ = static_cast<int>(cur_.cps.size());
        cur_.cps.push_back(c);
        cur_.width += a;
        // One past the character just added, so a space stays on the old line, where wrap trims
        // it.
        if (c == U' ' || cjk) lastBreak_ = static_cast<int>(cur_.cps.size());
    }

    const GlyphAdvance& advance_;
    const long wrap_;
    std::vector<Line> lines_;
    Line cur_;
    int lastBreak_ = -1;  // index in cur_.cps where a new line may start
};

// The lines of the text; none for empty text.
std::vector<Line> BreakLines(const std::string& utf8, const GlyphAdvance& advance, long wrap) {
    const std::vector<char32_t> cps = DecodeUtf8(utf8);
    if (cps.empty()) return {};
    LineBreaker breaker(advance, wrap);
    for (char32_t c : cps) breaker.add(c);
    return breaker.finish();
}

// The text's size in whole pixels, and the bitmap's: the box where given.
void Measure(const std::vector<Line>& lines, long lineH, const TextLayout& params, TextBitmap& out) {
    long maxW = 0;
    for (const Line& l : lines) maxW = std::max(maxW, l.width);
    // Rounds up, so a partly covered pixel counts: 65 units become 2 pixels.
    out.textWidth = static_cast<int>((maxW + 63) / 64);
    out.textHeight =
        lines.empty() ? 0 : static_cast<int>((static_cast<long>(lines.size()) * lineH + 63) / 64);
    out.width = params.boxWidth > 0 ? params.boxWidth : out.textWidth;
    out.height = params.boxHeight > 0 ? params.boxHeight : out.textHeight;
}

// Where content of one size starts in a box: 0 start, 1 centre, 2 end.
long AlignOffset(int align, long box, long content) {
    // Negative when the content is larger than its box: centring 1280 in 640 gives -320, and blit
    // clips what falls outside.
    return align == 1 ? (box - content) / 2 : align == 2 ? box - content : 0;
}

}  // namespace

// A glyph's coverage drawn at (gx, gy) of the bitmap, clipped to it; the
// brighter pixel wins where glyphs overlap.
void FontLibrary::Impl::blit(const Glyph& g, int gx, int gy, TextBitmap& out) {
    for (unsigned r = 0; r < g.rows; ++r) {
        int y = gy + static_cast<int>(r);
        if (y < 0 || y >= out.height) continue;
        const unsigned char* src = g.pixels.data() + static_cast<std::size_t>(r) * g.width;
        std::uint8_t* dst = out.alpha.data() + static_cast<std::size_t>(y) * out.width;
        for (unsigned col = 0; col < g.width; ++col) {
            int x = gx + static_cast<int>(col);
            if (x < 0 || x >= out.width) continue;
            dst[x] = std::max<std::uint8_t>(dst[x], src[col]);
        }
    }
}

// Returns false, with out reset, when the face can't be opened or sized. Without render only the
// sizes are filled in and alpha stays empty.
bool FontLibrary::layout(const std::string& fontPath, float pixelSize, const std::string& utf8,
                         const TextLayout& params, bool render, TextBitmap& out) {
    out = TextBitmap();
    FT_Face face = fontPath.empty() ? nullptr : impl_->face(fontPath);
    if (!face) return false;
    // Size in 1/64 pixel, at least one pixel: 16.5 becomes 1056. At 72 dpi a point equals a pixel,
    // so the value passes to FreeType unchanged.
    const long size64 = std::max(64L, std::lround(pixelSize * 64.0f));
    if (FT_Set_Char_Size(face, 0, size64, 72, 72) != 0) return false;
    const GlyphAdvance advance{face, impl_->advances[{face, size64}]};
    const long asc = face->size->metrics.ascender;
    const long lineH = std::max<long>(face->size->metrics.height, 64);

    const std::vector<Line> lines = BreakLines(utf8, advance, static_cast<long>(params.wrapWidth) * 64);
    Measure(lines, lineH, params, out);
    if (!render || out.width <= 0 || out.height <= 0) return true;

    // Each line at its aligned pen start and baseline, glyph by glyph.
    out.alpha.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    const long boxW = static_cast<long>(out.width) * 64;
    const long boxH = static_cast<long>(out.height) * 64;
    const long y0 = AlignOffset(params.vAlign, boxH, static_cast<long>(lines.size()) * lineH);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        long pen = AlignOffset(params.hAlign, boxW, lines[i].width);
        const long baseline = y0 + static_cast<long>(i) * lineH + asc;
        for (char32_t c : lines[i].cps) {
            // A space only moves the pen.
            if (c != U' ') {
                const Impl::Glyph& g = impl_->glyph(face, size64, c);
                // Rounds down with floor because integer division would round a negative pen
                // towards zero: -32 must land on pixel -1, not 0. The glyph's top is measured up
                // from the baseline while rows run down, hence the subtraction.
                if (g.ok)
                    Impl::blit(g, static_cast<int>(std::floor(pen / 64.0)) + g.left,
                               static_cast<int>(std::floor(baseline / 64.0)) - g.top, out);
            }
            // The pen stays in 26.6 units, so fractions add up along the line instead of being
            // rounded at each glyph.
            pen += advance(c);
        }
    }
    return true;
}

// Spreads each covered pixel over a soft-edged disc. The bitmap grows by the padding on all four
// sides, while the text size is carried over unchanged.
TextBitmap FontLibrary::Dilate(const TextBitmap& src, float radius) {
    TextBitmap out;
    int pad = static_cast<int>(std::ceil(std::max(0.0f, radius)));
    out.width = src.width + 2 * pad;
    out.height = src.height + 2 * pad;
    out.textWidth = src.textWidth;
    out.textHeight = src.textHeight;
    if (src.width <= 0 || src.height <= 0 || src.alpha.empty()) {
        // An empty source still gives a blank bitmap of the padded size, with negative sizes
        // counted as 0.
        out.alpha.assign(static_cast<std::size_t>(std::max(0, out.width)) * std::max(0, out.height), 0);
        return out;
    }
    struct Tap {
        int dx, dy;
        int weight;  // 0..256
    };
    std::vector<Tap> taps;
    for (int dy = -pad; dy <= pad; ++dy)
        for (int dx = -pad; dx <= pad; ++dx) {
            float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            // The weight falls from 1 to 0 across one pixel at the rim. For radius 1.5, distance 1
            // gives 256, a diagonal neighbour (1.414) gives 149, and distance 2 gives 0 and is
            // dropped.
            float w = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
            if (w > 0) taps.push_back({dx, dy, static_cast<int>(w * 256)});
        }
    out.alpha.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            int a = src.alpha[static_cast<std::size_t>(y) * src.width + x];
            if (!a) continue;
            for (const Tap& t : taps) {
                // No bounds check is needed: offsets reach at most pad either way, so x + pad + dx
                // stays within 0 and out.width - 1, and likewise for y.
                int ox = x + pad + t.dx, oy = y + pad + t.dy;
                std::uint8_t& d = out.alpha[static_cast<std::size_t>(oy) * out.width + ox];
                int v = (a * t.weight) >> 8;
                // Keeps the strongest contribution instead of a sum, so values can't pass 255 and
                // the order of pixels doesn't matter.
                if (v > d) d = static_cast<std::uint8_t>(v);
            }
        }
    return out;
}

}  // namespace engine
