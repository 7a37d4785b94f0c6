#pragma once
// What a node tree would draw, without drawing it: a visit in the renderer's
// order records every draw call (kind, transform, rectangles, colour, pixel
// source, clip, the drawing node's content: image name or text) and marks
// the calls the frame does not show (clipped away, off the screen, wholly
// under a later opaque image or fill).
//
// The frame signature is a number for the shown calls. Translations count in
// whole framebuffer pixels (pixelsPerPoint): the renderer samples pixel
// centres, so a move within a pixel does not change a picture drawn at one
// texel a pixel. Equal signatures mean an equal picture as long as no image
// changes its pixels in place; the window uses it to skip frames where
// nothing on screen changed, and the recorded calls to find what changed.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/scene/Geometry.h"
#include "platform/visuals/Renderer.h"

namespace engine {

class Node;

// Framebuffer pixels [x0, x1) x [y0, y1), row 0 at the top.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
    bool contains(const PixelBox& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    bool intersects(const PixelBox& o) const { return o.x0 < x1 && x0 < o.x1 && o.y0 < y1 && y0 < o.y1; }
    PixelBox intersect(const PixelBox& o) const;
    PixelBox unite(const PixelBox& o) const;
    bool operator==(const PixelBox& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

struct DrawCall {
    enum class Kind : std::uint8_t { Fill, Image, Mask };
    Kind kind = Kind::Fill;
    AffineTransform m;  // node to world
    Rect dst;           // node space
    PixelView view;     // none for a fill
    Rect src;           // pixels of view (images)
    Color4B color;      // fill colour, tint or mask colour
    bool flipX = false, flipY = false;
    BlendMode blend = BlendMode::Normal;
    PixelBox clip;  // the renderer's clip when it runs (the whole framebuffer without one)
    PixelBox box;   // what it may touch: its box (a pixel of margin) within the clip
    const Node* node = nullptr;
    std::uint64_t content = 0;  // the drawing node's content
    std::uint64_t hash = 0;     // all of the above that changes the picture
    bool shown = true;
};

class FrameRecorder : public VisualContext {
  public:
    // The calls of root's tree for a framebuffer of widthPx x heightPx at
    // pixelsPerPoint (world point (0, 0) at its bottom left). Translations
    // count in whole pixels, or exactly with exactMoves: at a scale where a
    // texel is not a pixel a move within a pixel changes which pixels and
    // texels are drawn, and a picture redrawn in parts must see it.
    void record(Node* root, int widthPx, int heightPx, float pixelsPerPoint, bool exactMoves = false);
    const std::vector<DrawCall>& calls() const { return calls_; }
    // Of the shown calls.
    std::uint64_t signature() const;
    int width() const { return w_; }
    int height() const { return h_; }
    float scale() const { return scale_; }

    void fillRect(const AffineTransform& m, const Rect& rect, const Color4B& c) override;
    void drawImage(const AffineTransform& m, const Rect& dst, const PixelView& rgba, const Rect& srcPx,
                   const Color4B& tint, bool flipX, bool flipY, BlendMode blend) override;
    void drawAlphaMask(const AffineTransform& m, const Rect& dst, const PixelView& alpha,
                       const Color4B& color) override;

  private:
    // Rows [top, bottom) of an image whose every pixel is opaque.
    struct OpaqueRows {
        int top = 0, bottom = 0;
    };
    OpaqueRows opaqueRows(const DrawCall& call);
    void visit(Node* node, const AffineTransform& parentToWorld);
    void add(DrawCall call);
    void markHidden();
    AffineTransform toPixel() const;
    PixelBox pixelBox(const AffineTransform& m, const Rect& r, bool outward) const;

    std::vector<DrawCall> calls_;
    std::unordered_map<std::uint64_t, OpaqueRows> opaqueRows_;  // by image
    std::vector<PixelBox> clips_;
    Node* current_ = nullptr;
    std::uint64_t currentContent_ = 0;
    bool haveContent_ = false;
    int w_ = 0, h_ = 0;
    float scale_ = 1;
    bool exact_ = false;
};

// The signature of root's tree on the director's screen (design size x
// pixelsPerPoint).
std::uint64_t FrameSignature(Node* root, float pixelsPerPoint);

}  // namespace engine
