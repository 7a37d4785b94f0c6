// The safe formatter: host texts are never handed to printf as formats. Each
// placeholder is parsed here, and only a placeholder rebuilt from checked
// parts, with a value of the matching type, reaches snprintf.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "state/Commons.h"

namespace {

// The parts of one placeholder, kept as text so that Render can rebuild it. "%-05.2lf" gives flags
// "-0", width "5", precision "2", conversion 'f' and length 8; the length letter is not kept.
struct Placeholder {
    std::string flags;
    std::string width;
    std::string precision;  // without the dot
    // Kept apart from the digits because "%.f" has a precision of zero, while "%f" has none and
    // prints six decimals.
    bool hasPrecision = false;
    char conversion = 0;
    std::size_t length = 0;  // characters from the '%' on
};

// These letters are skipped, never passed on: Render writes the length that matches the type it
// really hands to snprintf.
bool IsLengthLetter(char c) {
    return c == 'h' || c == 'l' || c == 'L' || c == 'z' || c == 'j' || c == 't' || c == 'q';
}

// Parses the placeholder starting at format[at] == '%'; false when it is not
// one this formatter fills.
bool ParsePlaceholder(const std::string& format, std::size_t at, Placeholder& p) {
    std::size_t i = at + 1;
    const std::size_t n = format.size();
    while (i < n && std::string("-+ #0").find(format[i]) != std::string::npos) p.flags += format[i++];
    while (i < n && std::isdigit(static_cast<unsigned char>(format[i]))) p.width += format[i++];
    if (i < n && format[i] == '.') {
        p.hasPrecision = true;
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(format[i]))) p.precision += format[i++];
    }
    int lengthLetters = 0;
    // Two letters cover "ll" and "hh"; a third one is taken as the conversion and refused below.
    while (i < n && IsLengthLetter(format[i]) && lengthLetters < 2) {
        ++i;
        ++lengthLetters;
    }
    // Two digits cap width and precision at 99. On false, p may be partly filled and must not be
    // used.
    if (i >= n || p.width.size() > 2 || p.precision.size() > 2 || p.flags.size() > 5) return false;
    p.conversion = format[i];
    if (std::string("diuxXofFeEgGs").find(p.conversion) == std::string::npos) return false;
    p.length = i + 1 - at;
    return true;
}

// Casting NaN or a value beyond the range to an integer is undefined in C++, so these cases are
// answered first.
long long ToLongLong(double v) {
    if (std::isnan(v)) return 0;
    // This constant is 2 to the 63rd, one above the largest long long, hence ">=".
    if (v >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(v);
}

double NumberOf(const Commons::FormatArg& arg) {
    if (!arg.isText()) return arg.number();
    const char* text = arg.text().c_str();
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod stops where the number ends: "12abc" gives 12, "abc" gives 0.
    return end == text ? 0 : v;
}

std::string TextOf(const Commons::FormatArg& arg) {
    if (arg.isText()) return arg.text();
    const double v = arg.number();
    // Negative zero compares equal to 0 as well, so it never prints as "-0".
    if (v == 0) return "0";
    char text[64];
    if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.15g", v);
    // Fifteen digits hide binary rounding: 0.1 gives "0.1", 3 gives "3", and 1e15 gives "1e+15".
    return text;
}

// The flags that mean something for the conversion, without repeats.
std::string KeptFlags(const std::string& flags, const char* allowed) {
    std::string kept;
    for (char c : flags)
        if (std::string(allowed).find(c) != std::string::npos && kept.find(c) == std::string::npos) kept += c;
    return kept;
}

// T must be the type the conversion expects, since snprintf cannot check it. The first call only
// measures, the second writes.
template <class T>
std::string Print(const std::string& placeholder, T value) {
    const int size = std::snprintf(nullptr, 0, placeholder.c_str(), value);
    // A negative size is a failed conversion; it yields an empty text just like a size of 0.
    if (size <= 0) return "";
    // One extra character for the terminator snprintf writes; the resize below cuts it off.
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), placeholder.c_str(), value);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

std::string Render(const Placeholder& p, const Commons::FormatArg& arg) {
    const std::string precision = p.hasPrecision ? "." + p.precision : "";
    switch (p.conversion) {
        case 'd':
        case 'i':
            return Print("%" + KeptFlags(p.flags, "-+ 0") + p.width + precision + "lld",
                         ToLongLong(NumberOf(arg)));
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            // Negative numbers wrap at 64 bits, so -1 with "%x" prints sixteen f's.
            return Print("%" + KeptFlags(p.flags, "-#0") + p.width + precision + "ll" + p.conversion,
                         static_cast<unsigned long long>(ToLongLong(NumberOf(arg))));
        case 's':
            // The text travels as a value, so a '%' inside it is not parsed. The temporary from
            // TextOf lives until Print returns.
            return Print("%" + KeptFlags(p.flags, "-") + p.width + precision + "s", TextOf(arg).c_str());
        default:  // f F e E g G
            // No length letter: a double is passed, and 'L' would make snprintf read a long
            // double.
            return Print("%" + KeptFlags(p.flags, "-+ #0") + p.width + precision + p.conversion,
                         NumberOf(arg));
    }
}

}  // namespace

std::string Commons::FormatText(const std::string& format, const FormatArg& value) {
    return FormatText(format, std::vector<FormatArg>{value});
}

// Scans once from left to right. "%d/%d 100%%" with the single value 3 gives "3/%d 100%".
std::string Commons::FormatText(const std::string& format, const std::vector<FormatArg>& values) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        Placeholder p;
        // A value is used up only when its placeholder is filled: "%c %d" with 7 gives "%c 7".
        if (next < values.size() && ParsePlaceholder(format, i, p)) {
            out += Render(p, values[next++]);
            i += p.length;
            continue;
        }
        // Only the '%' is copied here; the rest of a refused placeholder follows as ordinary
        // characters.
        out += format[i++];
    }
    return out;
}
