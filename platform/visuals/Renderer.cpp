#include "platform/visuals/Renderer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/scene/Director.h"
#include "platform/scene/Node.h"

namespace engine {

namespace {

// x / 255 rounded, for 0 <= x <= 65535.
inline int Div255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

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

// Source-over of a texel (RGBA bytes in memory order) at alpha a; two
// channels per multiply when the destination is opaque.
inline void BlendTexel(std::uint8_t* d, const std::uint8_t* s, int a) {
    if (d[3] != 255) {
        BlendOver(d, s[0], s[1], s[2], a);
        return;
    }
    std::uint32_t sp, dp;
    std::memcpy(&sp, s, 4);
    std::memcpy(&dp, d, 4);
    const std::uint32_t ua = static_cast<std::uint32_t>(a + (a >> 7)), ia = 256u - ua;  // 0..256
    std::uint32_t rb = (((sp & 0x00ff00ffu) * ua + (dp & 0x00ff00ffu) * ia) >> 8) & 0x00ff00ffu;
    std::uint32_t g = (((sp & 0x0000ff00u) * ua + (dp & 0x0000ff00u) * ia) >> 8) & 0x0000ff00u;
    std::uint32_t out = rb | g;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    out |= 0xff000000u;
    std::memcpy(d, &out, 4);
#else
    std::memcpy(d, &out, 4);
    d[3] = 255;
#endif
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

// Worker threads kept for the process. run(n, job) calls job(0..n-1) once
// each, spread over the workers and the calling thread, and returns when all
// are done; bands are taken one at a time, so a thread that drew cheap bands
// takes more of them.
class BandPool {
  public:
    static BandPool& instance() {
        static BandPool pool;
        return pool;
    }
    ~BandPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    void run(int bands, int threads, const std::function<void(int)>& job) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (static_cast<int>(threads_.size()) < threads - 1) threads_.emplace_back([this] { work(); });
        job_ = &job;
        count_ = bands;
        next_ = 0;
        left_ = bands;
        const std::uint64_t generation = ++generation_;
        lock.unlock();
        wake_.notify_all();
        drain(job, generation);
        lock.lock();
        done_.wait(lock, [this] { return left_ == 0; });
        job_ = nullptr;
    }

  private:
    // Takes bands of that run until none is left; a worker that comes late
    // never takes a band of the next run for this run's job.
    void drain(const std::function<void(int)>& job, std::uint64_t generation) {
        for (;;) {
            int band;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (generation_ != generation || next_ >= count_) return;
                band = next_++;
            }
            job(band);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--left_ == 0) done_.notify_all();
        }
    }
    void work() {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || (generation_ != seen && job_ && next_ < count_); });
            if (stop_) return;
            seen = generation_;
            const std::function<void(int)>* job = job_;
            lock.unlock();
            drain(*job, seen);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* job_ = nullptr;
    int count_ = 0, next_ = 0, left_ = 0;
    std::uint64_t generation_ = 0;
    bool stop_ = false;
};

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
    // One row pixel by pixel, then copied row after row.
    std::uint8_t* p = fb_.rgba.data();
    const std::size_t row = static_cast<std::size_t>(fb_.width) * 4;
    if (fb_.rgba.size() < row || row == 0) return;
    const std::uint8_t px[4] = {c.r, c.g, c.b, c.a};
    for (std::size_t i = 0; i < row; i += 4) std::memcpy(p + i, px, 4);
    for (std::size_t at = row; at + row <= fb_.rgba.size(); at += row) std::memcpy(p + at, p, row);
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

SoftwareRenderer::ClipBox SoftwareRenderer::currentClip() const {
    return clips_.empty() ? ClipBox{0, 0, fb_.width, fb_.height} : clips_.back();
}

void SoftwareRenderer::submit(const Op& op) {
    if (depth_ == 0) {
        execute(op, ClipBox{0, 0, fb_.width, fb_.height});
        return;
    }
    ops_.push_back(op);
    Op& o = ops_.back();
    // The clip narrowed to the rows and columns the call can touch (the box
    // its raster walks, worked out as the raster does), so a band passes over
    // the calls that miss it.
    AffineTransform m;
    float u0, v0, u1, v1;
    SourceBox(o, &m, &u0, &v0, &u1, &v1);
    RasterBox box = BoxOf(m, u0, v0, u1, v1, o.clip);
    if (!box.valid) {
        o.clip = ClipBox{0, 0, 0, 0};
        return;
    }
    o.clip = ClipBox{box.x0, box.y0, box.x1, box.y1};
    // An opaque, untinted, unturned image within its source paints every
    // pixel wholly inside its box (and its clip).
    const bool opaque = o.kind == Op::Kind::Image && o.blend == BlendMode::Normal && o.view.opaque &&
                        o.color.r == 255 && o.color.g == 255 && o.color.b == 255 && o.color.a == 255 &&
                        m.b == 0 && m.c == 0 && o.src.getMinX() >= 0 && o.src.getMinY() >= 0 &&
                        o.src.getMaxX() <= static_cast<float>(o.view.width) &&
                        o.src.getMaxY() <= static_cast<float>(o.view.height);
    if (opaque) {
        // The raster paints the pixels whose centres fall in the box; a
        // centre within a hundredth of a pixel of its edge is left out.
        constexpr float kEdge = 0.01f;
        ClipBox k{std::max(o.clip.x0, static_cast<int>(std::ceil(box.minX - 0.5f + kEdge))),
                  std::max(o.clip.y0, static_cast<int>(std::ceil(box.minY - 0.5f + kEdge))),
                  std::min(o.clip.x1, static_cast<int>(std::ceil(box.maxX - 0.5f - kEdge))),
                  std::min(o.clip.y1, static_cast<int>(std::ceil(box.maxY - 0.5f - kEdge)))};
        if (k.x1 > k.x0 && k.y1 > k.y0) o.cover = k;
    }
}

void SoftwareRenderer::SourceBox(const Op& op, AffineTransform* m, float* u0, float* v0, float* u1,
                                 float* v1) const {
    switch (op.kind) {
        case Op::Kind::Fill:
            *m = worldToPixel().concat(op.m);
            *u0 = op.dst.getMinX(), *v0 = op.dst.getMinY(), *u1 = op.dst.getMaxX(), *v1 = op.dst.getMaxY();
            return;
        case Op::Kind::Image:
            *m = worldToPixel().concat(op.m).concat(SourceToNode(op.dst, op.src, op.flipX, op.flipY));
            *u0 = std::max(0.0f, op.src.getMinX()), *v0 = std::max(0.0f, op.src.getMinY());
            *u1 = std::min(static_cast<float>(op.view.width), op.src.getMaxX());
            *v1 = std::min(static_cast<float>(op.view.height), op.src.getMaxY());
            return;
        case Op::Kind::Mask: {
            Rect srcPx(0, 0, static_cast<float>(op.view.width), static_cast<float>(op.view.height));
            *m = worldToPixel().concat(op.m).concat(SourceToNode(op.dst, srcPx, false, false));
            *u0 = 0, *v0 = 0, *u1 = static_cast<float>(op.view.width),
            *v1 = static_cast<float>(op.view.height);
            return;
        }
    }
}

void SoftwareRenderer::execute(const Op& op, const ClipBox& band) {
    ClipBox c{std::max(op.clip.x0, band.x0), std::max(op.clip.y0, band.y0), std::min(op.clip.x1, band.x1),
              std::min(op.clip.y1, band.y1)};
    if (c.x1 <= c.x0 || c.y1 <= c.y0) return;
    switch (op.kind) {
        case Op::Kind::Fill:
            execFill(op, c);
            break;
        case Op::Kind::Image:
            execImage(op, c);
            break;
        case Op::Kind::Mask:
            execMask(op, c);
            break;
    }
}

void SoftwareRenderer::flush() {
    std::vector<Op> ops;
    ops.swap(ops_);
    if (ops.empty()) return;
    std::vector<Cover> covers;
    hideCovered(ops, covers);
    int n = threads_;
    if (n == 0) n = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    // Small jobs are not worth the threads.
    if (static_cast<long>(fb_.width) * fb_.height < 256L * 256 || ops.size() < 8) n = 1;
    n = std::min(n, fb_.height);
    // Bands of some 30 rows, also on one thread: within a band more of a call
    // lies under a later opaque one and is skipped. More bands than threads,
    // handed out one at a time: the work spreads even where the busy rows
    // are few.
    const int bands = std::max(1, std::min(fb_.height, std::max(n * 6, fb_.height / 32)));
    auto band = [&](int b) {
        execute(ops, covers, ClipBox{0, fb_.height * b / bands, fb_.width, fb_.height * (b + 1) / bands});
    };
    if (n <= 1) {
        for (int b = 0; b < bands; ++b) band(b);
        return;
    }
    const std::function<void(int)> job = band;
    BandPool::instance().run(bands, n, job);
}

void SoftwareRenderer::execute(const std::vector<Op>& ops, const std::vector<Cover>& covers,
                               const ClipBox& band) {
    // The covers that reach into the band.
    Cover here[kMaxCovers];
    std::size_t count = 0;
    for (const Cover& k : covers)
        if (k.box.y1 > band.y0 && k.box.y0 < band.y1) here[count++] = k;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Op& op = ops[i];
        if (op.hidden || op.clip.y1 <= band.y0 || op.clip.y0 >= band.y1) continue;
        // The rows of the call in the band, less those an opaque call drawn
        // after it paints over across all its columns (cut from the top or
        // the bottom). Rows are drawn each on its own, so a row drawn is the
        // same whatever rows are left out.
        int y0 = std::max(op.clip.y0, band.y0), y1 = std::min(op.clip.y1, band.y1);
        for (bool cut = true; cut && y1 > y0;) {
            cut = false;
            for (std::size_t j = count; j-- > 0 && here[j].op > i;) {
                const ClipBox& k = here[j].box;
                if (k.x0 > op.clip.x0 || k.x1 < op.clip.x1) continue;
                if (k.y0 <= y0 && k.y1 > y0) y0 = k.y1, cut = true;
                if (k.y1 >= y1 && k.y0 < y1) y1 = k.y0, cut = true;
                if (y1 <= y0) break;
            }
        }
        if (y1 <= y0) continue;
        // Opaque calls side by side (a backdrop in parts) over all the rows
        // left and, together, all the columns.
        std::pair<int, int> spans[kMaxCovers];
        std::size_t n = 0;
        for (std::size_t j = count; j-- > 0 && here[j].op > i;) {
            const ClipBox& k = here[j].box;
            if (k.y0 <= y0 && k.y1 >= y1 && k.x1 > op.clip.x0 && k.x0 < op.clip.x1) spans[n++] = {k.x0, k.x1};
        }
        if (n > 1) {
            std::sort(spans, spans + n);
            int reach = op.clip.x0;
            for (std::size_t j = 0; j < n && spans[j].first <= reach; ++j)
                reach = std::max(reach, spans[j].second);
            if (reach >= op.clip.x1) continue;
        }
        execute(op, ClipBox{band.x0, y0, band.x1, y1});
    }
}

void SoftwareRenderer::hideCovered(std::vector<Op>& ops, std::vector<Cover>& covers) const {
    // The large opaque images (backdrops) from the last one back: a call
    // wholly under one drawn after it is painted over; the covers are kept
    // (in drawing order) for the bands to cut the calls partly under them.
    const long large = static_cast<long>(fb_.width) * fb_.height / 64;
    covers.clear();
    for (std::size_t i = ops.size(); i-- > 0;) {
        Op& op = ops[i];
        const ClipBox& c = op.clip;
        if (c.x1 <= c.x0 || c.y1 <= c.y0) {
            op.hidden = true;  // touches no pixel
            continue;
        }
        for (const Cover& k : covers)
            if (c.x0 >= k.box.x0 && c.y0 >= k.box.y0 && c.x1 <= k.box.x1 && c.y1 <= k.box.y1) {
                op.hidden = true;
                break;
            }
        if (op.hidden) continue;
        const ClipBox& k = op.cover;
        if (covers.size() < kMaxCovers && static_cast<long>(k.x1 - k.x0) * (k.y1 - k.y0) >= large)
            covers.push_back(Cover{i, k});
    }
    std::reverse(covers.begin(), covers.end());
}

void SoftwareRenderer::visit(Node* node, const AffineTransform& parentToWorld) {
    ++depth_;
    struct Done {
        SoftwareRenderer* r;
        ~Done() {
            if (--r->depth_ == 0) r->flush();
        }
    } done{this};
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
    auto px = [](float v) {
        return static_cast<int>(std::lround(std::isnan(v) ? 0.0f : std::clamp(v, -1.0e6f, 1.0e6f)));
    };
    ClipBox c{px(box.getMinX()), px(box.getMinY()), px(box.getMaxX()), px(box.getMaxY())};
    ClipBox outer = currentClip();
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

SoftwareRenderer::RasterBox SoftwareRenderer::BoxOf(const AffineTransform& m, float u0, float v0, float u1,
                                                    float v1, const ClipBox& c) {
    RasterBox r;
    if (!(u1 > u0) || !(v1 > v0)) return r;
    float det = m.a * m.d - m.b * m.c;
    if (!(std::fabs(det) > 1e-12f)) return r;
    Rect box = m.applyToRect(Rect(u0, v0, u1 - u0, v1 - v0));
    if (!std::isfinite(box.getMinX()) || !std::isfinite(box.getMaxX()) || !std::isfinite(box.getMinY()) ||
        !std::isfinite(box.getMaxY()))
        return r;
    // Clamped on both sides before the cast: a box far off screen either way
    // stays in the int range.
    auto bound = [](float v) { return std::clamp(v, -1.0e6f, 1.0e6f); };
    r.minX = bound(box.getMinX()), r.maxX = bound(box.getMaxX());
    r.minY = bound(box.getMinY()), r.maxY = bound(box.getMaxY());
    r.x0 = std::max(c.x0, static_cast<int>(std::floor(r.minX)));
    r.x1 = std::min(c.x1, static_cast<int>(std::ceil(r.maxX)));
    r.y0 = std::max(c.y0, static_cast<int>(std::floor(r.minY)));
    r.y1 = std::min(c.y1, static_cast<int>(std::ceil(r.maxY)));
    r.valid = r.x1 > r.x0 && r.y1 > r.y0;
    return r;
}

// Calls span(pixel, count, u, v, du, dv) for every run of framebuffer pixels
// whose centres map (through the inverse of srcToPixel) into [u0, u1) x
// [v0, v1); (u, v) is the source point of the first pixel's centre and
// (du, dv) the step from one pixel to the next.
template <class Span>
void SoftwareRenderer::raster(const AffineTransform& m, float u0, float v0, float u1, float v1,
                              const ClipBox& c, Span&& span) {
    const RasterBox box = BoxOf(m, u0, v0, u1, v1, c);
    if (!box.valid) return;
    const int x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1;
    AffineTransform inv = m.inverse();
    const float du = inv.a, dv = inv.b;
    const int n = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        float py = static_cast<float>(y) + 0.5f;
        float px = static_cast<float>(x0) + 0.5f;
        float us = inv.a * px + inv.c * py + inv.tx;
        float vs = inv.b * px + inv.d * py + inv.ty;
        float kmin = 0, kmax = static_cast<float>(n);
        auto limit = [&](float s0, float d, float lo, float hi) {
            if (std::fabs(d) < 1e-9f) return s0 >= lo && s0 < hi;
            float ka = (lo - s0) / d, kb = (hi - s0) / d;
            if (ka > kb) std::swap(ka, kb);
            kmin = std::max(kmin, ka);
            kmax = std::min(kmax, kb);
            return true;
        };
        if (!limit(us, du, u0, u1) || !limit(vs, dv, v0, v1)) continue;
        const float fn = static_cast<float>(n);
        int ks = static_cast<int>(std::ceil(std::clamp(kmin, 0.0f, fn)));
        int ke = static_cast<int>(std::ceil(std::clamp(kmax, 0.0f, fn)));
        if (ke <= ks) continue;
        float fk = static_cast<float>(ks);
        span(fb_.pixel(x0 + ks, y), ke - ks, us + du * fk, vs + dv * fk, du, dv);
    }
}

namespace {

// 16.16 fixed point in 64 bits, bounded, so that no step or run overflows.
inline std::int64_t Fixed16(float x) {
    constexpr float kBound = 1099511627776.0f;  // 2^40
    float f = x * 65536.0f;
    if (!(f > -kBound)) return -static_cast<std::int64_t>(kBound);  // NaN too
    if (f > kBound) return static_cast<std::int64_t>(kBound);
    return static_cast<std::int64_t>(f >= 0 ? f + 0.5f : f - 0.5f);
}

inline int Texel(std::int64_t f, int lo, int hi) {
    return static_cast<int>(std::clamp<std::int64_t>(f >> 16, lo, hi));
}
inline int Texel(std::int32_t f, int lo, int hi) {
    return std::clamp(f >> 16, lo, hi);
}

// Fixed-point (16.16) walk over a source image along a span; calls
// pixel(dst, src) for each framebuffer pixel with its nearest source texel.
// floor(a / b) for b > 0.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

struct Sampler {
    const std::uint8_t* pix;
    int stride;  // texels a row
    int bpp;     // bytes a texel
    int ix0, iy0, ix1, iy1;
    // Texels outside [bx0, bx1) x [by0, by1) have alpha 0: a walk along a row
    // skips them (every blend of alpha 0 leaves the pixel as it is).
    int bx0 = 0, by0 = 0, bx1 = 1 << 30, by1 = 1 << 30;
    const AlphaRuns* runs = nullptr;  // per row, the only texels to visit

    // Narrows a run along one texel row to the pixels whose texel lies in
    // the box: the same fixed-point positions as the whole run, so the same
    // texels. False when none is left.
    template <class I>
    bool trimRun(std::uint8_t*& d, int& n, I& fu, I fdu, int cx0, int cx1) const {
        const std::int64_t lo = std::max(cx0, ix0), hi = std::min(cx1 - 1, ix1);
        if (lo > hi) return false;
        if (lo == ix0 && hi == ix1) return true;
        // Pixel i samples column clamp((fu + i * fdu) >> 16, ix0, ix1).
        const std::int64_t a = lo * 65536, b = (hi + 1) * 65536, u = fu, du = fdu;
        std::int64_t first = 0, last = n - 1;
        if (du == 0) {
            const std::int64_t col = std::clamp<std::int64_t>(u >> 16, ix0, ix1);
            return col >= lo && col <= hi;
        }
        if (du > 0) {
            if (lo > ix0) first = std::max(first, FloorDiv(a - u + du - 1, du));
            if (hi < ix1) last = std::min(last, FloorDiv(b - u + du - 1, du) - 1);
        } else {
            const std::int64_t g = -du;
            if (lo > ix0) last = std::min(last, FloorDiv(u - a, g));
            if (hi < ix1) first = std::max(first, FloorDiv(u - b, g) + 1);
        }
        if (first > last) return false;
        d += 4 * first;
        fu = static_cast<I>(u + first * du);
        n = static_cast<int>(last - first + 1);
        return true;
    }

    // The run in 32-bit steps when every position along it fits (the usual
    // case), else in 64-bit ones.
    template <class Pixel>
    void walk(std::uint8_t* d, int n, float u, float v, float du, float dv, Pixel&& pixel) const {
        const std::int64_t fu = Fixed16(u), fv = Fixed16(v), fdu = Fixed16(du), fdv = Fixed16(dv);
        constexpr std::int64_t kFits = std::int64_t{1} << 30;
        auto fits = [&](std::int64_t a) { return a > -kFits && a < kFits; };
        const std::int64_t span = n > 0 ? n - 1 : 0;
        if (fits(fu) && fits(fv) && fits(fdu) && fits(fdv) && fits(fu + fdu * span) && fits(fv + fdv * span))
            walkIn<std::int32_t>(d, n, static_cast<std::int32_t>(fu), static_cast<std::int32_t>(fv),
                                 static_cast<std::int32_t>(fdu), static_cast<std::int32_t>(fdv), pixel);
        else
            walkIn<std::int64_t>(d, n, fu, fv, fdu, fdv, pixel);
    }

    template <class I, class Pixel>
    void walkIn(std::uint8_t* d, int n, I fu, I fv, const I fdu, const I fdv, Pixel& pixel) const {
        if (fdv == 0) {
            int iv = Texel(fv, iy0, iy1);
            if (iv < by0 || iv >= by1 || !trimRun(d, n, fu, fdu, bx0, bx1)) return;
            if (runs) {
                // Each run of visible texels of the row on its own.
                const std::uint32_t end = runs->rowStart[static_cast<std::size_t>(iv) + 1];
                for (std::uint32_t k = runs->rowStart[static_cast<std::size_t>(iv)]; k < end; k += 2) {
                    std::uint8_t* pd = d;
                    int pn = n;
                    I pu = fu;
                    if (trimRun(pd, pn, pu, fdu, runs->runs[k], runs->runs[k + 1]))
                        rowRun(pd, pn, pu, fdu, iv, pixel);
                }
                return;
            }
            rowRun(d, n, fu, fdu, iv, pixel);
        } else {
            for (int i = 0; i < n; ++i, d += 4, fu += fdu, fv += fdv) {
                int iu = Texel(fu, ix0, ix1), iv = Texel(fv, iy0, iy1);
                pixel(d, pix + (static_cast<std::size_t>(iv) * stride + iu) * bpp);
            }
        }
    }

    // A run along texel row iv.
    template <class I, class Pixel>
    void rowRun(std::uint8_t* d, int n, I fu, const I fdu, int iv, Pixel& pixel) const {
        const std::uint8_t* row = pix + static_cast<std::size_t>(iv) * stride * bpp;
        I first = fu >> 16, last = (fu + fdu * (n - 1)) >> 16;
        if (first >= ix0 && first <= ix1 && last >= ix0 && last <= ix1) {
            // The whole run stays inside: no clamping needed.
            for (int i = 0; i < n; ++i, d += 4, fu += fdu) pixel(d, row + (fu >> 16) * bpp);
        } else {
            for (int i = 0; i < n; ++i, d += 4, fu += fdu) pixel(d, row + Texel(fu, ix0, ix1) * bpp);
        }
    }

    // Opaque RGBA copied as it is (no blending needed).
    void copy(std::uint8_t* d, int n, float u, float v, float du, float dv) const {
        std::int64_t fu = Fixed16(u);
        std::int64_t fv = Fixed16(v);
        const std::int64_t fdu = Fixed16(du);
        const std::int64_t fdv = Fixed16(dv);
        if (fdv == 0 && (fdu == 65536 || fdu == -65536)) {
            int iv = Texel(fv, iy0, iy1);
            const std::uint8_t* row = pix + static_cast<std::size_t>(iv) * stride * 4;
            std::int64_t first = fu >> 16, last = (fu + fdu * (n - 1)) >> 16;
            if (first >= ix0 && first <= ix1 && last >= ix0 && last <= ix1) {
                if (fdu > 0) {
                    std::memcpy(d, row + first * 4, static_cast<std::size_t>(n) * 4);
                } else {
                    const std::uint8_t* sp = row + first * 4;
                    for (int i = 0; i < n; ++i, d += 4, sp -= 4) std::memcpy(d, sp, 4);
                }
                return;
            }
        }
        walk(d, n, u, v, du, dv, [](std::uint8_t* p, const std::uint8_t* sp) { std::memcpy(p, sp, 4); });
    }
};

}  // namespace

void SoftwareRenderer::fillRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4B& c) {
    if (c.a == 0) return;
    submit(Op{Op::Kind::Fill, nodeToWorld, rect, PixelView{}, Rect(), c, false, false, BlendMode::Normal,
              currentClip()});
}

void SoftwareRenderer::execFill(const Op& op, const ClipBox& clip) {
    const Rect& rect = op.dst;
    AffineTransform m = worldToPixel().concat(op.m);
    int r = op.color.r, g = op.color.g, b = op.color.b, a = op.color.a;
    raster(m, rect.getMinX(), rect.getMinY(), rect.getMaxX(), rect.getMaxY(), clip,
           [=](std::uint8_t* d, int n, float, float, float, float) {
               for (int i = 0; i < n; ++i, d += 4) BlendOver(d, r, g, b, a);
           });
}

void SoftwareRenderer::drawImage(const AffineTransform& nodeToWorld, const Rect& dst, const PixelView& src,
                                 const Rect& srcPx, const Color4B& tint, bool flipX, bool flipY,
                                 BlendMode blend) {
    if (!src.data || src.width <= 0 || src.height <= 0 || tint.a == 0) return;
    if (dst.size.width <= 0 || dst.size.height <= 0 || srcPx.size.width <= 0 || srcPx.size.height <= 0)
        return;
    // Keep the source rectangle inside the image.
    float sx0 = std::max(0.0f, srcPx.getMinX()), sy0 = std::max(0.0f, srcPx.getMinY());
    float sx1 = std::min(static_cast<float>(src.width), srcPx.getMaxX());
    float sy1 = std::min(static_cast<float>(src.height), srcPx.getMaxY());
    if (sx1 <= sx0 || sy1 <= sy0) return;
    submit(Op{Op::Kind::Image, nodeToWorld, dst, src, srcPx, tint, flipX, flipY, blend, currentClip()});
}

void SoftwareRenderer::execImage(const Op& op, const ClipBox& clip) {
    const PixelView& src = op.view;
    const Rect& srcPx = op.src;
    const Color4B& tint = op.color;
    float sx0 = std::max(0.0f, srcPx.getMinX()), sy0 = std::max(0.0f, srcPx.getMinY());
    float sx1 = std::min(static_cast<float>(src.width), srcPx.getMaxX());
    float sy1 = std::min(static_cast<float>(src.height), srcPx.getMaxY());
    AffineTransform m = worldToPixel().concat(op.m).concat(SourceToNode(op.dst, srcPx, op.flipX, op.flipY));
    Sampler smp{src.data,
                src.width,
                4,
                static_cast<int>(sx0),
                static_cast<int>(sy0),
                static_cast<int>(std::ceil(sx1)) - 1,
                static_cast<int>(std::ceil(sy1)) - 1};
    smp.bx0 = src.boxX0;
    smp.by0 = src.boxY0;
    smp.bx1 = src.boxX1;
    smp.by1 = src.boxY1;
    smp.runs = src.runs;
    const int tr = tint.r, tg = tint.g, tb = tint.b, ta = tint.a;
    if (op.blend == BlendMode::Additive) {
        raster(
            m, sx0, sy0, sx1, sy1, clip, [&](std::uint8_t* d, int n, float u, float v, float du, float dv) {
                smp.walk(d, n, u, v, du, dv, [=](std::uint8_t* p, const std::uint8_t* s) {
                    BlendAdd(p, Div255(s[0] * tr), Div255(s[1] * tg), Div255(s[2] * tb), Div255(s[3] * ta));
                });
            });
    } else if (tr == 255 && tg == 255 && tb == 255) {
        // Opacity only.
        if (src.opaque && ta == 255) {
            raster(m, sx0, sy0, sx1, sy1, clip,
                   [&](std::uint8_t* d, int n, float u, float v, float du, float dv) {
                       smp.copy(d, n, u, v, du, dv);
                   });
        } else if (src.opaque) {
            raster(m, sx0, sy0, sx1, sy1, clip,
                   [&](std::uint8_t* d, int n, float u, float v, float du, float dv) {
                       smp.walk(d, n, u, v, du, dv,
                                [=](std::uint8_t* p, const std::uint8_t* s) { BlendTexel(p, s, ta); });
                   });
        } else {
            raster(m, sx0, sy0, sx1, sy1, clip,
                   [&](std::uint8_t* d, int n, float u, float v, float du, float dv) {
                       smp.walk(d, n, u, v, du, dv, [=](std::uint8_t* p, const std::uint8_t* s) {
                           int a = ta == 255 ? s[3] : Div255(s[3] * ta);
                           if (a == 255)
                               std::memcpy(p, s, 4);
                           else if (a)
                               BlendTexel(p, s, a);
                       });
                   });
        }
    } else {
        raster(m, sx0, sy0, sx1, sy1, clip,
               [&](std::uint8_t* d, int n, float u, float v, float du, float dv) {
                   smp.walk(d, n, u, v, du, dv, [=](std::uint8_t* p, const std::uint8_t* s) {
                       if (s[3])
                           BlendOver(p, Div255(s[0] * tr), Div255(s[1] * tg), Div255(s[2] * tb),
                                     Div255(s[3] * ta));
                   });
               });
    }
}

void SoftwareRenderer::drawAlphaMask(const AffineTransform& nodeToWorld, const Rect& dst,
                                     const PixelView& mask, const Color4B& color) {
    if (!mask.data || mask.width <= 0 || mask.height <= 0 || color.a == 0) return;
    if (dst.size.width <= 0 || dst.size.height <= 0) return;
    submit(Op{Op::Kind::Mask, nodeToWorld, dst, mask, Rect(), color, false, false, BlendMode::Normal,
              currentClip()});
}

void SoftwareRenderer::execMask(const Op& op, const ClipBox& clip) {
    const PixelView& mask = op.view;
    Rect srcPx(0, 0, static_cast<float>(mask.width), static_cast<float>(mask.height));
    AffineTransform m = worldToPixel().concat(op.m).concat(SourceToNode(op.dst, srcPx, false, false));
    Sampler smp{mask.data, mask.width, 1, 0, 0, mask.width - 1, mask.height - 1};
    const int r = op.color.r, g = op.color.g, b = op.color.b, ca = op.color.a;
    raster(m, 0, 0, static_cast<float>(mask.width), static_cast<float>(mask.height), clip,
           [&](std::uint8_t* d, int n, float u, float v, float du, float dv) {
               smp.walk(d, n, u, v, du, dv, [=](std::uint8_t* p, const std::uint8_t* s) {
                   if (*s) BlendOver(p, r, g, b, ca == 255 ? *s : Div255(*s * ca));
               });
           });
}

}  // namespace engine
