/*
 * Walks a node tree the way a frame is drawn, but collects draw calls instead of pixels and
 * reduces those that show to one 64-bit number. record resets the state and starts visit, which
 * descends with a transform and a stack of clips; each node's draw calls back into the fill, image
 * and mask methods, which drop calls without effect and hand the rest to add. add settles a call's
 * clip, box and hash while its node is still the current one. markHidden runs once the list is
 * complete, because what hides a call comes after it. signature only reads that result, so it must
 * follow record.
 */
#include "platform/visuals/FrameSignature.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/visuals/RenderTexture.h"

namespace engine {

namespace {

// FNV-1a, 64 bits.
class Hasher {
  public:
    // Hashes the raw bytes of v, so T must hold no padding, whose bytes could differ between equal
    // values. That is why rectangles and boxes go in field by field.
    template <class T>
    void add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        addBytes(bytes, sizeof(T));
    }
    void addBytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    void addRect(const Rect& r) {
        for (float f : {r.origin.x, r.origin.y, r.size.width, r.size.height}) add(f);
    }
    void addBox(const PixelBox& b) {
        for (int v : {b.x0, b.y0, b.x1, b.y1}) add(v);
    }
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// NaN becomes 0 and huge or infinite values stop at a million either way, since casting an
// unrepresentable float to int is undefined. The limit also leaves room for the one-pixel margins
// added later.
int Floor(float v) {
    return static_cast<int>(std::floor(std::isnan(v) ? 0.0f : std::clamp(v, -1.0e6f, 1.0e6f)));
}
int Ceil(float v) {
    return static_cast<int>(std::ceil(std::isnan(v) ? 0.0f : std::clamp(v, -1.0e6f, 1.0e6f)));
}
int Round(float v) {
    return static_cast<int>(std::lround(std::isnan(v) ? 0.0f : std::clamp(v, -1.0e6f, 1.0e6f)));
}

// Tests the edges rather than origin and size: two finite floats can still add up to infinity.
bool Finite(const Rect& r) {
    return std::isfinite(r.getMinX()) && std::isfinite(r.getMaxX()) && std::isfinite(r.getMinY()) &&
           std::isfinite(r.getMaxY());
}

}  // namespace

// Boxes that do not meet give a zero-sized box, not an inverted one: [0, 10) with [20, 30) first
// gives x0 = 20, x1 = 10, and x1 is then raised to 20.
PixelBox PixelBox::intersect(const PixelBox& o) const {
    PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    return r;
}

// An empty box adds nothing. Without the early returns a default box at (0, 0) would stretch the
// result to the top left corner.
PixelBox PixelBox::unite(const PixelBox& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return PixelBox{std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

// Design points to the frame's pixels: scaled, y running down.
AffineTransform FrameRecorder::toPixel() const {
    AffineTransform t;
    t.a = scale_;
    t.b = t.c = 0;
    // Together with ty this gives y = h_ - scale_ * y: at scale 2 and 640 rows, world y 0 lands on
    // row 640 (the bottom edge) and y 320 on row 0.
    t.d = -scale_;
    t.tx = 0;
    t.ty = static_cast<float>(h_);
    return t;
}

// Outward is for what a call may touch, nearest for clips: edges at 10.2 and 19.6 give 9 to 21
// outward and 10 to 20 otherwise. A box that is not finite comes back empty, so a call with it
// ends up as not shown.
PixelBox FrameRecorder::pixelBox(const AffineTransform& m, const Rect& r, bool outward) const {
    const Rect box = toPixel().concat(m).applyToRect(r);
    if (!Finite(box)) return PixelBox{};
    if (outward)  // a pixel of margin, as the renderer rounds its own box
        return PixelBox{Floor(box.getMinX()) - 1, Floor(box.getMinY()) - 1, Ceil(box.getMaxX()) + 1,
                        Ceil(box.getMaxY()) + 1};
    return PixelBox{Round(box.getMinX()), Round(box.getMinY()), Round(box.getMaxX()), Round(box.getMaxY())};
}

// Drops the calls of the previous run but keeps opaqueRows_, so large images seen before need no
// second scan.
void FrameRecorder::record(Node* root, int widthPx, int heightPx, float pixelsPerPoint, bool exactMoves) {
    exact_ = exactMoves;
    calls_.clear();
    clips_.clear();
    w_ = std::max(1, widthPx);
    h_ = std::max(1, heightPx);
    scale_ = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f;
    // The whole frame is the bottom of the stack; add and visit read clips_.back() without
    // checking for an empty stack.
    clips_.push_back(PixelBox{0, 0, w_, h_});
    if (root) visit(root, AffineTransform::Identity());
    markHidden();
}

// An invisible node takes its whole subtree with it.
void FrameRecorder::visit(Node* node, const AffineTransform& parentToWorld) {
    if (!node || !node->isVisible()) return;
    const AffineTransform m = parentToWorld.concat(node->nodeToParentTransform());
    auto* clipper = dynamic_cast<ChildClipper*>(node);
    const bool clipped = clipper && clipper->clipsChildren();
    // Pushed before the node draws, so the clip holds for its own drawing as well as its children.
    // Intersecting with the outer clip means nesting can only shrink the area; the pop at the end
    // must match this push.
    if (clipped) clips_.push_back(pixelBox(m, clipper->clipRect(), false).intersect(clips_.back()));
    // A copy, as the renderer takes.
    const std::vector<Node*> children = node->getChildren();
    std::size_t i = 0;
    // Relies on the children being sorted by z order: with -2, -1, 0, 3 the first two are drawn
    // before the node and the second loop goes on from 0. A null child ends this loop too and is
    // passed over by visit.
    for (; i < children.size() && children[i] && children[i]->getZOrder() < 0; ++i) visit(children[i], m);
    // Set only now, since visiting the children above leaves current_ null and the content state
    // belonging to another node.
    current_ = node;
    haveContent_ = false;
    node->draw(*this, m);
    current_ = nullptr;
    for (; i < children.size(); ++i) visit(children[i], m);
    if (clipped) clips_.pop_back();
}

void FrameRecorder::add(DrawCall call) {
    call.clip = clips_.back();
    call.box = pixelBox(call.m, call.dst, true).intersect(call.clip);
    call.node = current_;
    // The content text is built at the node's first call and its hash reused for the others; a
    // node that draws nothing is not asked.
    if (current_ && !haveContent_) {
        const std::string content = current_->describeContent();
        Hasher h;
        h.addBytes(content.data(), content.size());
        currentContent_ = h.value();
        haveContent_ = true;
    }
    call.content = current_ ? currentContent_ : 0;
    if (call.view.data && dynamic_cast<const RenderTexture*>(current_)) {
        // Drawn into in place: its pixels are its content.
        Hasher px;
        px.add(call.content);
        px.addBytes(call.view.data, static_cast<std::size_t>(call.view.width) * call.view.height * 4);
        call.content = px.value();
    }
    // The box stays out of the hash: a move from 9.9 to 10.2 may shift its edges although both
    // round to pixel 10, which would undo the tolerance for small moves.
    Hasher h;
    h.add(call.kind);
    const AffineTransform& m = call.m;
    for (float f : {m.a, m.b, m.c, m.d}) h.add(f);
    for (float f : {m.tx, m.ty}) {
        if (exact_)
            h.add(f);
        else
            h.add(std::isfinite(f) ? std::lround(std::clamp(f * scale_, -1.0e9f, 1.0e9f)) : 0L);
    }
    h.addRect(call.dst);
    // The address is hashed, not the pixels, so the same picture at another address counts as a
    // change.
    h.add(call.view.data);
    h.add(call.view.width);
    h.add(call.view.height);
    h.addRect(call.src);
    for (std::uint8_t v : {call.color.r, call.color.g, call.color.b, call.color.a}) h.add(v);
    h.add(call.flipX);
    h.add(call.flipY);
    h.add(call.blend);
    h.addBox(call.clip);
    h.add(call.content);
    call.hash = h.value();
    calls_.push_back(call);
}

void FrameRecorder::fillRect(const AffineTransform& m, const Rect& rect, const Color4B& c) {
    if (c.a == 0) return;
    DrawCall call;
    call.kind = DrawCall::Kind::Fill;
    call.m = m;
    call.dst = rect;
    call.color = c;
    add(call);
}

void FrameRecorder::drawImage(const AffineTransform& m, const Rect& dst, const PixelView& rgba,
                              const Rect& srcPx, const Color4B& tint, bool flipX, bool flipY,
                              BlendMode blend) {
    // What the renderer skips.
    if (!rgba.data || rgba.width <= 0 || rgba.height <= 0 || tint.a == 0) return;
    if (dst.size.width <= 0 || dst.size.height <= 0 || srcPx.size.width <= 0 || srcPx.size.height <= 0)
        return;
    // The part of the source rectangle inside the image is empty: for an image 64 wide, a source
    // starting at x = 64 compares 64 <= 64 and is dropped.
    if (std::min(static_cast<float>(rgba.width), srcPx.getMaxX()) <= std::max(0.0f, srcPx.getMinX()) ||
        std::min(static_cast<float>(rgba.height), srcPx.getMaxY()) <= std::max(0.0f, srcPx.getMinY()))
        return;
    DrawCall call;
    call.kind = DrawCall::Kind::Image;
    call.m = m;
    call.dst = dst;
    call.view = rgba;
    call.src = srcPx;
    call.color = tint;
    call.flipX = flipX;
    call.flipY = flipY;
    call.blend = blend;
    add(call);
}

void FrameRecorder::drawAlphaMask(const AffineTransform& m, const Rect& dst, const PixelView& alpha,
                                  const Color4B& color) {
    if (!alpha.data || alpha.width <= 0 || alpha.height <= 0 || color.a == 0) return;
    if (dst.size.width <= 0 || dst.size.height <= 0) return;
    DrawCall call;
    call.kind = DrawCall::Kind::Mask;
    call.m = m;
    call.dst = dst;
    call.view = alpha;
    call.src = Rect(0, 0, static_cast<float>(alpha.width), static_cast<float>(alpha.height));
    call.color = color;
    add(call);
}

void FrameRecorder::markHidden() {
    // From the last call back: a call wholly under the opaque part of one
    // drawn after it is painted over; the largest such parts are kept (a
    // part dropped only hides less).
    constexpr std::size_t kMaxCovers = 8;
    std::vector<PixelBox> covers;
    // Going backwards, covers holds only parts of calls drawn later than this one. The decrement
    // sits in the test because the index is unsigned.
    for (std::size_t i = calls_.size(); i-- > 0;) {
        DrawCall& c = calls_[i];
        if (c.box.empty()) {
            c.shown = false;  // clipped away or off the screen
            continue;
        }
        for (const PixelBox& k : covers)
            if (k.contains(c.box)) {
                c.shown = false;
                break;
            }
        // A hidden call need not become a cover, as its box already lies inside one.
        if (!c.shown) continue;
        // Opaque for sure: an unturned untinted image within its source, over
        // the rows of it that are opaque, or an unturned opaque fill.
        const bool upright = c.m.b == 0 && c.m.c == 0 && c.m.a != 0 && c.m.d != 0;
        if (!upright || c.blend != BlendMode::Normal || c.color.a != 255) continue;
        Rect part = c.dst;
        if (c.kind == DrawCall::Kind::Image) {
            const bool inside = c.src.getMinX() >= 0 && c.src.getMinY() >= 0 &&
                                c.src.getMaxX() <= static_cast<float>(c.view.width) &&
                                c.src.getMaxY() <= static_cast<float>(c.view.height);
            if (!inside || c.color.r != 255 || c.color.g != 255 || c.color.b != 255) continue;
            const OpaqueRows rows = opaqueRows(c);
            const float a = std::max(c.src.getMinY(), static_cast<float>(rows.top));
            const float b = std::min(c.src.getMaxY(), static_cast<float>(rows.bottom));
            if (!(b > a)) continue;
            // Source rows run down from the top of dst (up from its bottom
            // when flipped).
            const float t0 = (a - c.src.getMinY()) / c.src.size.height,
                        t1 = (b - c.src.getMinY()) / c.src.size.height;
            const float h = c.dst.size.height;
            // With 100 source rows of which 25 to 100 are opaque and a dst of height 50 at y = 0,
            // t0 is 0.25 and t1 is 1. Unflipped, the part spans y 0 to 37.5; flipped, 12.5 to 50.
            part.origin.y = c.flipY ? c.dst.getMinY() + t0 * h : c.dst.getMaxY() - t1 * h;
            part.size.height = (t1 - t0) * h;
        } else if (c.kind != DrawCall::Kind::Fill) {
            continue;
        }
        const Rect r = toPixel().concat(c.m).applyToRect(part);
        if (!Finite(r)) continue;
        // Rounded inward, the opposite of pixelBox, so that partly covered pixels do not count:
        // edges at 10.2 and 19.6 give 11 to 19.
        PixelBox inner{Ceil(r.getMinX()), Ceil(r.getMinY()), Floor(r.getMaxX()), Floor(r.getMaxY())};
        const PixelBox& clip = c.clip;
        // A cover also stays one pixel clear of its clip's border, so a clip from 0 to 100 allows
        // at most 1 to 99. A clip too thin for that yields an empty box, skipped below.
        inner = inner.intersect(PixelBox{clip.x0 + 1, clip.y0 + 1, clip.x1 - 1, clip.y1 - 1});
        if (inner.area() <= 0) continue;
        if (covers.size() < kMaxCovers) {
            covers.push_back(inner);
        } else {
            auto smallest =
                std::min_element(covers.begin(), covers.end(),
                                 [](const PixelBox& a, const PixelBox& b) { return a.area() < b.area(); });
            if (smallest->area() < inner.area()) *smallest = inner;
        }
    }
}

// An empty range means nothing is known to be opaque, and markHidden then takes no cover from the
// image.
FrameRecorder::OpaqueRows FrameRecorder::opaqueRows(const DrawCall& c) {
    const int w = c.view.width, h = c.view.height;
    if (c.view.opaque) return OpaqueRows{0, h};
    // Small images are not worth the look; the rest are looked at once.
    constexpr long kLookFrom = 128 * 128;
    if (static_cast<long>(w) * h < kLookFrom) return OpaqueRows{};
    Hasher key;
    key.add(c.view.data);
    key.add(w);
    key.add(h);
    // For a render texture the content includes its pixels, so drawing into it leads to a fresh
    // scan although address and size stay the same.
    key.add(c.content);
    auto it = opaqueRows_.find(key.value());
    if (it != opaqueRows_.end()) return it->second;
    if (opaqueRows_.size() > 256) opaqueRows_.clear();
    // The longest run of rows with every pixel opaque.
    OpaqueRows best, run;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = c.view.data + static_cast<std::size_t>(y) * w * 4;
        bool opaque = true;
        for (int x = 0; x < w && opaque; ++x) opaque = row[x * 4 + 3] == 255;
        if (!opaque) {
            // The next run starts below this row. With 100 rows of which only row 10 has a
            // transparent pixel, best goes from [0, 10) to [11, 100).
            run = OpaqueRows{y + 1, y + 1};
            continue;
        }
        run.bottom = y + 1;
        if (run.bottom - run.top > best.bottom - best.top) best = run;
    }
    return opaqueRows_[key.value()] = best;
}

// The order of the calls counts, as each hash is mixed into the result of those before. Changes to
// hidden calls leave the number alone.
std::uint64_t FrameRecorder::signature() const {
    Hasher h;
    for (const DrawCall& c : calls_)
        if (c.shown) h.add(c.hash);
    h.add(w_);
    h.add(h_);
    return h.value();
}

std::uint64_t FrameSignature(Node* root, float pixelsPerPoint) {
    const float s = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f;
    const Size design = Director::getInstance()->getWinSize();
    // Kept between calls for its row cache and grown vectors, one per thread so that threads share
    // no state.
    thread_local FrameRecorder r;
    r.record(root, static_cast<int>(std::lround(design.width * s)),
             static_cast<int>(std::lround(design.height * s)), s);
    return r.signature();
}

}  // namespace engine
