#pragma once
// RGBA images in memory and their PNG (libpng) and JPEG (libjpeg) codecs.
// Every codec call reports failure through its result (and an error text);
// none of them ends the process on bad input.
// Decoders refuse an image wider or taller than MaxImageSide() before they
// allocate for it, and report cut-off or damaged data as a failure.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Straight (not premultiplied) RGBA, 4 bytes a pixel, row 0 at the top.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// Setting "images.max_side": the largest width or height a decoder accepts
// (a whole number 1..16384; otherwise the default).
inline constexpr char kMaxImageSideKey[] = "images.max_side";
constexpr int kDefaultMaxImageSide = 4096;
constexpr int kLargestImageSide = 16384;
int MaxImageSide();
// While it lives, MaxImageSide() on this thread answers `side` without
// asking the settings store (loader threads take the limit from the thread
// that queued the work).
class ScopedMaxImageSide {
  public:
    explicit ScopedMaxImageSide(int side);
    ~ScopedMaxImageSide();
    ScopedMaxImageSide(const ScopedMaxImageSide&) = delete;
    ScopedMaxImageSide& operator=(const ScopedMaxImageSide&) = delete;

  private:
    int previous_;
};

// The smallest box (pixels, x1 and y1 past the end) holding every pixel whose
// alpha is not 0; empty (all 0) when there is none.
struct AlphaBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};
AlphaBox AlphaBounds(const std::uint8_t* rgba, int width, int height);

// Per row, the runs of pixels whose alpha is not 0, [x0, x1) pairs: a frame
// keeps its two sides, the hole between them is left out. A row with more
// than kMaxRuns runs keeps one, from its first such pixel to its last.
struct AlphaRuns {
    static constexpr int kMaxRuns = 4;
    std::vector<std::uint32_t> rowStart;  // height + 1: where each row's runs start in `runs`
    std::vector<std::uint16_t> runs;      // x0, x1, x0, x1, ...
};
AlphaRuns FindAlphaRuns(const std::uint8_t* rgba, int width, int height);

enum class ImageFormat { PNG, JPEG };

// Where an image comes from. Bundled: the game's own asset folders; their
// PNG checksums (CRC-32 of the chunks, Adler-32 of the pixel data) are not
// verified, as the files ship with the game. Outside: anything else (the
// profile, an absolute path), checked in full.
enum class ImageOrigin { Outside, Bundled };
// A name looked up under the resource roots that stays there: relative and
// without a ".." part.
bool IsBundledImageName(const std::string& name);

bool DecodePng(const std::string& bytes, Image& out, std::string* error = nullptr,
               ImageOrigin origin = ImageOrigin::Outside);
// fast: quicker, larger files (placeholder art).
bool EncodePng(const Image& img, std::string& out, std::string* error = nullptr, bool fast = false);
bool DecodeJpeg(const std::string& bytes, Image& out, std::string* error = nullptr);
// Alpha is dropped; quality 1..100.
bool EncodeJpeg(const Image& img, int quality, std::string& out, std::string* error = nullptr);

// PNG or JPEG, told apart by the file signature.
bool DecodeImage(const std::string& bytes, Image& out, std::string* error = nullptr,
                 ImageOrigin origin = ImageOrigin::Outside);
bool ReadImageFile(const std::string& path, Image& out, std::string* error = nullptr,
                   ImageOrigin origin = ImageOrigin::Outside);
// Written atomically; false (and nothing left behind) on any failure.
bool WriteImageFile(const std::string& path, const Image& img, ImageFormat format,
                    std::string* error = nullptr, int jpegQuality = 90);

}  // namespace engine
