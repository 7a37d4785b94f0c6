#include "platform/core/JsonWriter.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "platform/core/Json.h"

namespace engine {
namespace Json {

namespace {
// Bytes a quoted text cannot hold as they are: control characters, the
// quote, the backslash, and 0xF4 (the lead of the NUL stand-in, looked at).
struct Special {
    bool at[256] = {};
    Special() {
        for (int c = 0; c < 0x20; ++c) at[c] = true;
        at[static_cast<unsigned char>('"')] = at[static_cast<unsigned char>('\\')] = at[0xF4] = true;
    }
};
const Special kSpecial;

constexpr std::size_t kMaxTabs = 16, kMaxPlainKey = 96;

// The place of the first byte of s that needs an escape (s.size() when
// none), eight bytes a step while none is in them.
std::size_t FirstSpecial(std::string_view s) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // Nonzero when some byte of v is below n (n <= 0x80), or zero.
    auto below = [](std::uint64_t v, std::uint64_t n) { return (v - kOnes * n) & ~v & kHighs; };
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (below(w, 0x20) | below(w ^ (kOnes * '"'), 1) | below(w ^ (kOnes * '\\'), 1) |
            below(w ^ (kOnes * 0xF4), 1))
            break;
    }
    for (; i < s.size(); ++i)
        if (kSpecial.at[static_cast<unsigned char>(s[i])]) return i;
    return s.size();
}

// No byte of s needs an escape.
bool Plain(std::string_view s) {
    return FirstSpecial(s) == s.size();
}
}  // namespace

char* FormatNumber(char* buf, double d) {
    if (std::isnan(d)) d = 0;
    if (std::isinf(d)) d = d > 0 ? DBL_MAX : -DBL_MAX;
    // Whole numbers below 1e15 print as their digits under %.15g.
    if (d == std::trunc(d) && std::fabs(d) < 1e15 && !(d == 0 && std::signbit(d)))
        return std::to_chars(buf, buf + kNumberRoom, static_cast<long long>(d)).ptr;
    int n = 0;
    for (int digits = 15; digits <= 17; ++digits) {
        n = std::snprintf(buf, kNumberRoom, "%1.*g", digits, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf + n;
}

void AppendNumber(std::string& out, double d) {
    char buf[kNumberRoom];
    out.append(buf, FormatNumber(buf, d));
}

void Writer::Grow(std::size_t n) {
    out_.resize(std::max(at_ + n, 2 * out_.size() + 256));
}

void Writer::Tabs(std::size_t n) {
    std::memset(Room(n), '\t', n);
    at_ += n;
}

void Writer::BeginObject() {
    BeforeValue();
    Put("{\n", 2);
    empty_.push_back(1);
}

void Writer::Key(std::string_view key) {
    WriteKey(key, Plain(key));
}

void Writer::PlainKey(std::string_view key) {
    WriteKey(key, true);
}

void Writer::WriteKey(std::string_view key, bool plain) {
    const bool first = empty_.back() != 0;
    empty_.back() = 0;
    afterKey_ = true;
    const std::size_t depth = empty_.size();
    if (depth <= kMaxTabs && key.size() <= kMaxPlainKey && plain) {
        // The usual key, straight into its place.
        char* const start = Room(2 + kMaxTabs + 1 + kMaxPlainKey + 3);
        char* p = start;
        if (!first) *p++ = ',', *p++ = '\n';
        for (std::size_t i = 0; i < depth; ++i) *p++ = '\t';
        *p++ = '"';
        std::memcpy(p, key.data(), key.size());
        p += key.size();
        *p++ = '"', *p++ = ':', *p++ = '\t';
        at_ += static_cast<std::size_t>(p - start);
        return;
    }
    if (!first) Put(",\n", 2);
    Tabs(depth);
    Quoted(key);
    Put(":\t", 2);
}

void Writer::EndObject() {
    const bool wrote = empty_.back() == 0;
    empty_.pop_back();
    const std::size_t depth = empty_.size();
    if (wrote) Put('\n');
    Tabs(depth);
    Put('}');
    Ended();
}

void Writer::BeginArray() {
    BeforeValue();
    Put('[');
    empty_.push_back(1);
}

void Writer::EndArray() {
    empty_.pop_back();
    Put(']');
    Ended();
}

void Writer::ArrayItem() {
    if (!empty_.back()) Put(", ", 2);
    empty_.back() = 0;
}

void Writer::Number(double v) {
    BeforeValue();
    char* p = Room(kNumberRoom);
    at_ = static_cast<std::size_t>(FormatNumber(p, v) - out_.data());
    Ended();
}

void Writer::Null() {
    BeforeValue();
    Put("null", 4);
    Ended();
}

void Writer::String(std::string_view s) {
    BeforeValue();
    Quoted(s);
    Ended();
}

void Writer::Quoted(std::string_view s) {
    Put('"');
    std::size_t run = 0;  // start of the bytes not yet copied
    // From one byte that needs looking at to the next.
    for (std::size_t i = 0; (i += FirstSpecial(s.substr(i))) < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const char* esc = nullptr;
        char u[8];
        switch (c) {
            case '"':
                esc = "\\\"";
                break;
            case '\\':
                esc = "\\\\";
                break;
            case '\b':
                esc = "\\b";
                break;
            case '\f':
                esc = "\\f";
                break;
            case '\n':
                esc = "\\n";
                break;
            case '\r':
                esc = "\\r";
                break;
            case '\t':
                esc = "\\t";
                break;
            case 0:
                esc = "\\u0000";
                break;
            case 0xF4:
                // U+10FFFF stands in for NUL on the way through the parser
                // and prints as its escape.
                if (s.compare(i, 4, "\xF4\x8F\xBF\xBF") != 0) continue;
                Put(s.data() + run, i - run);
                Put("\\u0000", 6);
                i += 3;
                run = i + 1;
                continue;
            default:
                std::snprintf(u, sizeof u, "\\u%04x", c);
                esc = u;
                break;
        }
        Put(s.data() + run, i - run);
        Put(esc, std::strlen(esc));
        run = i + 1;
    }
    Put(s.data() + run, s.size() - run);
    Put('"');
}

void Writer::Value(const RefObject* v, int level) {
    // The exact kinds first (no class derives from them): a type compare
    // where a failed cast walks the hierarchy.
    if (v) {
        const std::type_info& type = typeid(*v);
        if (type == typeid(NumberObject))
            return Number(static_cast<const NumberObject*>(v)->getDoubleValue());
        if (type == typeid(StringObject)) return String(static_cast<const StringObject*>(v)->getString());
        if (type == typeid(BoolObject)) return Bool(static_cast<const BoolObject*>(v)->getValue());
    }
    if (auto d = dynamic_cast<const ObjectDict*>(v)) {
        if (level > kMaxDepth) return Null();
        BeginObject();
        for (const auto& e : d->entries()) {
            Key(e.first);
            Value(e.second, level + 1);
        }
        EndObject();
        return;
    }
    if (auto a = dynamic_cast<const ObjectArray*>(v)) {
        if (level > kMaxDepth) return Null();
        BeginArray();
        for (RefObject* item : a->items()) Value(item, level + 1);
        EndArray();
        return;
    }
    if (auto n = dynamic_cast<const NumberObject*>(v)) return Number(n->getDoubleValue());
    if (auto b = dynamic_cast<const BoolObject*>(v)) return Bool(b->getValue());
    if (auto s = dynamic_cast<const StringObject*>(v)) return String(s->getString());
    Null();
}

}  // namespace Json
}  // namespace engine
