#include "platform/visuals/FrameSignature.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/scene/Node.h"
#include "platform/visuals/Renderer.h"

namespace engine {
namespace {

class SignatureContext : public VisualContext {
  public:
    explicit SignatureContext(float pixelsPerPoint) : scale_(pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f) {}
    std::uint64_t value() const { return h_; }

    template <class T>
    void add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        addBytes(bytes, sizeof(T));
    }
    void addBytes(const void* data, std::size_t n) {
        // FNV-1a, 64 bits.
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    void addTransform(const AffineTransform& m) {
        for (float f : {m.a, m.b, m.c, m.d}) add(f);
        for (float f : {m.tx, m.ty})
            add(std::isfinite(f) ? std::lround(std::clamp(f * scale_, -1.0e9f, 1.0e9f)) : 0L);
    }
    void addRect(const Rect& r) {
        for (float f : {r.origin.x, r.origin.y, r.size.width, r.size.height}) add(f);
    }
    void addColor(const Color4B& c) {
        for (std::uint8_t v : {c.r, c.g, c.b, c.a}) add(v);
    }
    void addView(const PixelView& v) {
        add(v.data);
        add(v.width);
        add(v.height);
    }

    void fillRect(const AffineTransform& m, const Rect& rect, const Color4B& c) override {
        add('F');
        addTransform(m);
        addRect(rect);
        addColor(c);
    }
    void drawImage(const AffineTransform& m, const Rect& dst, const PixelView& rgba, const Rect& srcPx,
                   const Color4B& tint, bool flipX, bool flipY, BlendMode blend) override {
        add('I');
        addTransform(m);
        addRect(dst);
        addView(rgba);
        addRect(srcPx);
        addColor(tint);
        add(flipX);
        add(flipY);
        add(blend);
    }
    void drawAlphaMask(const AffineTransform& m, const Rect& dst, const PixelView& alpha,
                       const Color4B& color) override {
        add('M');
        addTransform(m);
        addRect(dst);
        addView(alpha);
        addColor(color);
    }

    void visit(Node* node, const AffineTransform& parentToWorld) {
        if (!node || !node->isVisible()) return;
        const AffineTransform m = parentToWorld.concat(node->nodeToParentTransform());
        auto* clipper = dynamic_cast<ChildClipper*>(node);
        if (clipper && clipper->clipsChildren()) {
            add('C');
            addTransform(m);
            addRect(clipper->clipRect());
        }
        const std::vector<Node*> children = node->getChildren();
        std::size_t i = 0;
        for (; i < children.size() && children[i] && children[i]->getZOrder() < 0; ++i) visit(children[i], m);
        node->draw(*this, m);
        const std::string content = node->describeContent();
        addBytes(content.data(), content.size());
        for (; i < children.size(); ++i) visit(children[i], m);
        add('.');
    }

  private:
    float scale_;
    std::uint64_t h_ = 1469598103934665603ull;
};

}  // namespace

std::uint64_t FrameSignature(Node* root, float pixelsPerPoint) {
    SignatureContext ctx(pixelsPerPoint);
    if (root) ctx.visit(root, AffineTransform::Identity());
    return ctx.value();
}

}  // namespace engine
