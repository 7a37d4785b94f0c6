/*
 * Writes a PNG's decoded pixels to a file beside it and later maps that file in place of decoding.
 * The writer stores the PNG's size and CRC-32 in the header; the reader compares them with the PNG
 * bytes its caller already holds, so a changed PNG no longer matches. The reader returns false for
 * a file that fails a check, leaving the caller to get the pixels another way.
 */
#include "platform/visuals/PixelSidecar.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>

#include "platform/core/FileUtils.h"
#include "platform/visuals/Image.h"
#include "platform/visuals/Texture.h"

namespace engine {
namespace {

constexpr char kMagic[8] = {'E', 'F', 'P', 'I', 'X', 'E', 'L', '\0'};
constexpr std::uint32_t kOpaque = 1;  // every alpha is 255
// Pixels are straight RGBA, as Image holds them; no other layout is written.
constexpr std::uint32_t kKnownFlags = kOpaque;

// Little-endian, at the start of the header page.
struct Header {
    char magic[8];
    std::uint32_t version, width, height, flags;
    std::uint64_t pngSize;
    std::uint32_t pngCrc, headerSize;
    std::uint64_t pixelBytes;
};
// The struct goes to and from the file as raw bytes, so its layout is the file format: 8 + 4 x 4 +
// 8 + 2 x 4 + 8 = 48, with no padding. A changed field needs a new kPixelSidecarVersion.
static_assert(sizeof(Header) == 48, "header layout");

std::uint32_t Crc(const std::string& bytes) {
    return static_cast<std::uint32_t>(crc32(
        crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

bool WritePixelSidecar(const std::string& pngPath, std::string* error) {
    const std::optional<std::string> read = FileUtils::readPath(pngPath);
    if (!read) {
        SetError(error, "sidecar: cannot open " + pngPath);
        return false;
    }
    const std::string& png = *read;
    Image img;
    if (!DecodePng(png, img, error, ImageOrigin::Bundled)) return false;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kPixelSidecarVersion;
    h.width = static_cast<std::uint32_t>(img.width);
    h.height = static_cast<std::uint32_t>(img.height);
    h.flags = Texture2D::IsOpaque(img.rgba) ? kOpaque : 0;
    h.pngSize = png.size();
    h.pngCrc = Crc(png);
    h.headerSize = kPixelSidecarHeader;
    h.pixelBytes = img.rgba.size();
    // Zeros fill the rest of the header page, so the pixels start at byte 4096.
    std::string out(kPixelSidecarHeader, '\0');
    std::memcpy(&out[0], &h, sizeof h);
    out.append(reinterpret_cast<const char*>(img.rgba.data()), img.rgba.size());
    if (!FileUtils::writeFileAtomic(pngPath + kPixelSidecarSuffix, out)) {
        SetError(error, "sidecar: cannot write " + pngPath + kPixelSidecarSuffix);
        return false;
    }
    return true;
}

bool MapPixelSidecar(const std::string& pngPath, const std::string& png, int maxSide, SidecarPixels& out) {
    const std::string path = pngPath + kPixelSidecarSuffix;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    Header h{};
    struct stat st {};
    // The order matters: each test runs only if those before it held. The sides are bounded before
    // they are multiplied, in 64 bits, and the CRC over the whole PNG comes last, after the cheap
    // tests. A 1024 x 512 image needs 2097152 pixel bytes and a file of exactly 2101248.
    const bool sound =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, &h, sizeof h, 0) == sizeof h &&
        std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.version == kPixelSidecarVersion &&
        (h.flags & ~kKnownFlags) == 0 && h.headerSize == kPixelSidecarHeader && h.width > 0 && h.height > 0 &&
        h.width <= static_cast<std::uint32_t>(maxSide) && h.height <= static_cast<std::uint32_t>(maxSide) &&
        h.pixelBytes == std::uint64_t{h.width} * h.height * 4 &&
        static_cast<std::uint64_t>(st.st_size) == kPixelSidecarHeader + h.pixelBytes &&
        h.pngSize == png.size() && h.pngCrc == Crc(png);
    if (!sound) {
        ::close(fd);
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(st.st_size);
    // Mapped from byte 0, header included, and PixelBuffer skips the header by its offset. The
    // mapping outlives the descriptor, which can be closed at once.
    void* base = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED) return false;
    // Nothing is written to out before this point, so a false return leaves it as it was.
    out.width = static_cast<int>(h.width);
    out.height = static_cast<int>(h.height);
    out.opaque = (h.flags & kOpaque) != 0;
    out.pixels =
        PixelBuffer::Mapped(base, length, kPixelSidecarHeader, static_cast<std::size_t>(h.pixelBytes));
    return true;
}

}  // namespace engine
