#pragma once
// Looks at a running node tree for what a player cannot read or reach:
//
// - hidden: a visible label of which at least kHiddenShare of the drawn text
//   lies under the opaque pixels of the nodes drawn after it that are not its
//   ancestors, taken together (a picture over the first letters, a badge
//   over the rest), each counting only where it is opaque over the most part
//   of where it overlaps the text (sprites by their image's alpha times their
//   opacity, a sprite showing while it fades or blinks by its full opacity, colour layers
//   by their opacity; a frame's open middle is not opaque); the finding
//   names the node that hides the most;
// - offscreen: a visible menu item whose box is not wholly inside the screen;
// - blocked: a visible, enabled menu item whose centre goes to another menu
//   item first (touch dispatch order: priority, then registration; within a
//   menu the topmost item).
//
// The reviewed list (`node<TAB>screen<TAB>reason` a line, `#` comments, `*`
// matching any run of characters) names the cases that are by design: a
// finding is reviewed when node matches the content (image or text) of
// either node of the finding and screen matches the screen's name.

#include <string>
#include <vector>

#include "platform/scene/Geometry.h"

namespace engine {
class Node;
}

namespace runner {

struct LayoutFinding {
    enum class Kind { Hidden, OffScreen, Blocked };
    Kind kind = Kind::Hidden;
    engine::Node* node = nullptr;   // the label or the item
    engine::Node* other = nullptr;  // what hides or takes it (null for offscreen)
    std::string content;            // node's image or text
    std::string otherContent;
    engine::Rect box;  // node's box on the screen (world points)
    float share = 0;   // hidden: the share of the text hidden (by all together)
};

// The part of a label's text that must lie hidden for it to count.
constexpr float kHiddenShare = 0.03f;
// The alpha (0..255, after the node's opacity) from which a pixel hides.
constexpr int kOpaqueAlpha = 192;

std::vector<LayoutFinding> CheckLayout(engine::Node* root, const engine::Size& screen);

// One line, without its newline: `KIND KIND_OF_NODE "CONTENT" ...`.
std::string DescribeFinding(const LayoutFinding& f);

struct ReviewedCase {
    std::string node, screen, reason;
};

// Parses the reviewed list; a line without three fields is skipped and named
// in *bad (1-based line numbers).
std::vector<ReviewedCase> ParseReviewed(const std::string& text, std::vector<int>* bad = nullptr);
bool IsReviewed(const LayoutFinding& f, const std::string& screen, const std::vector<ReviewedCase>& reviewed);
// '*' matches any run of characters. On a mismatch only the last star takes
// one more character: at most text x pattern steps, however many stars. Also
// the script's include patterns and `expect host` arguments.
bool WildcardMatch(const std::string& pattern, const std::string& text);

}  // namespace runner
