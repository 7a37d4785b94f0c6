#include "platform/visuals/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Director.h"
#include "platform/scene/Node.h"

namespace engine {

namespace {

inline int Div255(int x) { return (x + 127) / 255; }

// Source-over with straight alpha.
inline void BlendOver(std::uint8_t* d, int r, int g, int b, int a) {
    if (a <= 0) return;
    if (a >= 255) {
        d[0] = static_cast<std::uint8_t>(r);
        d[1] = static_cast<std::uint8_t>(g);
        d[2] = static_cast<std::uint8_t>(b);
        d[3] = 255;
        return;
    }
    int ia = 255 - a;
    int da = d[3];
    if (da == 255) {
        d[0] = static_cast<std::uint8_t>(Div255(r * a + d[0] * ia));
        d[1] = static_cast<std::uint8_t>(Div255(g * a + d[1] * ia));
        d[2] = static_cast<std::uint8_t>(Div255(b * a + d[2] * ia));
        return;
    }
    int dw = Div255(da * ia);  // destination's weight, 0..255
    int outA = a + dw;
    if (outA <= 0) return;
    d[0] = static_cast<std::uint8_t>((r * a + d[0] * dw + outA / 2) / outA);
    d[1] = static_cast<std::uint8_t>((g * a + d[1] * dw + outA / 2) / outA);
    d[2] = static_cast<std::uint8_t>((b * a + d[2] * dw + outA / 2) / outA);
    d[3] = static_cast<std::uint8_t>(std::min(255, outA));
}

inline void BlendAdd(std::uint8_t* d, int r, int g, int b, int a) {
    if (a <= 0) return;
    d[0] = static_cast<std::uint8_t>(std::min(255, d[0] + Div255(r * a)));
    d[1] = static_cast<std::uint8_t>(std::min(255, d[1] + Div255(g * a)));
    d[2] = static_cast<std::uint8_t>(std::min(255, d[2] + Div255(b * a)));
    d[3] = static_cast<std::uint8_t>(std::min(255, d[3] + a));
}

// Maps source pixel coordinates (origin top left, v down) of srcPx onto the
// node-space rectangle dst (y up).
AffineTransform SourceToNode(const Rect& dst, const Rect& srcPx, bool flipX, bool flipY) {
    AffineTransform s;
    float kx = dst.size.width / srcPx.size.width;
    float ky = dst.size.height / srcPx.size.height;
    s.b = s.c = 0;
    if (!flipX) {
        s.a = kx;
        s.tx = dst.origin.x - srcPx.origin.x * kx;
    } else {
        s.a = -kx;
        s.tx = dst.origin.x + dst.size.width + srcPx.origin.x * kx;
    }
    if (!flipY) {
        s.d = -ky;
        s.ty = dst.origin.y + dst.size.height + srcPx.origin.y * ky;
    } else {
        s.d = ky;
        s.ty = dst.origin.y - srcPx.origin.y * ky;
    }
    return s;
}

}  // namespace

SoftwareRenderer::SoftwareRenderer(int widthPx, int heightPx, float pixelsPerPoint)
    : fb_(std::max(1, widthPx), std::max(1, heightPx)), scale_(pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f) {}

SoftwareRenderer SoftwareRenderer::ForDirector() {
    Director* d = Director::getInstance();
    float s = d->getContentScaleFactor();
    Size design = d->getWinSize();
    return SoftwareRenderer(static_cast<int>(std::lround(design.width * s)),
                            static_cast<int>(std::lround(design.height * s)), s);
}

void SoftwareRenderer::clear(const Color4B& c) {
    std::uint8_t* p = fb_.rgba.data();
    std::size_t n = fb_.rgba.size() / 4;
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
}

AffineTransform SoftwareRenderer::worldToPixel() const {
    AffineTransform t;
    t.a = scale_;
    t.b = 0;
    t.c = 0;
    t.d = -scale_;
    t.tx = 0;
    t.ty = static_cast<float>(fb_.height);
    return t;
}

void SoftwareRenderer::render(Node* root) {
    if (root) visit(root, AffineTransform::Identity());
}

void SoftwareRenderer::visit(Node* node, const AffineTransform& parentToWorld) {
    if (!node || !node->isVisible()) return;
    AffineTransform m = parentToWorld.concat(node->nodeToParentTransform());
    auto* clipper = dynamic_cast<ChildClipper*>(node);
    bool clipped = clipper && clipper->clipsChildren();
    if (clipped) pushClip(m, clipper->clipRect());
    // A copy: drawing must not be disturbed by the tree changing under it.
    std::vector<Node*> children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i) visit(children[i], m);
    node->draw(*this, m);
    for (; i < children.size(); ++i) visit(children[i], m);
    if (clipped) popClip();
}

void SoftwareRenderer::pushClip(const AffineTransform& nodeToWorld, const Rect& rect) {
    Rect box = worldToPixel().concat(nodeToWorld).applyToRect(rect);
    ClipBox c{static_cast<int>(std::lround(box.getMinX())), static_cast<int>(std::lround(box.getMinY())),
              static_cast<int>(std::lround(box.getMaxX())), static_cast<int>(std::lround(box.getMaxY()))};
    ClipBox outer = clips_.empty() ? ClipBox{0, 0, fb_.width, fb_.height} : clips_.back();
    c.x0 = std::max(c.x0, outer.x0);
    c.y0 = std::max(c.y0, outer.y0);
    c.x1 = std::min(c.x1, outer.x1);
    c.y1 = std::min(c.y1, outer.y1);
    if (c.x1 < c.x0) c.x1 = c.x0;
    if (c.y1 < c.y0) c.y1 = c.y0;
    clips_.push_back(c);
}

void SoftwareRenderer::popClip() {
    if (!clips_.empty()) clips_.pop_back();
}

// Calls shade(pixel, u, v) for every framebuffer pixel whose centre maps
// (through the inverse of srcToPixel) into [u0, u1) x [v0, v1).
template <class Shade>
void SoftwareRenderer::raster(const AffineTransform& m, float u0, float v0, float u1, float v1, Shade&& shade) {
    if (!(u1 > u0) || !(v1 > v0)) return;
    float det = m.a * m.d - m.b * m.c;
    if (!(std::fabs(det) > 1e-12f)) return;
    Rect box = m.applyToRect(Rect(u0, v0, u1 - u0, v1 - v0));
    ClipBox c = clips_.empty() ? ClipBox{0, 0, fb_.width, fb_.height} : clips_.back();
    if (!std::isfinite(box.getMinX()) || !std::isfinite(box.getMaxX()) || !std::isfinite(box.getMinY()) ||
        !std::isfinite(box.getMaxY()))
        return;
    int x0 = std::max(c.x0, static_cast<int>(std::floor(std::max(box.getMinX(), -1.0e6f))));
    int x1 = std::min(c.x1, static_cast<int>(std::ceil(std::min(box.getMaxX(), 1.0e6f))));
    int y0 = std::max(c.y0, static_cast<int>(std::floor(std::max(box.getMinY(), -1.0e6f))));
    int y1 = std::min(c.y1, static_cast<int>(std::ceil(std::min(box.getMaxY(), 1.0e6f))));
    if (x1 <= x0 || y1 <= y0) return;
    AffineTransform inv = m.inverse();
    const float du = inv.a, dv = inv.b;
    const int n = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        float py = static_cast<float>(y) + 0.5f;
        float px = static_cast<float>(x0) + 0.5f;
        float us = inv.a * px + inv.c * py + inv.tx;
        float vs = inv.b * px + inv.d * py + inv.ty;
        float kmin = 0, kmax = static_cast<float>(n);
        auto limit = [&](float s, float d, float lo, float hi) {
            if (std::fabs(d) < 1e-9f) return s >= lo && s < hi;
            float ka = (lo - s) / d, kb = (hi - s) / d;
            if (ka > kb) std::swap(ka, kb);
            kmin = std::max(kmin, ka);
            kmax = std::min(kmax, kb);
            return true;
        };
        if (!limit(us, du, u0, u1) || !limit(vs, dv, v0, v1)) continue;
        int ks = std::max(0, static_cast<int>(std::ceil(kmin)));
        int ke = std::min(n, static_cast<int>(std::ceil(kmax)));
        std::uint8_t* row = fb_.pixel(x0, y);
        for (int k = ks; k < ke; ++k) {
            float fk = static_cast<float>(k);
            shade(row + k * 4, us + du * fk, vs + dv * fk);
        }
    }
}

void SoftwareRenderer::fillRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4B& c) {
    if (c.a == 0) return;
    AffineTransform m = worldToPixel().concat(nodeToWorld);
    int r = c.r, g = c.g, b = c.b, a = c.a;
    raster(m, rect.getMinX(), rect.getMinY(), rect.getMaxX(), rect.getMaxY(),
           [=](std::uint8_t* d, float, float) { BlendOver(d, r, g, b, a); });
}

void SoftwareRenderer::drawImage(const AffineTransform& nodeToWorld, const Rect& dst, const PixelView& src,
                                 const Rect& srcPx, const Color4B& tint, bool flipX, bool flipY, BlendMode blend) {
    if (!src.data || src.width <= 0 || src.height <= 0 || tint.a == 0) return;
    if (dst.size.width <= 0 || dst.size.height <= 0 || srcPx.size.width <= 0 || srcPx.size.height <= 0) return;
    // Keep the source rectangle inside the image.
    float sx0 = std::max(0.0f, srcPx.getMinX()), sy0 = std::max(0.0f, srcPx.getMinY());
    float sx1 = std::min(static_cast<float>(src.width), srcPx.getMaxX());
    float sy1 = std::min(static_cast<float>(src.height), srcPx.getMaxY());
    if (sx1 <= sx0 || sy1 <= sy0) return;
    AffineTransform m = worldToPixel().concat(nodeToWorld).concat(SourceToNode(dst, srcPx, flipX, flipY));
    const std::uint8_t* pix = src.data;
    const int stride = src.width;
    const int ix0 = static_cast<int>(sx0), iy0 = static_cast<int>(sy0);
    const int ix1 = static_cast<int>(std::ceil(sx1)) - 1, iy1 = static_cast<int>(std::ceil(sy1)) - 1;
    const int tr = tint.r, tg = tint.g, tb = tint.b, ta = tint.a;
    const bool plain = tr == 255 && tg == 255 && tb == 255 && ta == 255;
    auto sample = [=](float u, float v) {
        int iu = std::clamp(static_cast<int>(u), ix0, ix1);
        int iv = std::clamp(static_cast<int>(v), iy0, iy1);
        return pix + (static_cast<std::size_t>(iv) * stride + iu) * 4;
    };
    if (blend == BlendMode::Additive) {
        raster(m, sx0, sy0, sx1, sy1, [=](std::uint8_t* d, float u, float v) {
            const std::uint8_t* s = sample(u, v);
            BlendAdd(d, Div255(s[0] * tr), Div255(s[1] * tg), Div255(s[2] * tb), Div255(s[3] * ta));
        });
    } else if (plain) {
        raster(m, sx0, sy0, sx1, sy1, [=](std::uint8_t* d, float u, float v) {
            const std::uint8_t* s = sample(u, v);
            BlendOver(d, s[0], s[1], s[2], s[3]);
        });
    } else {
        raster(m, sx0, sy0, sx1, sy1, [=](std::uint8_t* d, float u, float v) {
            const std::uint8_t* s = sample(u, v);
            BlendOver(d, Div255(s[0] * tr), Div255(s[1] * tg), Div255(s[2] * tb), Div255(s[3] * ta));
        });
    }
}

void SoftwareRenderer::drawAlphaMask(const AffineTransform& nodeToWorld, const Rect& dst, const PixelView& mask,
                                     const Color4B& color) {
    if (!mask.data || mask.width <= 0 || mask.height <= 0 || color.a == 0) return;
    if (dst.size.width <= 0 || dst.size.height <= 0) return;
    Rect srcPx(0, 0, static_cast<float>(mask.width), static_cast<float>(mask.height));
    AffineTransform m = worldToPixel().concat(nodeToWorld).concat(SourceToNode(dst, srcPx, false, false));
    const std::uint8_t* pix = mask.data;
    const int w = mask.width, h = mask.height;
    const int r = color.r, g = color.g, b = color.b, ca = color.a;
    raster(m, 0, 0, static_cast<float>(w), static_cast<float>(h), [=](std::uint8_t* d, float u, float v) {
        int iu = std::clamp(static_cast<int>(u), 0, w - 1);
        int iv = std::clamp(static_cast<int>(v), 0, h - 1);
        int a = pix[static_cast<std::size_t>(iv) * w + iu];
        if (a) BlendOver(d, r, g, b, ca == 255 ? a : Div255(a * ca));
    });
}

}  // namespace engine
