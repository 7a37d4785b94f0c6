#include "platform/desktop/SaveCodec.h"

#include <array>
#include <optional>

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

std::uint32_t Crc32(const std::string& bytes) {
    // Four tables: four bytes a step (the standard CRC-32, slicing by four).
    static const auto tables = [] {
        std::array<std::array<std::uint32_t, 256>, 4> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 4; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xff];
        return t;
    }();
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t n = bytes.size();
    std::uint32_t c = 0xffffffffu;
    for (; n >= 4; n -= 4, p += 4) {
        c ^= std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
             (std::uint32_t(p[3]) << 24);
        c = tables[3][c & 0xff] ^ tables[2][(c >> 8) & 0xff] ^ tables[1][(c >> 16) & 0xff] ^
            tables[0][c >> 24];
    }
    for (; n > 0; --n, ++p) c = tables[0][(c ^ *p) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::string Encode(const std::string& text) {
    // Written in place: the mark, the base64 of the text, '*' and the check.
    const std::size_t b64 = (text.size() + 2) / 3 * 4;
    std::string out(kMarkLen + b64 + 1 + 8, '\0');
    char* p = out.data();
    for (std::size_t k = 0; k < kMarkLen; ++k) *p++ = kMark[k];
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (; i + 2 < n; i += 3) {
        const std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        p[0] = kAlphabet[(v >> 18) & 63];
        p[1] = kAlphabet[(v >> 12) & 63];
        p[2] = kAlphabet[(v >> 6) & 63];
        p[3] = kAlphabet[v & 63];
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
    *p++ = '*';
    const std::string check = Hex8(Crc32(text));
    for (char c : check) *p++ = c;
    return out;
}

std::string Decode(const std::string& encoded) {
    return Unpack(encoded).value_or(std::string());
}

bool IsValid(const std::string& encoded) {
    return Unpack(encoded).has_value();
}

}  // namespace SaveCodec
}  // namespace engine
