#include "platform/core/JsonWriter.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// No byte of s needs an escape.
bool Plain(std::string_view s) {
    for (char c : s)
        if (kSpecial.at[static_cast<unsigned char>(c)]) return false;
    return true;
}
}  // namespace

void AppendNumber(std::string& out, double d) {
    if (std::isnan(d)) d = 0;
    if (std::isinf(d)) d = d > 0 ? DBL_MAX : -DBL_MAX;
    char buf[40];
    // Whole numbers below 1e15 print as their digits under %.15g.
    if (d == std::trunc(d) && std::fabs(d) < 1e15 && !(d == 0 && std::signbit(d))) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
        out.append(buf, r.ptr);
        return;
    }
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%1.*g", digits, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    out += buf;
}

void Writer::BeginObject() {
    BeforeValue();
    out_ += "{\n";
    empty_.push_back(true);
}

void Writer::Key(std::string_view key) {
    const bool first = empty_.back();
    empty_.back() = false;
    afterKey_ = true;
    const std::size_t depth = empty_.size();
    char buf[2 + kMaxTabs + 1 + kMaxPlainKey + 3];
    if (depth <= kMaxTabs && key.size() <= kMaxPlainKey && Plain(key)) {
        // The usual key, in one append.
        char* p = buf;
        if (!first) *p++ = ',', *p++ = '\n';
        std::memset(p, '\t', depth);
        p += depth;
        *p++ = '"';
        std::memcpy(p, key.data(), key.size());
        p += key.size();
        *p++ = '"', *p++ = ':', *p++ = '\t';
        out_.append(buf, static_cast<std::size_t>(p - buf));
        return;
    }
    if (!first) out_ += ",\n";
    Tabs(depth);
    Quoted(key);
    out_ += ":\t";
}

void Writer::EndObject() {
    if (!empty_.back()) out_ += '\n';
    empty_.pop_back();
    Tabs(empty_.size());
    out_ += '}';
}

void Writer::BeginArray() {
    BeforeValue();
    out_ += '[';
    empty_.push_back(true);
}

void Writer::EndArray() {
    empty_.pop_back();
    out_ += ']';
}

void Writer::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (empty_.empty()) return;
    if (!empty_.back()) out_ += ", ";
    empty_.back() = false;
}

void Writer::Int(long long v) {
    BeforeValue();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

void Writer::Number(double v) {
    BeforeValue();
    AppendNumber(out_, v);
}

void Writer::Bool(bool v) {
    BeforeValue();
    out_ += v ? "true" : "false";
}

void Writer::Null() {
    BeforeValue();
    out_ += "null";
}

void Writer::String(std::string_view s) {
    BeforeValue();
    Quoted(s);
}

void Writer::Quoted(std::string_view s) {
    out_ += '"';
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!kSpecial.at[c]) continue;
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
                out_.append(s.data() + run, i - run);
                out_ += "\\u0000";
                i += 3;
                run = i + 1;
                continue;
            default:
                std::snprintf(u, sizeof u, "\\u%04x", c);
                esc = u;
                break;
        }
        out_.append(s.data() + run, i - run);
        out_ += esc;
        run = i + 1;
    }
    out_.append(s.data() + run, s.size() - run);
    out_ += '"';
}

void Writer::Value(const RefObject* v, int level) {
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
