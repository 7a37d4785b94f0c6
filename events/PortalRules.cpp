#include "events/PortalRules.h"

PortalDraw DrawPortalEvent(int n, int k, int r) {
    PortalDraw d;
    d.nextNM = k;
    if (n <= 10) {
        switch (n) {
            case 1:
                d.index = 5;
                break;
            case 2:
                d.index = 2;
                break;
            case 3:
                d.index = 1;
                break;
            case 5:
                d.index = 9;
                break;
            case 6:
                d.index = 12;
                break;
            case 8:
                d.index = 8;
                break;
            case 9:
                d.index = 10;
                break;
            default:
                d.index = r;
                break;
        }
    } else if (n % 2 != 0) {
        d.index = r;
    } else if (k <= 0) {
        d.index = 1;
        d.nextNM = 2;
    } else {
        d.index = k % 25;
        d.nextNM = k >= kPortalStepMax ? 1 : k + 1;
    }
    d.nextMPotal = n >= kPortalTapMax ? kPortalTapWrap : n + 1;
    return d;
}

int FloorWorld(int floor) {
    const int w = ((floor - 1) / 10 + 1) % 11;
    return w == 0 ? 11 : w;
}

int ConfusedWorld(int c, int p) {
    if (c == 11) return p;
    const int w = c + p;
    return w > 11 ? w - 11 : w;
}
