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

std::string Base64(const std::string& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        std::uint32_t v =
            (std::uint8_t(in[i]) << 16) | (std::uint8_t(in[i + 1]) << 8) | std::uint8_t(in[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = in.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint8_t(in[i]) << 16;
        if (rest == 2) v |= std::uint8_t(in[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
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
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (char ch : bytes) c = table[(c ^ std::uint8_t(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::string Encode(const std::string& text) {
    return kMark + Base64(text) + "*" + Hex8(Crc32(text));
}

std::string Decode(const std::string& encoded) {
    return Unpack(encoded).value_or(std::string());
}

bool IsValid(const std::string& encoded) {
    return Unpack(encoded).has_value();
}

}  // namespace SaveCodec
}  // namespace engine
