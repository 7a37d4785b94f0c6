#pragma once
// Rules of the mini-game panel (built by MainBtnLayer::TouchMiniBtn).

namespace MiniGamePanel {

// The panel opens from floor 101, or from floor 4 with GameHelperData "bM".
bool Unlocked(int floor, bool bM);
// The best score as shown: 0 to 99999; a negative score shows 0, a score
// above 99999 shows 99999.
int ShownBest(int best);

}  // namespace MiniGamePanel
