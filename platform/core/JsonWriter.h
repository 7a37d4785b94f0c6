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
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/Values.h"

namespace engine {
namespace Json {

class Writer {
  public:
    // Writes after what out holds. The text is complete in out once the
    // outermost value is (until then out may hold room past it).
    explicit Writer(std::string& out) : out_(out), at_(out.size()) {}
    ~Writer() { out_.resize(at_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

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
        char* p = Room(24);
        at_ = static_cast<std::size_t>(std::to_chars(p, p + 24, v).ptr - out_.data());
        Ended();
    }
    void Number(double v);
    void Bool(bool v) {
        BeforeValue();
        if (v)
            Put("true", 4);
        else
            Put("false", 5);
        Ended();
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
    void Tabs(std::size_t n);

    // Where the next n bytes go (out grows, with room to spare, as needed).
    char* Room(std::size_t n) {
        if (out_.size() - at_ < n) Grow(n);
        return out_.data() + at_;
    }
    void Grow(std::size_t n);
    void Put(const char* p, std::size_t n) {
        std::memcpy(Room(n), p, n);
        at_ += n;
    }
    void Put(char c) {
        *Room(1) = c;
        ++at_;
    }
    // A value was written: out loses its spare room once nothing is open.
    void Ended() {
        if (empty_.empty()) out_.resize(at_);
    }

    std::string& out_;
    std::size_t at_;  // the end of the text in out_
    // Per open container, 1 while nothing is written in it yet (a text: no
    // allocation at the usual depths).
    std::string empty_;
    bool afterKey_ = false;  // the next value is a member's
};

// Appends d as PrintDict prints a number.
void AppendNumber(std::string& out, double d);
// The same at buf (room for kNumberRoom bytes); the end of what was written.
constexpr std::size_t kNumberRoom = 40;
char* FormatNumber(char* buf, double d);

}  // namespace Json
}  // namespace engine
