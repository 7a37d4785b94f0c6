/*
 * Packs text into a mark, base64, '*' and eight hex digits of CRC-32, and unpacks it again. Encode
 * computes the exact length first and writes straight into the result. Decode and IsValid both go
 * through Unpack, which checks the mark, the layout, the base64 and finally the CRC of the decoded
 * bytes, so they agree on what is acceptable. The lookup tables are built once, on first use, and
 * only read afterwards.
 */
#include "platform/desktop/SaveCodec.h"

#include <array>
#include <cstring>
#include <optional>

namespace engine {
namespace SaveCodec {
namespace {

constexpr char kMark[] = "EFS1:";
// Leaves out the terminating zero, giving 5.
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
    // Empty input passes and gives an empty text, which is how an encoded empty text comes back.
    if (in.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        bool last = i + 4 == in.size();
        int pad = 0;
        // Padding is recognised only at the end of the last group. Anywhere else '=' reaches
        // Sextet, which returns -1, and the input is refused.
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
        // Bits that padding leaves unused must be zero, so one text has one accepted spelling:
        // "QQ==" gives 0x410000 and decodes to "A", while "QR==" gives 0x411000 and is refused.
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
    // Exactly eight characters must follow the star, and a star at or after the mark's end keeps
    // the length subtraction below from wrapping.
    if (star == std::string::npos || star < kMarkLen || encoded.size() - star - 1 != 8) return std::nullopt;
    auto bytes = Unbase64(encoded.substr(kMarkLen, star - kMarkLen));
    if (!bytes) return std::nullopt;
    // The check is compared as text, so upper-case hex digits are refused. An empty text encodes
    // as "EFS1:*00000000".
    if (encoded.compare(star + 1, 8, Hex8(Crc32(*bytes))) != 0) return std::nullopt;
    return bytes;
}

}  // namespace

std::uint32_t Crc32(const std::string& bytes) {
    // Sixteen tables: sixteen bytes a step (the standard CRC-32, slicing by
    // sixteen); t[k][i] is the CRC of byte i followed by k zero bytes.
    static const auto tables = [] {
        std::array<std::array<std::uint32_t, 256>, 16> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // The reflected form of the polynomial: bits leave at the low end, so the shifts go
            // right.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Each table extends the one before by a zero byte, so t[0] must be complete before this
        // loop starts.
        for (std::uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 16; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xff];
        return t;
    }();
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t n = bytes.size();
    std::uint32_t c = 0xffffffffu;
    for (; n >= 16; n -= 16, p += 16) {
        std::uint32_t w[4];
        for (int k = 0; k < 4; ++k)
            w[k] = std::uint32_t(p[4 * k]) | (std::uint32_t(p[4 * k + 1]) << 8) |
                   (std::uint32_t(p[4 * k + 2]) << 16) | (std::uint32_t(p[4 * k + 3]) << 24);
        // The running CRC is 32 bits wide and so touches only the first four bytes of the block.
        // From there it is carried through the lookups, which is why c restarts at zero.
        w[0] ^= c;
        c = 0;
        for (int k = 0; k < 4; ++k) {
            // A byte's table is chosen by how many bytes follow it in the block: the first, with
            // 15 after it, uses table 15 and the last uses table 0.
            const auto* t = &tables[static_cast<std::size_t>(12 - 4 * k)];
            c ^= t[3][w[k] & 0xff] ^ t[2][(w[k] >> 8) & 0xff] ^ t[1][(w[k] >> 16) & 0xff] ^ t[0][w[k] >> 24];
        }
    }
    // The remaining 0 to 15 bytes go one at a time, continuing from the same c.
    for (; n > 0; --n, ++p) c = tables[0][(c ^ *p) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::string Encode(const std::string& text) {
    // Written in place: the mark, the base64 of the text, '*' and the check.
    // Two characters a lookup: pairs[v] spells the 12 bits v.
    static const auto pairs = [] {
        std::array<char[2], 4096> t{};
        for (std::size_t v = 0; v < t.size(); ++v) {
            t[v][0] = kAlphabet[v >> 6];
            t[v][1] = kAlphabet[v & 63];
        }
        return t;
    }();
    // Rounds up to whole groups of four characters: 4 bytes need 8, none need 0. The writes below
    // are not bounds-checked and rely on this size.
    const std::size_t b64 = (text.size() + 2) / 3 * 4;
    std::string out(kMarkLen + b64 + 1 + 8, '\0');
    char* p = out.data();
    for (std::size_t k = 0; k < kMarkLen; ++k) *p++ = kMark[k];
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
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
    // At most five bytes are left here, so this runs once or not at all.
    for (; i + 2 < n; i += 3) {
        const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        std::memcpy(p, pairs[v >> 12], 2);
        std::memcpy(p + 2, pairs[v & 0xfff], 2);
        p += 4;
    }
    // One or two bytes are left. The missing ones count as zero bits, as Unbase64 demands: a lone
    // 'A' (0x41) becomes "QQ==".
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
    *p++ = '*';
    static const char digits[] = "0123456789abcdef";
    std::uint32_t check = Crc32(text);
    // Filled from the last digit back, in the same lower-case form that Hex8 gives Unpack to
    // compare with.
    for (int k = 7; k >= 0; --k, check >>= 4) p[k] = digits[check & 15];
    return out;
}

std::string Decode(const std::string& encoded) {
    // An empty result means either a refused input or a validly encoded empty text; IsValid tells
    // the two apart.
    return Unpack(encoded).value_or(std::string());
}

bool IsValid(const std::string& encoded) {
    return Unpack(encoded).has_value();
}

}  // namespace SaveCodec
}  // namespace engine
