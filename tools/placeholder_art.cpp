// Turns the placeholder art list (assets/images.tsv) into PNG files: each a
// flat colour derived from its name, a border, and the name in small text.
//
// usage: ef_placeholder_art <images.tsv> <output folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/visuals/Font.h"
#include "platform/visuals/Image.h"

using namespace engine;

namespace {

// Channels run 0 to 255 but stay int, so the blend products in DrawName need no casts.
struct Rgb {
    int r, g, b;
};

// Unsigned wrap-around is part of the hash. Unlike std::hash it gives the same value on every
// platform, so a name keeps its colour from build to build.
std::uint32_t Fnv1a(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Takes h in degrees from 0 up to 360, s and v from 0 to 1. c is the strongest channel, x the
// middle one, and m lifts all three. For h 90, s 0.5, v 0.5: c 0.25, x 0.125, m 0.25, which
// truncates to (95, 127, 63).
Rgb FromHsv(float h, float s, float v) {
    float c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    if (h < 60) {
        r = c;
        g = x;
    } else if (h < 120) {
        r = x;
        g = c;
    } else if (h < 180) {
        g = c;
        b = x;
    } else if (h < 240) {
        g = x;
        b = c;
    } else if (h < 300) {
        r = x;
        b = c;
    } else {
        r = c;
        b = x;
    }
    return {static_cast<int>((r + m) * 255), static_cast<int>((g + m) * 255),
            static_cast<int>((b + m) * 255)};
}

// x1 and y1 are exclusive and the rectangle is clipped to the image. Pixels are overwritten, alpha
// included, not blended.
void Fill(Image& img, int x0, int y0, int x1, int y1, Rgb c, int a) {
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            std::uint8_t* p = img.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(c.r);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b);
            p[3] = static_cast<std::uint8_t>(a);
        }
}

// Blends a coverage mask of the text, small, into the inner box's top-left
// corner: the game centres its own labels on its pictures, so the name
// stays out of their way.
void DrawName(Image& img, const std::string& name, int border, Rgb colour, const std::string& font) {
    // One spare pixel on each side keeps the text off the border: 100 x 40 with border 2 leaves 94
    // x 34.
    int innerW = img.width - 2 * border - 2, innerH = img.height - 2 * border - 2;
    if (innerW < 6 || innerH < 6 || font.empty()) return;
    // A quarter of the inner height, within 7 to 11: 34 rows give 8.5.
    float px = std::clamp(innerH / 4.0f, 7.0f, 11.0f);
    TextBitmap bm;
    // Passes with false only compare sizes; the one with true supplies the mask blended below.
    // From 8.5 the size drops to 7.5, 6.5, then 5.5, where the text is drawn even if it doesn't
    // fit, so the loop ends.
    for (;; px -= 1.0f) {
        TextLayout p;
        p.wrapWidth = innerW;
        p.boxWidth = innerW;
        p.boxHeight = innerH;
        p.hAlign = 0;
        p.vAlign = 0;
        if (!FontLibrary::instance().layout(font, px, name, p, false, bm)) return;
        if ((bm.textHeight <= innerH && bm.textWidth <= innerW) || px <= 6.0f) {
            FontLibrary::instance().layout(font, px, name, p, true, bm);
            break;
        }
    }
    int ox = border + 1, oy = border + 1;
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x) {
            int a = bm.alpha[static_cast<std::size_t>(y) * bm.width + x];
            if (!a) continue;
            std::uint8_t* d = img.pixel(ox + x, oy + y);
            int ia = 255 - a;
            // Weights a and ia add up to 255: ink 200 over 100 at coverage 128 gives 150.
            d[0] = static_cast<std::uint8_t>((colour.r * a + d[0] * ia) / 255);
            d[1] = static_cast<std::uint8_t>((colour.g * a + d[1] * ia) / 255);
            d[2] = static_cast<std::uint8_t>((colour.b * a + d[2] * ia) / 255);
            // An opaque pixel stays opaque, while a transparent one takes the coverage as its
            // alpha.
            d[3] = static_cast<std::uint8_t>(std::max<int>(d[3], a));
        }
}

// The strip an "opentop" placeholder leaves clear: the top bar's 36 points.
constexpr int kOpenTopPixels = 72;

// The same name, size, look and font lead to the same picture. A look not tested for below gets
// border and name over a transparent middle.
Image MakePlaceholder(const std::string& name, int w, int h, const std::string& look,
                      const std::string& font) {
    // The recursion goes one level deep, since it asks for "solid", and the height test leaves it
    // at least one row: 200 rows become 128.
    if (look == "opentop" && h > kOpenTopPixels) {
        // Solid below the strip; the strip stays transparent.
        Image lower = MakePlaceholder(name, w, h - kOpenTopPixels, "solid", font);
        Image img(w, h);
        // Rows are stored top first at four bytes a pixel, so the offset skips 72 whole rows.
        std::copy(lower.rgba.begin(), lower.rgba.end(),
                  img.rgba.begin() + static_cast<std::ptrdiff_t>(kOpenTopPixels) * w * 4);
        return img;
    }
    Image img(w, h);
    std::uint32_t hash = Fnv1a(name);
    // Different bits of the hash pick each part: saturation lands in 0.45 to 0.64 and value in
    // 0.55 to 0.79, avoiding near-black and near-white fills.
    float hue = static_cast<float>(hash % 360);
    float sat = 0.45f + static_cast<float>((hash >> 9) % 20) / 100.0f;
    float val = 0.55f + static_cast<float>((hash >> 17) % 25) / 100.0f;
    Rgb fill = FromHsv(hue, sat, val);
    Rgb edge = FromHsv(hue, sat, val * 0.45f);
    // With border 0 the four edge fills below cover empty ranges and draw nothing.
    int border = std::min(w, h) >= 24 ? 2 : (std::min(w, h) >= 6 ? 1 : 0);
    // Only the label loses its extension; the colour is hashed from the full name.
    std::string label = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0
                            ? name.substr(0, name.size() - 4)
                            : name;
    // These three looks return before the border and the name are drawn.
    if (look == "clear") return img;
    if (look == "white") {
        Fill(img, 0, 0, w, h, {255, 255, 255}, 255);
        return img;
    }
    if (look == "dim") {
        Fill(img, 0, 0, w, h, {0, 0, 0}, 128);
        return img;
    }
    if (look == "solid") Fill(img, 0, 0, w, h, fill, 255);
    Fill(img, 0, 0, w, border, edge, 255);
    Fill(img, 0, h - border, w, h, edge, 255);
    Fill(img, 0, 0, border, h, edge, 255);
    Fill(img, w - border, 0, w, h, edge, 255);
    // A shade of the fill: readable up close, quiet under the game's labels.
    float lum = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
    // Bright fills get darker ink and dark fills lighter ink: value 0.6 becomes 0.33 or 0.81. The
    // cap at 1 matters because 0.79 * 1.35 would push channels past 255 and wrap in the byte cast.
    Rgb ink =
        look == "frame" ? edge : FromHsv(hue, sat, lum > 110 ? val * 0.55f : std::min(1.0f, val * 1.35f));
    DrawName(img, label, border, ink, font);
    return img;
}

}  // namespace

// Exit code 2 means wrong usage, 1 any other failure. A bad line is skipped and counted, but a
// failed encode or write stops the run.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <images.tsv> <output folder>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::filesystem::path out(argv[2]);
    std::error_code ec;
    // With ec this overload doesn't throw on file system errors; an unusable folder shows up when
    // an image is written.
    std::filesystem::create_directories(out, ec);
    const std::string font = FontLibrary::DefaultFontPath();
    if (font.empty()) std::fprintf(stderr, "warning: no font, placeholders carry no names\n");
    std::string line;
    int made = 0, bad = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, ws, hs, look;
        // A missing column leaves its string empty: no size reads as 0 and is rejected below, no
        // look becomes "solid".
        std::getline(fields, name, '\t');
        std::getline(fields, ws, '\t');
        std::getline(fields, hs, '\t');
        std::getline(fields, look, '\t');
        if (name == "name") continue;  // header
        int w = std::atoi(ws.c_str()), h = std::atoi(hs.c_str());
        // Names must be plain file names, and the size cap limits one image to 256 MiB of pixels.
        if (name.empty() || name.find('/') != std::string::npos || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
            std::fprintf(stderr, "skipping bad line: %s\n", line.c_str());
            ++bad;
            continue;
        }
        if (look.empty()) look = "solid";
        Image img = MakePlaceholder(name, w, h, look, font);
        std::string bytes, error;
        if (!EncodePng(img, bytes, &error, true)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return 1;
        }
        std::ofstream f(out / name, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", (out / name).c_str());
            return 1;
        }
        ++made;
    }
    std::printf("placeholder art: %d images in %s\n", made, out.c_str());
    // One skipped line is enough for a failing exit code, though the other images were written.
    return bad ? 1 : 0;
}
