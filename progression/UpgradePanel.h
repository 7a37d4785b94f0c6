#pragma once
// Rules of the upgrade panel's rows (the panel is built by
// MainBtnLayer::TouchWeaPonBtn).

namespace UpgradePanel {

// The floor-buff row: on floors above 100 ending in 1, or while the buff is
// active and the battle guide mark "MX" is clear.
bool BuffRowShown(int floor, bool buffActive, bool mx);

}  // namespace UpgradePanel
