/*
 * Flattens a node tree into the list of nodes in drawing order and searches that list for labels,
 * buttons and touches that do not work for a player. CheckLayout runs Visit once and passes the
 * same list to CheckLabels, CheckEdges and CheckTouches, which append their findings in that
 * order. A node's place in the list tells what is painted over what, and its clip box tells how
 * much of it can show. DescribeFinding turns a finding into a line of text, and ParseReviewed with
 * IsReviewed sorts out the accepted ones. Findings hold bare node pointers, valid while the tree
 * lives, plus copies of the contents.
 */
#include "app/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Touch.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Renderer.h"
#include "platform/visuals/Sprite.h"

namespace runner {
namespace {

using engine::AffineTransform;
using engine::Node;
using engine::Rect;
using engine::Vec2;

// A node as drawn: its transform and the world box it may draw into.
struct Drawn {
    Node* node = nullptr;
    AffineTransform toWorld;
    // The inverse of toWorld. It takes a world point into the node's own space, where a rotated or
    // scaled node is again a plain rectangle from 0,0 to its content size.
    AffineTransform toNode;
    Rect clip;  // world; narrowed by every clipping ancestor
    Rect box;   // the content rectangle's world box, inside clip
};

// Boxes that are apart or merely touch give a zero-sized box, which Empty() recognises. Without
// that test their width or height would come out negative.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Empty(const Rect& r) {
    return r.size.width <= 0 || r.size.height <= 0;
}

// The left and bottom edges belong to the box, the right and top ones do not, so a point on the
// seam of two neighbouring boxes lies in one of them.
bool Inside(const Rect& clip, const Vec2& p) {
    return p.x >= clip.getMinX() && p.x < clip.getMaxX() && p.y >= clip.getMinY() && p.y < clip.getMaxY();
}

// The renderer's walk: hidden subtrees are left out, children with z < 0
// come before their parent.
void Visit(Node* n, const AffineTransform& parentToWorld, const Rect& clip, std::vector<Drawn>& out) {
    if (!n || !n->isVisible()) return;
    AffineTransform m = parentToWorld.concat(n->nodeToParentTransform());
    // Clipping narrows what the children get; the node itself is recorded with the clip of its
    // ancestors.
    Rect childClip = clip;
    if (auto* c = dynamic_cast<engine::ChildClipper*>(n); c && c->clipsChildren())
        childClip = Intersect(clip, m.applyToRect(c->clipRect()));
    const auto& children = n->getChildren();
    std::vector<Node*> kids(children.begin(), children.end());
    std::size_t i = 0;
    // Counts on the children being sorted by z. With z of -2, -1, 0 and 3, the first two come
    // before the node and the other two after it.
    for (; i < kids.size() && kids[i] && kids[i]->getZOrder() < 0; ++i) Visit(kids[i], m, childClip, out);
    const engine::Size& s = n->getContentSize();
    // The place in out is the drawing order that CheckLabels depends on.
    out.push_back({n, m, m.inverse(), clip, Intersect(clip, m.applyToRect(Rect(0, 0, s.width, s.height)))});
    for (; i < kids.size(); ++i) Visit(kids[i], m, childClip, out);
}

// The opacity a node is judged by: a sprite showing part-way through a fade
// or a blink (an action running on it) by its full opacity, which it reaches.
int JudgedOpacity(const Node* n) {
    // A sprite at opacity 128 with an action running is judged as 255. At opacity 0 it stays 0, so
    // a sprite faded out completely hides nothing.
    if (n->getOpacity() > 0 && n->getOpacity() < 255 && n->getNumberOfRunningActions() > 0 &&
        dynamic_cast<const engine::Sprite*>(n))
        return 255;
    return n->getOpacity();
}

// The alpha a node draws at a world point, its judged opacity applied (0..255).
int AlphaAt(const Drawn& d, const Vec2& world) {
    if (!Inside(d.clip, world)) return 0;
    Node* n = d.node;
    const int opacity = JudgedOpacity(n);
    if (opacity == 0) return 0;
    Vec2 p = d.toNode.apply(world);
    const engine::Size& cs = n->getContentSize();
    // The world box of a rotated node is larger than the node, so the point is tested again in the
    // node's own space.
    if (p.x < 0 || p.y < 0 || p.x >= cs.width || p.y >= cs.height) return 0;
    if (auto* s = dynamic_cast<engine::Sprite*>(n)) {
        engine::Texture2D* tex = s->getTexture();
        engine::SpriteFrame* frame = s->displayFrame();
        if (!tex || !frame) return 0;
        const Rect& fr = frame->getRect();
        // Frame rectangles are in points and the image in pixels; k turns one into the other.
        float k = tex->getScale();
        if (fr.size.width <= 0 || fr.size.height <= 0) return 0;
        // Maps the point from the node's size to the frame's, which may differ. Node space grows
        // upwards and image rows downwards, so an unflipped sprite 100 high takes p.y = 90 as a
        // tenth of the way down the frame.
        float u = (s->isFlipX() ? cs.width - p.x : p.x) / cs.width * fr.size.width;
        float v = (s->isFlipY() ? p.y : cs.height - p.y) / cs.height * fr.size.height;
        int px = static_cast<int>((fr.origin.x + u) * k), py = static_cast<int>((fr.origin.y + v) * k);
        // Rounding at the frame's far edge can land one pixel outside the image, so the index is
        // held inside before the read.
        px = std::clamp(px, 0, tex->getPixelsWide() - 1);
        py = std::clamp(py, 0, tex->getPixelsHigh() - 1);
        // Four bytes a pixel, alpha last.
        int a = tex->pixels()[(static_cast<std::size_t>(py) * tex->getPixelsWide() + px) * 4 + 3];
        // An alpha of 200 at opacity 128 gives 100, below kOpaqueAlpha, so a half-faded picture
        // does not hide text.
        return a * opacity / 255;
    }
    // A colour layer has no image, so its opacity holds for its whole rectangle. A node that is
    // neither sprite nor colour layer gives 0.
    if (dynamic_cast<engine::LayerColor*>(n)) return opacity;
    return 0;
}

// A node is not its own ancestor: the walk starts at the parent.
bool IsAncestor(const Node* maybe, const Node* of) {
    for (const Node* p = of->getParent(); p; p = p->getParent())
        if (p == maybe) return true;
    return false;
}

// The drawn points of a label's text (pixels of at least half coverage).
std::vector<Vec2> InkPoints(const Drawn& d, const engine::LabelTTF* label, const Rect& screen) {
    std::vector<Vec2> out;
    const engine::TextBitmap& bm = label->textBitmap();
    // A label without a text bitmap, or one fully transparent, has no ink and so can never be
    // reported as hidden.
    if (bm.alpha.empty() || label->getOpacity() == 0) return out;
    const float k = 1.0f / label->rasterScale();
    // The bitmap hangs from the top of the content box. With a content height of 20 and 30 rows at
    // raster scale 2, the bitmap is 15 points high and starts at 5, so the centre of row 0 lies at
    // 19.75.
    const float bottom = label->getContentSize().height - bm.height * k;
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x) {
            if (bm.alpha[static_cast<std::size_t>(y) * bm.width + x] < 128) continue;
            Vec2 w = d.toWorld.apply(Vec2((x + 0.5f) * k, bottom + (bm.height - y - 0.5f) * k));
            // Ink that is clipped away or off the screen is left out, so the share is taken of
            // what could be seen.
            if (Inside(d.clip, w) && Inside(screen, w)) out.push_back(w);
        }
    return out;
}

Rect BoundsOf(const std::vector<Vec2>& pts) {
    // The limits start inside out so that the first point sets all four; the caller must pass at
    // least one point.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Vec2& p : pts) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // One point of margin on every side keeps the box from having no area when the ink is a single
    // pixel or line.
    return Rect(x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2);
}

// Names the kinds of node for which AlphaAt can give more than 0; a new kind there must be added
// here too.
bool Draws(const Node* n) {
    return dynamic_cast<const engine::Sprite*>(n) || dynamic_cast<const engine::LayerColor*>(n);
}

void CheckLabels(const std::vector<Drawn>& drawn, const engine::Size& screen,
                 std::vector<LayoutFinding>& out) {
    const Rect onScreen(0, 0, screen.width, screen.height);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        auto* label = dynamic_cast<engine::LabelTTF*>(drawn[i].node);
        if (!label) continue;
        std::vector<Vec2> ink = InkPoints(drawn[i], label, onScreen);
        if (ink.empty()) continue;
        Rect inkBox = BoundsOf(ink);
        const Drawn* worst = nullptr;
        std::size_t worstHidden = 0;
        // What all the nodes drawn after it hide together: a picture over the
        // first letters and a badge over the rest.
        std::vector<bool> covered(ink.size(), false);
        // Nodes earlier in the list are painted beneath the label and cannot hide it.
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            const Drawn& c = drawn[j];
            // The cheap box test comes first, as the loop below visits each ink point. An ancestor
            // can come later in the list when the label has a negative z, and it is left out all
            // the same.
            if (!Draws(c.node) || Empty(c.box) || !c.box.intersectsRect(inkBox) || IsAncestor(c.node, label))
                continue;
            std::size_t over = 0, hidden = 0;
            // Kept aside until the node has passed the test for the most of the overlap; otherwise
            // a frame's border would mark points as covered.
            std::vector<std::size_t> under;
            for (std::size_t k = 0; k < ink.size(); ++k) {
                const Vec2& p = ink[k];
                if (!c.box.containsPoint(p)) continue;
                Vec2 local = c.toNode.apply(p);
                const engine::Size& cs = c.node->getContentSize();
                if (local.x < 0 || local.y < 0 || local.x >= cs.width || local.y >= cs.height) continue;
                // Counts the ink inside the node's rectangle, opaque there or not. With 100 such
                // points a node needs at least 50 opaque ones to count.
                ++over;
                if (AlphaAt(c, p) >= kOpaqueAlpha) {
                    ++hidden;
                    under.push_back(k);
                }
            }
            // Opaque over the most of where they overlap: a frame's border
            // crossing the text does not count.
            if (hidden == 0 || hidden * 2 < over) continue;
            for (std::size_t k : under) covered[k] = true;
            // On equal counts the node drawn earlier stays the one named.
            if (hidden > worstHidden) {
                worstHidden = hidden;
                worst = &c;
            }
        }
        // Counts points, not sums over nodes, so two pictures over the same letter count it once.
        // Out of 1000 ink points, 29 hidden ones are under the share and give no finding.
        const auto hiddenInk = static_cast<std::size_t>(std::count(covered.begin(), covered.end(), true));
        if (!worst || hiddenInk < kHiddenShare * ink.size()) continue;
        LayoutFinding f;
        f.kind = LayoutFinding::Kind::Hidden;
        f.node = label;
        f.other = worst->node;
        f.content = label->describeContent();
        f.otherContent = worst->node->describeContent();
        f.box = Intersect(drawn[i].box, onScreen);
        f.share = static_cast<float>(hiddenInk) / static_cast<float>(ink.size());
        out.push_back(f);
    }
}

void CheckEdges(const std::vector<Drawn>& drawn, const engine::Size& screen,
                std::vector<LayoutFinding>& out) {
    // Half a point of slack for rounding: an item reaching to -0.4 passes, one reaching to -0.6 is
    // reported.
    const float e = 0.5f;
    for (const Drawn& d : drawn) {
        // An item clipped away completely has no visible part to judge.
        if (!dynamic_cast<engine::MenuItem*>(d.node) || Empty(d.box)) continue;
        // d.box is the part that may be drawn: a list clips its rows.
        const Rect& b = d.box;
        if (b.getMinX() >= -e && b.getMinY() >= -e && b.getMaxX() <= screen.width + e &&
            b.getMaxY() <= screen.height + e)
            continue;
        LayoutFinding f;
        f.kind = LayoutFinding::Kind::OffScreen;
        f.node = d.node;
        f.content = d.node->describeContent();
        f.box = b;
        out.push_back(f);
    }
}

// The item a menu gives a touch at p: the topmost visible, enabled item.
engine::MenuItem* MenuHit(engine::Menu* m, const Vec2& p) {
    // Walks from the last child, drawn on top, to the first. An item that is hidden or disabled
    // lets the touch through to the one below.
    const auto& children = m->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<engine::MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->worldBox().containsPoint(p)) return item;
    }
    return nullptr;
}

void CheckTouches(const std::vector<Drawn>& drawn, const engine::Size& screen,
                  std::vector<LayoutFinding>& out) {
    // Replays the dispatch for each item's centre: walking the delegates in order, either the item
    // itself is reached first or something else takes the touch.
    auto order = engine::Director::getInstance()->getTouchDispatcher()->targetedDelegates();
    for (const Drawn& d : drawn) {
        auto* item = dynamic_cast<engine::MenuItem*>(d.node);
        if (!item || !item->isEnabled() || Empty(d.box)) continue;
        Rect box = item->worldBox();
        Vec2 c(box.getMidX(), box.getMidY());
        // A centre outside the screen cannot be touched at all; such an item is a matter for
        // CheckEdges.
        if (c.x < 0 || c.y < 0 || c.x > screen.width || c.y > screen.height) continue;
        engine::MenuItem* taker = nullptr;
        for (const auto& e : order) {
            auto* self = dynamic_cast<engine::MenuItem*>(e.delegate);
            // Reached without anything taking the touch before, so the item is not blocked.
            if (self == item) break;
            if (self) {
                // A delegate that does not swallow lets the touch go on to the next one, so it
                // does not block.
                if (e.swallows && self->isVisibleInTree() && self->isEnabled() &&
                    self->worldBox().containsPoint(c)) {
                    taker = self;
                    break;
                }
                continue;
            }
            auto* menu = dynamic_cast<engine::Menu*>(e.delegate);
            if (!menu || !menu->isEnabled() || !menu->isRunning() || !menu->isVisibleInTree()) continue;
            // The touch goes to one item of the menu. If that is the item in question it is
            // reachable; another item blocks it if the menu swallows.
            engine::MenuItem* hit = MenuHit(menu, c);
            if (hit == item) break;
            if (hit && e.swallows) {
                taker = hit;
                break;
            }
        }
        if (!taker) continue;
        LayoutFinding f;
        f.kind = LayoutFinding::Kind::Blocked;
        f.node = item;
        f.other = taker;
        f.content = item->describeContent();
        f.otherContent = taker->describeContent();
        f.box = box;
        out.push_back(f);
    }
}

// Rounds to one decimal and drops a trailing zero: 12.04 becomes 12 and 12.06 becomes 12.1.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(std::round(v * 10) / 10));
    return buf;
}

// Line breaks become the two characters \n, which keeps a finding on one line.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Takes off spaces and carriage returns, but not tabs: those separate the fields of the reviewed
// list.
std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \r"), b = s.find_last_not_of(" \r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

}  // namespace

std::vector<LayoutFinding> CheckLayout(Node* root, const engine::Size& screen) {
    std::vector<LayoutFinding> out;
    if (!root) return out;
    std::vector<Drawn> drawn;
    // The starting clip is far larger than any screen, so nodes beyond the edge keep a box that
    // CheckEdges can report.
    Visit(root, AffineTransform::Identity(), Rect(-1e6f, -1e6f, 2e6f, 2e6f), drawn);
    CheckLabels(drawn, screen, out);
    CheckEdges(drawn, screen, out);
    CheckTouches(drawn, screen, out);
    return out;
}

std::string DescribeFinding(const LayoutFinding& f) {
    std::string where = "(" + Num(f.box.origin.x) + "," + Num(f.box.origin.y) + " " + Num(f.box.size.width) +
                        "x" + Num(f.box.size.height) + ")";
    std::string node = std::string(f.node ? f.node->kindName() : "?") + " " + Quote(f.content) + " " + where;
    std::string other = f.other ? std::string(f.other->kindName()) + " " + Quote(f.otherContent) : "";
    switch (f.kind) {
        case LayoutFinding::Kind::Hidden:
            return "hidden " + node + " under " + other + " (" + std::to_string(std::lround(f.share * 100)) +
                   "% of its text)";
        case LayoutFinding::Kind::OffScreen:
            return "offscreen " + node + " not inside the screen";
        case LayoutFinding::Kind::Blocked:
            return "blocked " + node + " its centre goes first to " + other;
    }
    return "";
}

std::vector<ReviewedCase> ParseReviewed(const std::string& text, std::vector<int>* bad) {
    std::vector<ReviewedCase> out;
    std::size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(start, end - start);
        start = end + 1;
        ++line;
        if (Trim(l).empty() || Trim(l)[0] == '#') continue;
        // The first two tabs separate the fields, and later ones stay in the reason. Without a
        // first tab there is no second either, and the empty fields put the line into *bad.
        std::size_t t1 = l.find('\t'), t2 = t1 == std::string::npos ? t1 : l.find('\t', t1 + 1);
        ReviewedCase c;
        if (t2 != std::string::npos) {
            c.node = Trim(l.substr(0, t1));
            c.screen = Trim(l.substr(t1 + 1, t2 - t1 - 1));
            c.reason = Trim(l.substr(t2 + 1));
        }
        if (c.node.empty() || c.screen.empty() || c.reason.empty()) {
            if (bad) bad->push_back(line);
            continue;
        }
        out.push_back(c);
    }
    return out;
}

bool WildcardMatch(const std::string& pattern, const std::string& text) {
    // star is the place of the last star and mark the text position its run ends at. For "*ab" on
    // "aab", the a matches, b meets the second a, the star takes one character, and the retry from
    // there matches.
    std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star begins with an empty run: the pattern moves on and the text does not.
            star = p++;
            mark = n;
        } else if (p < pattern.size() && pattern[p] == text[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over means no match: "abc" does not match "ab".
    return p == pattern.size();
}

bool IsReviewed(const LayoutFinding& f, const std::string& screen,
                const std::vector<ReviewedCase>& reviewed) {
    // Screen and node must match within the same entry. The other node's content is compared just
    // when there is one, so an offscreen finding is judged by its own content alone.
    for (const ReviewedCase& c : reviewed) {
        if (!WildcardMatch(c.screen, screen)) continue;
        if (WildcardMatch(c.node, f.content) || (f.other && WildcardMatch(c.node, f.otherContent)))
            return true;
    }
    return false;
}

}  // namespace runner
