#include "platform/desktop/SaveCodec.h"

#include <array>
#include <cstring>
#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {
namespace SaveCodec {
namespace {

constexpr char kMark[] = "EFS1:";
constexpr std::size_t kMarkLen = sizeof kMark - 1;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Strict: canonical padding and zero trailing bits only.
std::optional<std::string> Unbase64(const std::string& in) {
    if (in.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        bool last = i + 4 == in.size();
        int pad = 0;
        if (last && in[i + 3] == '=') pad = in[i + 2] == '=' ? 2 : 1;
        int s[4];
        for (int k = 0; k < 4; ++k) {
            if (k >= 4 - pad) {
                s[k] = 0;
                continue;
            }
            s[k] = Sextet(in[i + k]);
            if (s[k] < 0) return std::nullopt;
        }
        std::uint32_t v = (s[0] << 18) | (s[1] << 12) | (s[2] << 6) | s[3];
        if (pad == 2 && (v & 0xffff)) return std::nullopt;
        if (pad == 1 && (v & 0xff)) return std::nullopt;
        out += char((v >> 16) & 0xff);
        if (pad < 2) out += char((v >> 8) & 0xff);
        if (pad < 1) out += char(v & 0xff);
    }
    return out;
}

std::string Hex8(std::uint32_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string s(8, '0');
    for (int i = 7; i >= 0; --i, v >>= 4) s[i] = digits[v & 15];
    return s;
}

std::optional<std::string> Unpack(const std::string& encoded) {
    if (encoded.compare(0, kMarkLen, kMark) != 0) return std::nullopt;
    std::size_t star = encoded.rfind('*');
    if (star == std::string::npos || star < kMarkLen || encoded.size() - star - 1 != 8) return std::nullopt;
    auto bytes = Unbase64(encoded.substr(kMarkLen, star - kMarkLen));
    if (!bytes) return std::nullopt;
    if (encoded.compare(star + 1, 8, Hex8(Crc32(*bytes))) != 0) return std::nullopt;
    return bytes;
}

}  // namespace

namespace {

// Sixteen tables: sixteen bytes a step (the standard CRC-32, slicing by
// sixteen); t[k][i] is the CRC of byte i followed by k zero bytes. c is the
// running register (no final inversion).
std::uint32_t SlicedCrc(const std::uint8_t* p, std::size_t n, std::uint32_t c) {
    static const auto tables = [] {
        std::array<std::array<std::uint32_t, 256>, 16> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i;
            for (int k = 0; k < 8; ++k) r = (r & 1) ? 0xedb88320u ^ (r >> 1) : r >> 1;
            t[0][i] = r;
        }
        for (std::uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 16; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xff];
        return t;
    }();
    for (; n >= 16; n -= 16, p += 16) {
        std::uint32_t w[4];
        for (int k = 0; k < 4; ++k)
            w[k] = std::uint32_t(p[4 * k]) | (std::uint32_t(p[4 * k + 1]) << 8) |
                   (std::uint32_t(p[4 * k + 2]) << 16) | (std::uint32_t(p[4 * k + 3]) << 24);
        w[0] ^= c;
        c = 0;
        for (int k = 0; k < 4; ++k) {
            const auto* t = &tables[static_cast<std::size_t>(12 - 4 * k)];
            c ^= t[3][w[k] & 0xff] ^ t[2][(w[k] >> 8) & 0xff] ^ t[1][(w[k] >> 16) & 0xff] ^ t[0][w[k] >> 24];
        }
    }
    for (; n > 0; --n, ++p) c = tables[0][(c ^ *p) & 0xff] ^ (c >> 8);
    return c;
}

#if defined(__x86_64__)
// x carried one lane's distance further (k: the two constants of that
// distance), plus next.
__attribute__((target("pclmul"))) __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
                         next);
}

// With the carry-less multiply: the bytes folded 64 at a time into four
// 128-bit lanes, the lanes into one, then its 16 bytes and the tail through
// the tables. The constants are x^(4*128+32), x^(4*128-32), x^(128+32) and
// x^(128-32) modulo the polynomial, bit-reflected.
__attribute__((target("pclmul"))) std::uint32_t FoldedCrc(const std::uint8_t* p, std::size_t n) {
    if (n < 64) return SlicedCrc(p, n, 0xffffffffu);
    auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(0xffffffffu)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    n -= 64;
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    for (; n >= 64; p += 64, n -= 64) {
        x0 = Fold(x0, k1k2, load(p));
        x1 = Fold(x1, k1k2, load(p + 16));
        x2 = Fold(x2, k1k2, load(p + 32));
        x3 = Fold(x3, k1k2, load(p + 48));
    }
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    x0 = Fold(Fold(Fold(x0, k3k4, x1), k3k4, x2), k3k4, x3);
    for (; n >= 16; p += 16, n -= 16) x0 = Fold(x0, k3k4, load(p));
    std::uint8_t rest[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), x0);
    return SlicedCrc(p, n, SlicedCrc(rest, sizeof rest, 0));
}

bool HasCarrylessMultiply() {
    static const bool has = __builtin_cpu_supports("pclmul");
    return has;
}
#endif

}  // namespace

std::uint32_t Crc32(const std::string& bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
#if defined(__x86_64__)
    if (HasCarrylessMultiply()) return FoldedCrc(p, bytes.size()) ^ 0xffffffffu;
#endif
    return SlicedCrc(p, bytes.size(), 0xffffffffu) ^ 0xffffffffu;
}

std::uint32_t Crc32Sliced(const std::string& bytes) {
    return SlicedCrc(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0xffffffffu) ^
           0xffffffffu;
}

namespace {

// The base64 of in[i, n) at p, by tables; the end of what was written.
// Two characters a lookup: pairs[v] spells the 12 bits v.
char* Base64ByTables(const std::uint8_t* in, std::size_t n, std::size_t i, char* p) {
    static const auto pairs = [] {
        std::array<char[2], 4096> t{};
        for (std::size_t v = 0; v < t.size(); ++v) {
            t[v][0] = kAlphabet[v >> 6];
            t[v][1] = kAlphabet[v & 63];
        }
        return t;
    }();
    // Six bytes (eight characters) a step, then three.
    for (; i + 6 <= n; i += 6) {
        const std::uint64_t v = (std::uint64_t(in[i]) << 40) | (std::uint64_t(in[i + 1]) << 32) |
                                (std::uint64_t(in[i + 2]) << 24) | (std::uint64_t(in[i + 3]) << 16) |
                                (std::uint64_t(in[i + 4]) << 8) | in[i + 5];
        std::memcpy(p, pairs[(v >> 36) & 0xfff], 2);
        std::memcpy(p + 2, pairs[(v >> 24) & 0xfff], 2);
        std::memcpy(p + 4, pairs[(v >> 12) & 0xfff], 2);
        std::memcpy(p + 6, pairs[v & 0xfff], 2);
        p += 8;
    }
    for (; i + 2 < n; i += 3) {
        const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        std::memcpy(p, pairs[v >> 12], 2);
        std::memcpy(p + 2, pairs[v & 0xfff], 2);
        p += 4;
    }
    if (i < n) {
        const bool two = n - i == 2;
        std::uint32_t v = std::uint32_t(in[i]) << 16;
        if (two) v |= std::uint32_t(in[i + 1]) << 8;
        p[0] = kAlphabet[(v >> 18) & 63];
        p[1] = kAlphabet[(v >> 12) & 63];
        p[2] = two ? kAlphabet[(v >> 6) & 63] : '=';
        p[3] = '=';
        p += 4;
    }
    return p;
}

#if defined(__x86_64__)
// Twelve bytes (sixteen characters) a step while sixteen can be read: the
// bytes spread to one 6-bit value a byte, each turned into its character by
// the offset of its range (A-Z, a-z, 0-9, '+', '/'). Returns the bytes done;
// p moves past what was written.
__attribute__((target("ssse3"))) std::size_t Base64Vectors(const std::uint8_t* in, std::size_t n, char*& p) {
    const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    const __m128i offsets =
        _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                      '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 12, p += 16) {
        const __m128i bytes =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), spread);
        const __m128i high =
            _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
        const __m128i low =
            _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
        const __m128i values = _mm_or_si128(high, low);
        // Each value's place in the offsets: 0-25 take 13 ('A'), 26-51 take
        // 0, 52-61 take 1-10, 62 and 63 take 11 and 12.
        __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
        range =
            _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), values), _mm_set1_epi8(13)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                         _mm_add_epi8(_mm_shuffle_epi8(offsets, range), values));
    }
    return i;
}

bool HasVectorShuffle() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// Written in place: the mark, the base64 of the text, '*' and the check.
std::string EncodeWith(const std::string& text, bool fast) {
    const std::size_t b64 = (text.size() + 2) / 3 * 4;
    std::string out(kMarkLen + b64 + 1 + 8, '\0');
    char* p = out.data();
    for (std::size_t k = 0; k < kMarkLen; ++k) *p++ = kMark[k];
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t done = 0;
#if defined(__x86_64__)
    if (fast && HasVectorShuffle()) done = Base64Vectors(in, text.size(), p);
#endif
    p = Base64ByTables(in, text.size(), done, p);
    *p++ = '*';
    static const char digits[] = "0123456789abcdef";
    std::uint32_t check = fast ? Crc32(text) : Crc32Sliced(text);
    for (int k = 7; k >= 0; --k, check >>= 4) p[k] = digits[check & 15];
    return out;
}

}  // namespace

std::string Encode(const std::string& text) {
    return EncodeWith(text, true);
}

std::string EncodeByTables(const std::string& text) {
    return EncodeWith(text, false);
}

std::string Decode(const std::string& encoded) {
    return Unpack(encoded).value_or(std::string());
}

bool IsValid(const std::string& encoded) {
    return Unpack(encoded).has_value();
}

}  // namespace SaveCodec
}  // namespace engine
