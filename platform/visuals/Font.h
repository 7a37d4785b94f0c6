#pragma once
// Text measured and rasterized with FreeType.
//
// A font name resolves to a TTF of that name (or that name + ".ttf") under the
// search paths, else to the default font. The default font is DejaVu Sans,
// looked for at run time in the usual system folders (EF_DEFAULT_FONT in the
// environment overrides it); it is never shipped with the project.
//
// Layout: UTF-8 text, lines split at '\n'; with a wrap width, lines are broken
// at spaces (and between CJK characters), a word wider than the line is
// broken between characters. Line height is the face's line spacing at the
// pixel size. All numbers are pixels; results depend only on the font file,
// the pixel size and the text.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct TextLayout {
    // Wrap width in pixels (0: no wrapping).
    int wrapWidth = 0;
    // Bitmap size in pixels; 0 takes the text's own size on that axis.
    int boxWidth = 0, boxHeight = 0;
    int hAlign = 0;  // 0 left, 1 centre, 2 right
    int vAlign = 0;  // 0 top, 1 centre, 2 bottom
};

struct TextBitmap {
    int width = 0, height = 0;          // bitmap size
    int textWidth = 0, textHeight = 0;  // size of the laid-out text
    std::vector<std::uint8_t> alpha;    // width x height coverage, row 0 at top
};

class FontLibrary {
  public:
    static FontLibrary& instance();
    ~FontLibrary();

    // The default font's path, or "" when none is installed.
    static std::string DefaultFontPath();
    // The TTF file for a font name (see above); "" when nothing exists.
    std::string resolve(const std::string& fontName) const;

    // Lays out (and, when render is true, rasterizes) the text. False when
    // the font file cannot be opened.
    bool layout(const std::string& fontPath, float pixelSize, const std::string& utf8,
                const TextLayout& params, bool render, TextBitmap& out);

    // Grows a coverage mask by radius pixels (stroke); the result is padded by
    // ceil(radius) on every side.
    static TextBitmap Dilate(const TextBitmap& src, float radius);

  private:
    FontLibrary();
    std::string lookUp(const std::string& fontName) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

std::vector<char32_t> DecodeUtf8(const std::string& text);

}  // namespace engine
