#pragma once
// Conversions and sums that stop at the ends of the target range instead of
// overflowing: for numbers read from saved or outside data. NaN gives 0.

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

inline std::int64_t SaturatingInt64(double d) {
    if (std::isnan(d)) return 0;
    // 2^63 is the first double past the range.
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

inline int SaturatingToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

inline int SaturatingToInt(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

inline std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

inline std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

inline int SaturatingAdd(int a, int b) {
    return SaturatingToInt(static_cast<long long>(a) + b);
}
inline int SaturatingSub(int a, int b) {
    return SaturatingToInt(static_cast<long long>(a) - b);
}
inline int SaturatingMul(int a, int b) {
    return SaturatingToInt(static_cast<long long>(a) * b);
}

// The largest whole amount a double holds exactly: the cap of double money.
constexpr double kMaxWholeDouble = 9007199254740992.0;  // 2^53

// A sum of double amounts held within [-limit, limit]; a NaN term adds nothing.
inline double SaturatingAdd(double a, double b, double limit = kMaxWholeDouble) {
    if (std::isnan(a)) a = 0;
    double r = std::isnan(b) ? a : a + b;
    if (r > limit) return limit;
    if (r < -limit) return -limit;
    return r;
}

}  // namespace engine
