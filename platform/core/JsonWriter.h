#pragma once
// Formatted JSON written straight into a text, byte for byte as
// Json::PrintDict prints the same values (one member a line, tab indentation,
// ", " between array items, numbers in the fewest digits from 15 that read
// back as the same double, NUL as \u0000), without building any tree.
//
//   Json::Writer w(out);
//   w.BeginObject();
//   w.Key("nCoin"); w.Number(12.5);
//   w.Key("arList"); w.BeginArray(); ... w.EndArray();
//   w.EndObject();

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Values.h"

namespace engine {
namespace Json {

class Writer {
  public:
    explicit Writer(std::string& out) : out_(out) {}

    void BeginObject();
    void Key(std::string_view key);
    // A key known to need no escape (a record table's keys are checked when
    // the table compiles): written without looking at its bytes.
    void PlainKey(std::string_view key);
    void EndObject();
    void BeginArray();
    void EndArray();

    void Int(long long v) {
        BeforeValue();
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, static_cast<std::size_t>(r.ptr - buf));
    }
    void Number(double v);
    void Bool(bool v) {
        BeforeValue();
        if (v)
            out_.append("true", 4);
        else
            out_.append("false", 5);
    }
    void String(std::string_view s);
    void Null();
    // Any value kind as PrintDict prints it; `level` is its nesting level as
    // PrintDict counts it (the outer object is 1): containers deeper than
    // kMaxDepth print as null.
    void Value(const RefObject* v, int level);

  private:
    // The separator before an array item.
    void BeforeValue() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!empty_.empty()) ArrayItem();
    }
    void ArrayItem();
    void WriteKey(std::string_view key, bool plain);
    void Quoted(std::string_view s);
    void Tabs(std::size_t n) { out_.append(n, '\t'); }

    std::string& out_;
    // Per open container, 1 while nothing is written in it yet (a text: no
    // allocation at the usual depths).
    std::string empty_;
    bool afterKey_ = false;  // the next value is a member's
};

// Appends d as PrintDict prints a number.
void AppendNumber(std::string& out, double d);

}  // namespace Json
}  // namespace engine
