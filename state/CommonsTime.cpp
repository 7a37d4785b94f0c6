/*
 * Formats a countdown and answers a fixed layout question.
 */
#include <cstdio>

#include "state/Commons.h"

std::string Commons::GetTimeStr(int seconds) {
    if (seconds <= 0) return "OK";
    // Whole hours are dropped: 3725 gives "02:05".
    const int m = (seconds / 60) % 60;
    const int s = seconds % 60;
    if (m == 0 && s == 0) return "OK";
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", m, s);
    return text;
}

bool Commons::IsX() {
    return false;
}
