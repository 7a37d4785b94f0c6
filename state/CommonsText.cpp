// Number and text conversions of Commons.

#include <cstdio>
#include <limits>
#include <string>

#include "state/Commons.h"

std::string Commons::IntToString(int value) {
    return std::to_string(value);
}

std::string Commons::DoubleToString(double value) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%.0lf", value);
    if (n < 0) return "";
    // Most values fit the buffer; a huge one such as 1e100 needs 101 digits, so it is printed
    // again into a string of the measured size.
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%.0lf", value);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Reading stops at the first character that is not a digit: " -12x" gives -12, "x12" gives 0.
int Commons::StringToInt(const std::string& text) {
    size_t i = 0;
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < text.size() && blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate as a negative number so INT_MIN is reachable, then saturate.
    constexpr long long kMin = std::numeric_limits<int>::min();
    constexpr long long kMax = std::numeric_limits<int>::max();
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Clamping after each digit keeps v from overflowing on long inputs. kMax + 1 is the size
        // of the lowest int, so "-2147483648" is exact and "9999999999" gives 2147483647.
        if (v > kMax + 1) v = kMax + 1;  // beyond either end
    }
    if (negative) return static_cast<int>(-v < kMin ? kMin : -v);
    return static_cast<int>(v > kMax ? kMax : v);
}
