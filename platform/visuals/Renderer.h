#pragma once
// The software renderer: draws a node tree into an RGBA framebuffer.
//
// World coordinates are design points (origin bottom left, y up); the
// framebuffer has `scale` pixels per point and its row 0 at the top. For the
// running scene that is design size x content scale (788 x 1400 for 394 x 700
// at 2.0).
//
// Visiting: a hidden node hides its subtree; children with z < 0 are drawn
// before the node's own content, the rest after, in the tree's order (z, then
// arrival). A node that implements ChildClipper and asks for clipping clips
// itself and its subtree to its rectangle (the axis-aligned box of it in
// pixels). Images are sampled nearest-neighbour and blended source-over
// (straight alpha) or additively.
//
// A visit records the draw calls first and then runs them over horizontal
// bands of the framebuffer on a pool of threads kept for the process; every
// pixel is written by one band in drawing order, so the picture does not
// depend on the number of threads. Within a band, the parts of a call that
// later opaque calls paint over are left out. Draw calls made outside a visit
// run at once. A clear outside a visit waits for the next visit (and is left
// out where that visit paints opaque) or for the next look at the image.

#include <cstdint>
#include <vector>

#include "platform/scene/Geometry.h"
#include "platform/scene/RenderContext.h"
#include "platform/visuals/Image.h"

namespace engine {

class Node;

enum class BlendMode { Normal, Additive };

// Pixels to draw from: straight RGBA (or one alpha byte a pixel), row 0 at top.
struct PixelView {
    const std::uint8_t* data = nullptr;
    int width = 0, height = 0;
    bool opaque = false;  // every alpha is 255 (lets the renderer copy)
    // RGBA: every pixel outside this box has alpha 0 (AlphaBounds); the
    // renderer samples none of them. The default is the whole image.
    int boxX0 = 0, boxY0 = 0, boxX1 = 1 << 30, boxY1 = 1 << 30;
    // RGBA, optional: per row, the only runs of pixels whose alpha is not 0.
    const AlphaRuns* runs = nullptr;
};

// What the visuals' nodes ask of a renderer beyond RenderContext.
class VisualContext : public RenderContext {
  public:
    // Draws the source rectangle srcPx (pixels, origin top left) of an RGBA
    // image over dst (node space, y up) mapped by nodeToWorld. The tint
    // multiplies every channel (its alpha carries the node's opacity).
    virtual void drawImage(const AffineTransform& nodeToWorld, const Rect& dst, const PixelView& rgba,
                           const Rect& srcPx, const Color4B& tint, bool flipX, bool flipY,
                           BlendMode blend) = 0;
    // Draws a coverage mask (one byte a pixel) over dst in one colour.
    virtual void drawAlphaMask(const AffineTransform& nodeToWorld, const Rect& dst, const PixelView& alpha,
                               const Color4B& color) = 0;
};

// Implemented by nodes that clip their subtree (the scroll view).
class ChildClipper {
  public:
    virtual ~ChildClipper() = default;
    virtual bool clipsChildren() const = 0;
    // Node-space rectangle to clip to.
    virtual Rect clipRect() const = 0;
};

class SoftwareRenderer : public VisualContext {
  public:
    SoftwareRenderer(int widthPx, int heightPx, float pixelsPerPoint);
    // Sized for the director: design size x content scale.
    static SoftwareRenderer ForDirector();

    int width() const { return fb_.width; }
    int height() const { return fb_.height; }
    float scale() const { return scale_; }
    const Image& image() const {
        settle();
        return fb_;
    }
    Image& image() {
        settle();
        return fb_;
    }

    void clear(const Color4B& c);
    // Draws root and its subtree; root's own transform applies (a scene's is
    // the identity).
    void render(Node* root);
    // Draws node with the given parent-to-world transform.
    void visit(Node* node, const AffineTransform& parentToWorld);

    void fillRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4B& c) override;
    void drawImage(const AffineTransform& nodeToWorld, const Rect& dst, const PixelView& rgba,
                   const Rect& srcPx, const Color4B& tint, bool flipX, bool flipY, BlendMode blend) override;
    void drawAlphaMask(const AffineTransform& nodeToWorld, const Rect& dst, const PixelView& alpha,
                       const Color4B& color) override;

    void pushClip(const AffineTransform& nodeToWorld, const Rect& rect);
    void popClip();

    // Threads for a visit (0: as many as the machine has, at most 8).
    void setThreadCount(int n) { threads_ = n < 0 ? 0 : n; }

  private:
    struct ClipBox {
        int x0, y0, x1, y1;
    };
    // Columns [x0, x1) of a row.
    struct Window {
        int x0, x1;
    };
    struct Op {
        enum class Kind : std::uint8_t { Fill, Image, Mask, Clear } kind;
        AffineTransform m;  // node to world
        Rect dst;
        PixelView view;
        Rect src;
        Color4B color;
        bool flipX, flipY;
        BlendMode blend;
        ClipBox clip;               // once submitted: only the pixels it can touch
        ClipBox cover{0, 0, 0, 0};  // pixels it paints opaque for sure (may be empty)
        bool hidden = false;        // painted over by a later call
        // Once submitted: the source rectangle [u0, u1) x [v0, v1) and its
        // mapping onto the framebuffer, both ways.
        AffineTransform pix = AffineTransform::Identity(), inv = AffineTransform::Identity();
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    // A large opaque call's box, by its place in the drawing order.
    struct Cover {
        std::size_t op;
        ClipBox box;
    };
    // A cover is a call's box of at least this part of the frame.
    static constexpr long kLargeCover = 256;
    // The pixels a raster walks: its box rounded out, within a clip.
    struct RasterBox {
        bool valid = false;
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    static RasterBox BoxOf(const AffineTransform& m, float u0, float v0, float u1, float v1,
                           const ClipBox& c);
    // The source rectangle of a call and its mapping onto the framebuffer.
    void SourceBox(const Op& op, AffineTransform* m, float* u0, float* v0, float* u1, float* v1) const;
    AffineTransform worldToPixel() const;
    ClipBox currentClip() const;
    void submit(const Op& op);
    void flush();
    // Runs op over the rows of band, only in the columns of the windows
    // (ascending, apart, within the op's box).
    void execute(const Op& op, const ClipBox& band, const Window* win, int windows);
    // Runs the calls of a band (their places in ops, in drawing order).
    void execute(const std::vector<Op>& ops, const std::uint32_t* calls, std::size_t count,
                 const ClipBox& band);
    void hideCovered(std::vector<Op>& ops, std::vector<Cover>& covers) const;
    void execFill(const Op& op, const ClipBox& clip, const Window* win, int windows);
    void execImage(const Op& op, const ClipBox& clip, const Window* win, int windows);
    void execMask(const Op& op, const ClipBox& clip, const Window* win, int windows);
    void execClear(const Op& op, const ClipBox& clip, const Window* win, int windows);
    template <class Span>
    void raster(const Op& op, const ClipBox& clip, const Window* win, int windows, Span&& span);
    // Applies a clear that waits.
    void settle() const;

    mutable Image fb_;
    mutable bool clearWaits_ = false;
    Color4B clearColor_;
    float scale_;
    std::vector<ClipBox> clips_;
    std::vector<Node*> children_;  // the visit's copies of the children
    std::vector<Op> ops_;          // the visit's calls
    std::vector<Op> run_;          // the calls being run
    std::vector<Cover> covers_;    // theirs
    // Per band, where its calls start in callsByBand_ (one more at the end).
    std::vector<std::uint32_t> bandCalls_, callsByBand_, bandFill_;
    int depth_ = 0;
    int threads_ = 0;
};

}  // namespace engine
