/*
 * Turns PNG and JPEG bytes into 8-bit RGBA images and back, and finds where an image has non-zero
 * alpha. The leading bytes choose the decoder, and every decoder checks the size against one side
 * limit, set per thread or taken from the settings. A bundled PNG goes through up to three
 * decoders, from the narrowest and most direct to the one that converts any kind; other PNGs go
 * straight to the last. Each decoder fills a local image and moves it to the caller only when
 * complete, so a failed decode leaves the caller's image as it was. libpng's row reader and
 * libjpeg report errors by longjmp, which shapes how locals are declared there.
 */
#include "platform/visuals/Image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/core/FileUtils.h"
#include "platform/core/Settings.h"
#include "platform/visuals/Inflate.h"

namespace engine {

namespace {
thread_local int t_maxSide = 0;  // 0: ask the settings store
}  // namespace

// Remembers the value it replaces, so scopes nest: 512 inside 2048 goes back to 2048. Scopes must
// end in reverse order on the thread that opened them. A side of 0 or less makes the settings
// count again.
ScopedMaxImageSide::ScopedMaxImageSide(int side) : previous_(t_maxSide) {
    t_maxSide = side;
}
ScopedMaxImageSide::~ScopedMaxImageSide() {
    t_maxSide = previous_;
}

// The thread's own limit wins and is used as given; only the stored setting is checked against
// kLargestImageSide.
int MaxImageSide() {
    if (t_maxSide > 0) return t_maxSide;
    // A store not made yet holds no setting (and is not made for asking).
    if (!SettingsStore::made()) return kDefaultMaxImageSide;
    std::string v = SettingsStore::instance().getStringForKey(kMaxImageSideKey);
    // Digits only and at most five of them, so stoi below can neither throw nor overflow; "-5" and
    // "12px" both give the default.
    if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos)
        return kDefaultMaxImageSide;
    int n = std::stoi(v);
    // A number out of range gives the default, not the nearest allowed value.
    return n >= 1 && n <= kLargestImageSide ? n : kDefaultMaxImageSide;
}

// Compared as unsigned, so a huge size from a file header cannot turn negative and pass. Once
// passed, the sides also fit the int casts the decoders make.
static bool SizeAllowed(unsigned w, unsigned h) {
    const unsigned limit = static_cast<unsigned>(MaxImageSide());
    return w > 0 && h > 0 && w <= limit && h <= limit;
}

static void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// The far edges are exclusive: non-zero alpha at just (3, 2) and (5, 4) gives x 3 to 6 and y 2 to
// 5. An image with no such pixel, or no image, gives the default box.
AlphaBox AlphaBounds(const std::uint8_t* rgba, int width, int height) {
    AlphaBox box;
    if (!rgba || width <= 0 || height <= 0) return box;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    auto rowEmpty = [&](int y) {
        const std::uint8_t* p = rgba + static_cast<std::size_t>(y) * stride + 3;
        for (int x = 0; x < width; ++x, p += 4)
            if (*p) return false;
        return true;
    };
    int y0 = 0, y1 = height;
    while (y0 < y1 && rowEmpty(y0)) ++y0;
    // The loop from the bottom has no bound of its own; it stops because a row with a non-zero
    // alpha is known to exist from here on.
    if (y0 == y1) return box;
    while (rowEmpty(y1 - 1)) --y1;
    // Columns: the leftmost and rightmost non-zero alpha of the rows left.
    int x0 = width, x1 = 0;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * stride;
        // Only columns outside the span found so far are looked at, so later rows can widen it but
        // cost little when they do not. The search from the right works the same way.
        for (int x = 0; x < x0; ++x)
            if (row[x * 4 + 3]) {
                x0 = x;
                break;
            }
        for (int x = width - 1; x >= x1; --x)
            if (row[x * 4 + 3]) {
                x1 = x + 1;
                break;
            }
    }
    box.x0 = x0;
    box.y0 = y0;
    box.x1 = x1;
    box.y1 = y1;
    return box;
}

// The runs of row y are the numbers from rowStart[y] up to rowStart[y + 1], in pairs of start and
// exclusive end. Non-zero alpha at x = 2, 3 and 7 gives 2, 4, 7, 8; an empty row adds nothing.
AlphaRuns FindAlphaRuns(const std::uint8_t* rgba, int width, int height) {
    AlphaRuns out;
    // Positions are stored in 16 bits and a run's end can equal the width, so 65535 is the widest
    // that fits.
    if (!rgba || width <= 0 || height <= 0 || width > 65535) return out;
    out.rowStart.reserve(static_cast<std::size_t>(height) + 1);
    std::uint16_t row[2 * AlphaRuns::kMaxRuns];
    for (int y = 0; y < height; ++y) {
        out.rowStart.push_back(static_cast<std::uint32_t>(out.runs.size()));
        const std::uint8_t* p = rgba + static_cast<std::size_t>(y) * width * 4 + 3;
        int n = 0, first = -1, last = -1;
        bool many = false;
        for (int x = 0; x < width;) {
            if (!p[x * 4]) {
                ++x;
                continue;
            }
            int start = x;
            while (x < width && p[x * 4]) ++x;
            if (first < 0) first = start;
            last = x;
            // Runs past the limit are not stored, only first and last are carried on, so the fixed
            // row buffer is not overrun.
            if (n < AlphaRuns::kMaxRuns) {
                row[2 * n] = static_cast<std::uint16_t>(start);
                row[2 * n + 1] = static_cast<std::uint16_t>(x);
            } else {
                many = true;
            }
            ++n;
        }
        // A row with too many runs becomes one span from its first to its last non-zero pixel,
        // gaps included. Users may therefore meet transparent pixels inside a run, but miss no
        // visible one.
        if (many) {
            out.runs.push_back(static_cast<std::uint16_t>(first));
            out.runs.push_back(static_cast<std::uint16_t>(last));
        } else {
            out.runs.insert(out.runs.end(), row, row + 2 * n);
        }
    }
    // The closing entry gives the last row an end as well, for height + 1 entries in all.
    out.rowStart.push_back(static_cast<std::uint32_t>(out.runs.size()));
    return out;
}

// --- PNG ---

bool IsBundledImageName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = name.find('/', start);
        std::size_t len = (end == std::string::npos ? name.size() : end) - start;
        // Only a whole path part of ".." is refused: "art/../a.png" fails, "a..b/c.png" passes.
        if (len == 2 && name.compare(start, 2, "..") == 0) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

namespace {

// libpng's simplified API: errors come back in the image struct; every
// colour type and gamma is turned into 8-bit sRGB RGBA; checksums verified.
bool DecodePngChecked(const std::string& bytes, Image& out, std::string* error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    // Reads only the header, so the size can be refused before memory for the pixels is taken.
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        SetError(error, std::string("png: ") + img.message);
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    if (!SizeAllowed(img.width, img.height)) {
        SetError(error, "png: unsupported size");
        png_image_free(&img);
        return false;
    }
    Image result(static_cast<int>(img.width), static_cast<int>(img.height));
    // A row stride of 0 tells libpng that the rows lie packed, width * 4 bytes each, as Image
    // stores them.
    if (!png_image_finish_read(&img, nullptr, result.rgba.data(), 0, nullptr)) {
        SetError(error, std::string("png: ") + img.message);
        png_image_free(&img);
        return false;
    }
    out = std::move(result);
    return true;
}

// Reached by libpng's callbacks both as the read source and as the error target. pos never passes
// size. The message is a plain array because it must outlive the longjmp without a destructor
// being skipped.
struct PngSource {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
    char message[160];
    std::jmp_buf jump;
};

void PngRead(png_structp png, png_bytep dst, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compared with what is left rather than as pos + n, which could wrap. png_error does not
    // return.
    if (n > src->size - src->pos) png_error(png, "cut off");
    std::memcpy(dst, src->data + src->pos, n);
    src->pos += n;
}

// libpng requires that an error handler does not return. The text is copied first, cut to fit,
// since the jump abandons the frames below.
void PngFail(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->message, sizeof src->message, "%s", message ? message : "error");
    std::longjmp(src->jump, 1);
}

// Ignored, so libpng does not print them and the decode goes on.
void PngWarn(png_structp, png_const_charp) {}

// Done and Failed are final. NotThisKind leaves both the output image and the error text alone, so
// the caller can try the next decoder.
enum class Fast { Done, Failed, NotThisKind };

// 8-bit RGBA, not interlaced, in sRGB (or without gamma): rows straight into
// the image, without the checksums. Any other kind is left to the checked
// path, which converts it.
Fast DecodePngBundled(const std::string& bytes, Image& out, std::string* error) {
    PngSource src{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, {}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, PngFail, PngWarn);
    if (!png) return Fast::NotThisKind;
    png_infop info = png_create_info_struct(png);
    Image result;
    // Result and rows are declared before setjmp and reached through volatile pointers, so after a
    // jump they are still intact and are freed by the ordinary return.
    Image* volatile res = &result;
    std::vector<png_bytep> rows;
    std::vector<png_bytep>* volatile rowp = &rows;
    // Every png_error below, our own included, lands here, where the libpng structs are freed once
    // for all of them.
    if (setjmp(src.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        SetError(error, std::string("png: ") + src.message);
        return Fast::Failed;
    }
    if (!info) png_error(png, "out of memory");
    png_set_read_fn(png, &src, PngRead);
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    png_fixed_point gamma = 0;
    // Without an sRGB chunk a gAMA chunk would call for a conversion, which this path does not do.
    const bool gammaOk =
        png_get_valid(png, info, PNG_INFO_sRGB) != 0 || !png_get_gAMA_fixed(png, info, &gamma);
    if (depth != 8 || colour != PNG_COLOR_TYPE_RGB_ALPHA || interlace != PNG_INTERLACE_NONE || !gammaOk) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fast::NotThisKind;
    }
    // Ends as Failed, not NotThisKind: the checked path would refuse the same size.
    if (!SizeAllowed(w, h)) png_error(png, "unsupported size");
    png_read_update_info(png, info);
    // The rows are about to be written at w * 4 bytes each; a longer row would run into the next
    // one or past the image.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) png_error(png, "unexpected row size");
    *res = Image(static_cast<int>(w), static_cast<int>(h));
    rowp->resize(h);
    // The row pointers lead into the image itself, so libpng decodes in place without a copy.
    for (png_uint_32 y = 0; y < h; ++y) (*rowp)[y] = res->pixel(0, static_cast<int>(y));
    png_read_image(png, rowp->data());
    // Reads on to the end of the file, so one cut off after its pixels still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out = std::move(result);
    return Fast::Done;
}

// Each byte is widened before the shift, as 0x80 or more shifted by 24 would overflow an int.
// Bytes 0, 0, 1, 2 give 258.
std::uint32_t Be32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// a is the byte to the left, b above, c above left; the one nearest to a + b - c wins. With 10, 20
// and 12 the estimate is 18, the distances are 8, 2 and 6, and 20 is chosen. Ties must fall in the
// order a, b, c, as the PNG encoder assumed.
std::uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row of 4-byte pixels unfiltered in place; PREV is the row above
// (already unfiltered; all zero for the first). False for a filter that does
// not exist.
bool Unfilter(int filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
    // Sums wrap at 256 by the cast, as PNG defines them. The loops must run left to right, because
    // the byte four back has to be restored already.
    switch (filter) {
        case 0:
            return true;
        case 1:
            // Starts at 4: the first pixel has no left neighbour and is stored as it is.
            for (std::size_t i = 4; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - 4]);
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + (((i >= 4 ? row[i - 4] : 0) + prev[i]) >> 1));
            return true;
        case 4:
            // For the first pixel left and above left count as 0, and the predictor then always
            // picks the byte above, so it is added directly.
            for (std::size_t i = 0; i < n; ++i)
                row[i] = i >= 4 ? static_cast<std::uint8_t>(row[i] + Paeth(row[i - 4], prev[i], prev[i - 4]))
                                : static_cast<std::uint8_t>(row[i] + prev[i]);
            return true;
        default:
            return false;
    }
}

// The common kind of the game's own art (IHDR, an optional sRGB, the image
// data, IEND; 8-bit RGBA, not interlaced; every chunk whole): the pixel data
// inflated straight into the image, each byte written once, the rows with a
// filter gone over again in place. Anything else, or anything amiss, is left
// to libpng (NotThisKind), which gives its own verdict.
Fast DecodePngDirect(const std::string& bytes, Image& out) {
    // Never answers Failed: whatever it does not take goes on to libpng.
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return Fast::NotThisKind;
    auto is = [](const unsigned char* type, const char* name) { return std::memcmp(type, name, 4) == 0; };
    std::uint32_t w = 0, h = 0;
    const unsigned char* idat = nullptr;  // the one chunk of pixel data,
    std::size_t idatSize = 0;
    std::vector<unsigned char> joined;  // or several joined
    int idats = 0;
    bool srgb = false, idatsOver = false;
    for (std::size_t pos = 8;;) {
        // Length, type and checksum take 12 bytes, the least a chunk can have. The checksum is
        // counted but not compared.
        if (size - pos < 12) return Fast::NotThisKind;
        const std::uint32_t len = Be32(data + pos);
        const unsigned char* type = data + pos + 4;
        const unsigned char* body = data + pos + 8;
        // Tested against the bytes left, so pos stays within size and size - pos cannot wrap on
        // the next round.
        if (len > 0x7fffffffu || size - pos - 12 < len) return Fast::NotThisKind;
        // True for a first chunk that is not IHDR and for an IHDR anywhere else.
        if ((pos == 8) != is(type, "IHDR")) return Fast::NotThisKind;
        pos += 12 + static_cast<std::size_t>(len);
        // Pixel data chunks must follow one another; an IDAT after any other chunk is turned away
        // below.
        if (idats > 0 && !is(type, "IDAT")) idatsOver = true;
        if (is(type, "IHDR")) {
            // 8-bit RGBA, compression 0, filter 0, not interlaced.
            if (len != 13 || body[8] != 8 || body[9] != PNG_COLOR_TYPE_RGB_ALPHA || body[10] || body[11] ||
                body[12])
                return Fast::NotThisKind;
            w = Be32(body);
            h = Be32(body + 4);
            if (!SizeAllowed(w, h)) return Fast::NotThisKind;
        } else if (is(type, "IDAT")) {
            if (idatsOver) return Fast::NotThisKind;
            // A single chunk is inflated from where it lies in the file; copying starts only when
            // a second one turns up.
            if (++idats == 1) {
                idat = body;
                idatSize = len;
                continue;
            }
            if (idats == 2) joined.assign(idat, idat + idatSize);
            joined.insert(joined.end(), body, body + len);
        } else if (is(type, "sRGB")) {
            if (srgb || idats > 0 || len != 1 || body[0] > 3) return Fast::NotThisKind;
            srgb = true;
        } else if (is(type, "IEND")) {
            if (len != 0 || idats == 0) return Fast::NotThisKind;
            break;
        } else {
            // Even a harmless extra chunk, such as a text or a gamma, ends the direct path.
            return Fast::NotThisKind;
        }
    }
    if (idats > 1) {
        idat = joined.data();
        idatSize = joined.size();
    }
    // A 32 KB window (what encoders write) reads alike a row at a time or in
    // one go; any other is left to libpng.
    if (idatSize < 2 || idat[0] != 0x78) return Fast::NotThisKind;

    // Rows inflated straight into the image, their filter bytes aside; only
    // rows with a filter are gone over again, in place.
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    Image result;
    result.width = static_cast<int>(w);
    result.height = static_cast<int>(h);
    const std::size_t pixelBytes = stride * h;
    result.rgba.resize(pixelBytes + 16);  // the inflater's copies may run 16 bytes over
    std::vector<std::uint8_t> filters(h);
    if (!InflatePngRows(idat, idatSize, stride, h, result.rgba.data(), filters.data()))
        return Fast::NotThisKind;
    // Cuts off the spare bytes again, so the buffer is exactly width * height * 4, which the
    // encoders insist on.
    result.rgba.resize(pixelBytes);
    std::uint8_t* base = result.rgba.data();
    std::vector<std::uint8_t> zeros;
    // Top to bottom, since a filter refers to the row above in its restored form.
    for (std::size_t y = 0; y < h; ++y) {
        if (filters[y] == 0) continue;
        std::uint8_t* row = base + y * stride;
        const std::uint8_t* prev = nullptr;
        if (y > 0) {
            prev = row - stride;
        } else {
            // The first row has nothing above it, which PNG treats as zeros; the row of zeros is
            // made only when that row has a filter.
            zeros.assign(stride, 0);
            prev = zeros.data();
        }
        if (!Unfilter(filters[y], row, prev, stride)) return Fast::NotThisKind;
    }
    out = std::move(result);
    return Fast::Done;
}

}  // namespace

// A bundled file libpng fails on is not tried again: its error text stands. Only NotThisKind goes
// on to the converting path.
bool DecodePng(const std::string& bytes, Image& out, std::string* error, ImageOrigin origin) {
    if (origin == ImageOrigin::Bundled) {
        if (DecodePngDirect(bytes, out) == Fast::Done) return true;
        Fast fast = DecodePngBundled(bytes, out, error);
        if (fast != Fast::NotThisKind) return fast == Fast::Done;
    }
    return DecodePngChecked(bytes, out, error);
}

bool EncodePng(const Image& src, std::string& out, std::string* error, bool fast) {
    // libpng reads by width and height alone, so a buffer of another size has to be refused here.
    if (src.empty() || src.rgba.size() != static_cast<std::size_t>(src.width) * src.height * 4) {
        SetError(error, "png: empty or malformed image");
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(src.width);
    img.height = static_cast<png_uint_32>(src.height);
    img.format = PNG_FORMAT_RGBA;
    img.flags = fast ? PNG_IMAGE_FLAG_FAST : 0;
    png_alloc_size_t size = 0;
    // Without a buffer libpng only works out the size needed; the second call does the writing.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, src.rgba.data(), 0, nullptr)) {
        SetError(error, std::string("png: ") + img.message);
        return false;
    }
    std::string buf(size, '\0');
    if (!png_image_write_to_memory(&img, buf.data(), &size, 0, src.rgba.data(), 0, nullptr)) {
        SetError(error, std::string("png: ") + img.message);
        return false;
    }
    // The second call sets size to what it wrote, so the string is cut to that.
    buf.resize(size);
    out = std::move(buf);
    return true;
}

// --- JPEG: the error manager jumps back here instead of calling exit() ---

namespace {
// mgr must stay the first member: the error callback gets a pointer to it and casts that to the
// whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg must not get control back from here. The text is formatted before the jump, while cinfo
// still holds the details of the error.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// A warning (data cut off or damaged: libjpeg would fill in grey and go on)
// fails the decode like an error.
void JpegWarningFails(j_common_ptr cinfo, int level) {
    // Negative levels are warnings; the rest are trace messages and are dropped.
    if (level < 0) JpegErrorExit(cinfo);
}
}  // namespace

bool DecodeJpeg(const std::string& bytes, Image& out, std::string* error) {
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    // If creation itself fails, the destroy call after the jump then finds no memory manager to
    // free.
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&jerr, 0, sizeof jerr);
    Image result;
    Image* volatile res = &result;
    // Declared before setjmp so that an error jump still frees it.
    std::vector<unsigned char> row;
    std::vector<unsigned char>* volatile rowp = &row;
    // The error handlers and setjmp come before creating the decompressor, since that step can
    // already report an error.
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = JpegErrorExit;
    jerr.mgr.emit_message = JpegWarningFails;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        SetError(error, std::string("jpeg: ") + jerr.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Refused before libjpeg or we allocate for it.
    if (!SizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        SetError(error, "jpeg: unsupported size");
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The loop below reads three bytes for each pixel, so any other component count has to stop
    // here.
    if (!SizeAllowed(cinfo.output_width, cinfo.output_height) || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        SetError(error, "jpeg: unsupported image");
        return false;
    }
    *res = Image(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    // libjpeg delivers three bytes a pixel and the image keeps four, so each row passes through
    // this buffer.
    rowp->assign(static_cast<std::size_t>(cinfo.output_width) * 3, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, which moves output_scanline on by one.
        int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW rows[1] = {rowp->data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        std::uint8_t* dst = res->pixel(0, y);
        for (unsigned x = 0; x < cinfo.output_width; ++x) {
            dst[x * 4 + 0] = (*rowp)[x * 3 + 0];
            dst[x * 4 + 1] = (*rowp)[x * 3 + 1];
            dst[x * 4 + 2] = (*rowp)[x * 3 + 2];
            // JPEG has no alpha, so each pixel is made opaque.
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out = std::move(result);
    return true;
}

// Alpha is dropped without blending: a transparent pixel is written with whatever colour it holds.
bool EncodeJpeg(const Image& src, int quality, std::string& out, std::string* error) {
    if (src.empty() || src.rgba.size() != static_cast<std::size_t>(src.width) * src.height * 4) {
        SetError(error, "jpeg: empty or malformed image");
        return false;
    }
    jpeg_compress_struct cinfo;
    JpegError jerr;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&jerr, 0, sizeof jerr);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg changes buffer after setjmp, so it is reached through memory and not through a copy
    // in a register that a jump could leave stale.
    unsigned char** volatile bufp = &buffer;
    std::vector<unsigned char> row(static_cast<std::size_t>(src.width) * 3);
    std::vector<unsigned char>* volatile rowp = &row;
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = JpegErrorExit;
    jerr.mgr.emit_message = JpegWarningFails;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        if (*bufp) std::free(*bufp);
        SetError(error, std::string("jpeg: ") + jerr.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // Given a null buffer, libjpeg allocates one with malloc, and freeing it is left to us.
    jpeg_mem_dest(&cinfo, bufp, &size);
    cinfo.image_width = static_cast<JDIMENSION>(src.width);
    cinfo.image_height = static_cast<JDIMENSION>(src.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Quality is held to 1 to 100, so 0 acts as 1 and 150 as 100.
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : (quality > 100 ? 100 : quality), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint8_t* s = src.pixel(0, static_cast<int>(cinfo.next_scanline));
        for (int x = 0; x < src.width; ++x) {
            (*rowp)[x * 3 + 0] = s[x * 4 + 0];
            (*rowp)[x * 3 + 1] = s[x * 4 + 1];
            (*rowp)[x * 3 + 2] = s[x * 4 + 2];
        }
        JSAMPROW rows[1] = {rowp->data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and size are final only after jpeg_finish_compress, and the copy must come before the
    // free below.
    out.assign(reinterpret_cast<const char*>(*bufp), size);
    jpeg_destroy_compress(&cinfo);
    std::free(*bufp);
    return true;
}

// --- files ---

bool DecodeImage(const std::string& bytes, Image& out, std::string* error, ImageOrigin origin) {
    // The content decides, not the file name, so a JPEG named .png still decodes.
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0)
        return DecodePng(bytes, out, error, origin);
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xff &&
        static_cast<unsigned char>(bytes[1]) == 0xd8)
        return DecodeJpeg(bytes, out, error);
    SetError(error, "image: not a PNG or JPEG file");
    return false;
}

// An unreadable file and an undecodable one both give false; the error text tells them apart.
bool ReadImageFile(const std::string& path, Image& out, std::string* error, ImageOrigin origin) {
    std::optional<std::string> bytes = FileUtils::readPath(path);
    if (!bytes) {
        SetError(error, "image: cannot open " + path);
        return false;
    }
    return DecodeImage(*bytes, out, error, origin);
}

bool WriteImageFile(const std::string& path, const Image& img, ImageFormat format, std::string* error,
                    int jpegQuality) {
    std::string bytes;
    // Encoded completely in memory first, so an image that cannot be encoded leaves the file
    // alone. Any format but PNG is written as JPEG, and the quality matters only there.
    bool ok = format == ImageFormat::PNG ? EncodePng(img, bytes, error)
                                         : EncodeJpeg(img, jpegQuality, bytes, error);
    if (!ok) return false;
    if (!FileUtils::writeFileAtomic(path, bytes)) {
        SetError(error, "image: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace engine
