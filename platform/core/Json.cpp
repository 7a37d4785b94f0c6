#include "platform/core/Json.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace Json {
namespace {

// --- parsing ---

class Parser {
public:
    Parser(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

    // The text's one object, or nullptr (then why() tells).
    ObjectDict* document() {
        skipSpace();
        if (p_ == end_) return fail("not JSON");
        if (*p_ != '{') return fail(std::strchr("[\"-0123456789tfn", *p_) ? "not an object" : "not JSON");
        ObjectDict* d = object(1);
        if (!d) return nullptr;
        skipSpace();
        if (p_ != end_) return fail("not JSON");
        return d;
    }
    const char* why() const { return why_; }

private:
    ObjectDict* fail(const char* why) {
        if (!why_) why_ = why;
        return nullptr;
    }
    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }
    bool eat(char c) {
        skipSpace();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    // At '{'. depth: the object's level (the outer one is 1).
    ObjectDict* object(int depth) {
        if (depth > kMaxDepth) return fail("nested too deep");
        ++p_;
        ObjectDict* dict = ObjectDict::create();
        if (eat('}')) return dict;
        for (;;) {
            skipSpace();
            std::string key;
            if (p_ == end_ || *p_ != '"' || !string(&key)) return fail("not JSON");
            if (!eat(':')) return fail("not JSON");
            bool ok = true;
            RefObject* v = value(depth, &ok);
            if (!ok) return nullptr;
            if (v) dict->setObject(v, key);
            if (eat(',')) continue;
            if (eat('}')) return dict;
            return fail("not JSON");
        }
    }

    ObjectArray* array(int depth) {
        if (depth > kMaxDepth) {
            fail("nested too deep");
            return nullptr;
        }
        ++p_;
        ObjectArray* arr = ObjectArray::create();
        if (eat(']')) return arr;
        for (;;) {
            bool ok = true;
            RefObject* v = value(depth, &ok);
            if (!ok) return nullptr;
            if (v) arr->addObject(v);
            if (eat(',')) continue;
            if (eat(']')) return arr;
            fail("not JSON");
            return nullptr;
        }
    }

    // A member or element of a container at `depth`; null gives nullptr with
    // *ok still true.
    RefObject* value(int depth, bool* ok) {
        skipSpace();
        RefObject* v = nullptr;
        if (p_ == end_) {
            fail("not JSON");
        } else if (*p_ == '{') {
            v = object(depth + 1);
        } else if (*p_ == '[') {
            v = array(depth + 1);
        } else if (*p_ == '"') {
            std::string s;
            if (string(&s))
                v = StringObject::create(s);
            else
                fail("not JSON");
        } else if (word("true")) {
            v = BoolObject::create(true);
        } else if (word("false")) {
            v = BoolObject::create(false);
        } else if (word("null")) {
            return nullptr;
        } else if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) {
            v = number();
        } else {
            fail("not JSON");
        }
        if (!v) *ok = false;
        return v;
    }

    bool word(const char* w) {
        std::size_t n = std::strlen(w);
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, w, n) != 0) return false;
        p_ += n;
        return true;
    }

    // Digits, signs, points and exponents, read as one double. A number past
    // the double range keeps its sign at the largest finite double, so it
    // prints and reads back the same.
    NumberObject* number() {
        const char* start = p_;
        while (p_ < end_ && ((*p_ >= '0' && *p_ <= '9') || *p_ == '+' || *p_ == '-' || *p_ == '.' ||
                             *p_ == 'e' || *p_ == 'E'))
            ++p_;
        std::string token(start, p_);
        char* stop = nullptr;
        double d = std::strtod(token.c_str(), &stop);
        if (token.empty() || stop != token.c_str() + token.size()) {
            fail("not JSON");
            return nullptr;
        }
        if (std::isinf(d)) d = d > 0 ? DBL_MAX : -DBL_MAX;
        return NumberObject::create(d);
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool hex4(unsigned* out) {
        if (end_ - p_ < 4) return false;
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            int h = Hex(p_[i]);
            if (h < 0) return false;
            v = v * 16 + static_cast<unsigned>(h);
        }
        p_ += 4;
        *out = v;
        return true;
    }
    static void Utf8(unsigned cp, std::string* out) {
        if (cp < 0x80) {
            out->push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // At '"'. Escapes give their characters, \u0000 included; bytes other
    // than a raw NUL pass as they are.
    bool string(std::string* out) {
        ++p_;
        while (p_ < end_) {
            char c = *p_++;
            if (c == '"') return true;
            if (c == '\0') return false;
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            if (p_ == end_) return false;
            char e = *p_++;
            switch (e) {
                case '"': out->push_back('"'); break;
                case '\\': out->push_back('\\'); break;
                case '/': out->push_back('/'); break;
                case 'b': out->push_back('\b'); break;
                case 'f': out->push_back('\f'); break;
                case 'n': out->push_back('\n'); break;
                case 'r': out->push_back('\r'); break;
                case 't': out->push_back('\t'); break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(&cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a lone low half
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned lo = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!hex4(&lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    Utf8(cp, out);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    const char* p_;
    const char* end_;
    const char* why_ = nullptr;
};

// --- printing ---

void PrintString(const std::string& s, std::string* out) {
    out->push_back('"');
    for (unsigned char c : s) {
        switch (c) {
            case '"': *out += "\\\""; break;
            case '\\': *out += "\\\\"; break;
            case '\b': *out += "\\b"; break;
            case '\f': *out += "\\f"; break;
            case '\n': *out += "\\n"; break;
            case '\r': *out += "\\r"; break;
            case '\t': *out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    *out += buf;
                } else {
                    out->push_back(static_cast<char>(c));
                }
        }
    }
    out->push_back('"');
}

void PrintNumber(double d, std::string* out) {
    if (std::isnan(d)) {
        *out += "0";
        return;
    }
    if (std::isinf(d)) d = d > 0 ? DBL_MAX : -DBL_MAX;
    char buf[40];
    // The fewest digits (from 15) that read back as the same double.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%1.*g", digits, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    *out += buf;
}

void Indent(int n, std::string* out) { out->append(static_cast<std::size_t>(n), '\t'); }

// The layout of the formatted form: one member per line, tab indentation,
// arrays on one line. Containers deeper than kMaxDepth print as null.
void Print(const RefObject* obj, int depth, bool formatted, std::string* out) {
    if (auto d = dynamic_cast<const ObjectDict*>(obj)) {
        if (depth > kMaxDepth) {
            *out += "null";
            return;
        }
        out->push_back('{');
        if (formatted) out->push_back('\n');
        const auto& entries = d->entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (formatted) Indent(depth, out);
            PrintString(entries[i].first, out);
            out->push_back(':');
            if (formatted) out->push_back('\t');
            Print(entries[i].second, depth + 1, formatted, out);
            if (i + 1 < entries.size()) out->push_back(',');
            if (formatted) out->push_back('\n');
        }
        if (formatted) Indent(depth - 1, out);
        out->push_back('}');
        return;
    }
    if (auto a = dynamic_cast<const ObjectArray*>(obj)) {
        if (depth > kMaxDepth) {
            *out += "null";
            return;
        }
        out->push_back('[');
        const auto& items = a->items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            Print(items[i], depth + 1, formatted, out);
            if (i + 1 < items.size()) *out += formatted ? ", " : ",";
        }
        out->push_back(']');
        return;
    }
    if (auto n = dynamic_cast<const NumberObject*>(obj)) {
        PrintNumber(n->getDoubleValue(), out);
        return;
    }
    if (auto b = dynamic_cast<const BoolObject*>(obj)) {
        *out += b->getValue() ? "true" : "false";
        return;
    }
    if (auto s = dynamic_cast<const StringObject*>(obj)) {
        PrintString(s->getString(), out);
        return;
    }
    *out += "null";
}

std::string PrintRoot(const ObjectDict* dict, bool formatted) {
    if (!dict) return "{}";
    std::string out;
    Print(dict, 1, formatted, &out);
    return out;
}

}  // namespace

ObjectDict* ParseDict(const std::string& text, std::string* error) {
    auto fail = [&](const char* why) -> ObjectDict* {
        if (error) *error = std::string("no dictionary: ") + why;
        return nullptr;
    };
    if (text.empty()) return fail("empty text");
    Parser parser(text);
    ObjectDict* dict = parser.document();
    if (!dict) return fail(parser.why() ? parser.why() : "not JSON");
    if (error) error->clear();
    return dict;
}

std::string PrintDict(const ObjectDict* dict) { return PrintRoot(dict, true); }
std::string PrintDictCompact(const ObjectDict* dict) { return PrintRoot(dict, false); }

}  // namespace Json
}  // namespace engine
