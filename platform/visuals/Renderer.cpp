#include "platform/visuals/Renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        const Run run{&job, bands, ++generation_};
        run_ = run;
        left_.store(bands, std::memory_order_relaxed);
        next_.store(run.generation << 32, std::memory_order_release);
        lock.unlock();
        wake_.notify_all();
        drain(run);
        lock.lock();
        done_.wait(lock, [this] { return left_.load(std::memory_order_acquire) == 0; });
        run_.job = nullptr;
    }

  private:
    struct Run {
        const std::function<void(int)>* job = nullptr;
        int count = 0;
        std::uint64_t generation = 0;
    };
    // Takes bands of that run until none is left: the run's generation and
    // the next band in one word, so a worker that comes late never takes a
    // band of the next run.
    void drain(const Run& run) {
        for (;;) {
            std::uint64_t at = next_.load(std::memory_order_acquire);
            int band;
            do {
                band = static_cast<int>(at & 0xffffffffu);
                if ((at >> 32) != (run.generation & 0xffffffffu) || band >= run.count) return;
            } while (!next_.compare_exchange_weak(at, at + 1, std::memory_order_acq_rel));
            (*run.job)(band);
            if (left_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::lock_guard<std::mutex> lock(mutex_);
                done_.notify_all();
            }
        }
    }
    void work() {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || (generation_ != seen && run_.job); });
            if (stop_) return;
            seen = generation_;
            const Run run = run_;
            lock.unlock();
            drain(run);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    Run run_;
    std::atomic<std::uint64_t> next_{0};
    std::atomic<int> left_{0};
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

namespace {

// The pixel c as it lies in memory.
inline std::uint32_t PixelWord(const Color4B& c) {
    const std::uint8_t px[4] = {c.r, c.g, c.b, c.a};
    std::uint32_t w;
    std::memcpy(&w, px, 4);
    return w;
}

inline void FillWords(std::uint8_t* d, int n, std::uint32_t w) {
    for (int i = 0; i < n; ++i, d += 4) std::memcpy(d, &w, 4);
}

}  // namespace

void SoftwareRenderer::clear(const Color4B& c) {
    if (depth_ > 0) {
        // Within a visit: in the drawing order, over every pixel.
        Op op{Op::Kind::Clear,
              AffineTransform::Identity(),
              Rect(),
              PixelView{},
              Rect(),
              c,
              false,
              false,
              BlendMode::Normal,
              ClipBox{0, 0, fb_.width, fb_.height}};
        op.cover = op.clip;
        ops_.push_back(op);
        return;
    }
    clearWaits_ = true;
    clearColor_ = c;
}

void SoftwareRenderer::settle() const {
    if (!clearWaits_) return;
    clearWaits_ = false;
    // One row pixel by pixel, then copied row after row.
    std::uint8_t* p = fb_.rgba.data();
    const std::size_t row = static_cast<std::size_t>(fb_.width) * 4;
    if (fb_.rgba.size() < row || row == 0) return;
    FillWords(p, fb_.width, PixelWord(clearColor_));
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

void SoftwareRenderer::submit(const Op& call) {
    ops_.push_back(call);
    Op& o = ops_.back();
    // The clip narrowed to the rows and columns the call can touch (the box
    // its raster walks), so a band passes over the calls that miss it.
    AffineTransform& m = o.pix;
    SourceBox(o, &m, &o.u0, &o.v0, &o.u1, &o.v1);
    RasterBox box = BoxOf(m, o.u0, o.v0, o.u1, o.v1, o.clip);
    o.clip = box.valid ? ClipBox{box.x0, box.y0, box.x1, box.y1} : ClipBox{0, 0, 0, 0};
    if (box.valid) o.inv = m.inverse();
    if (depth_ == 0) {
        // Outside a visit: at once.
        const Op op = o;
        ops_.pop_back();
        if (!box.valid) return;
        settle();
        const Window all{op.clip.x0, op.clip.x1};
        execute(op, op.clip, &all, 1);
        return;
    }
    if (!box.valid) return;
    // An unturned fill or image at full opacity that paints over what lies
    // beneath: an opaque image within its source (whatever its tint), a
    // fill of an opaque colour. It paints every pixel wholly inside its box
    // (and its clip) opaque.
    const bool unturned = m.b == 0 && m.c == 0;
    const bool opaqueImage = o.kind == Op::Kind::Image && o.blend == BlendMode::Normal && o.view.opaque &&
                             o.color.a == 255 && o.src.getMinX() >= 0 && o.src.getMinY() >= 0 &&
                             o.src.getMaxX() <= static_cast<float>(o.view.width) &&
                             o.src.getMaxY() <= static_cast<float>(o.view.height);
    const bool opaqueFill = o.kind == Op::Kind::Fill && o.color.a == 255;
    if (unturned && (opaqueImage || opaqueFill)) {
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
        case Op::Kind::Clear:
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

void SoftwareRenderer::execute(const Op& op, const ClipBox& band, const Window* win, int windows) {
    ClipBox c{std::max(op.clip.x0, band.x0), std::max(op.clip.y0, band.y0), std::min(op.clip.x1, band.x1),
              std::min(op.clip.y1, band.y1)};
    if (c.x1 <= c.x0 || c.y1 <= c.y0) return;
    switch (op.kind) {
        case Op::Kind::Fill:
            execFill(op, c, win, windows);
            break;
        case Op::Kind::Image:
            execImage(op, c, win, windows);
            break;
        case Op::Kind::Mask:
            execMask(op, c, win, windows);
            break;
        case Op::Kind::Clear:
            execClear(op, c, win, windows);
            break;
    }
}

void SoftwareRenderer::flush() {
    // The lists are kept from frame to frame (no allocation once grown).
    run_.swap(ops_);
    ops_.clear();
    struct Done {
        std::vector<Op>& ops;
        ~Done() { ops.clear(); }
    } done{run_};
    if (run_.empty()) return;
    const std::vector<Op>& ops = run_;
    hideCovered(run_, covers_);
    int n = threads_;
    if (n == 0) n = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    // Small jobs are not worth the threads.
    if (static_cast<long>(fb_.width) * fb_.height < 256L * 256 || ops.size() < 8) n = 1;
    n = std::min(n, fb_.height);
    // Bands of some 30 rows, also on one thread: within a band more of a call
    // lies under a later opaque one and is skipped, and the band's pixels
    // stay in the cache from one call to the next. More bands than threads,
    // handed out one at a time: the work spreads even where the busy rows
    // are few.
    const int bands = std::max(1, std::min(fb_.height, std::max(n * 6, fb_.height / 32)));
    const int h = fb_.height;
    // Each band's calls, in drawing order.
    auto bandOf = [&](int y) {
        int b = static_cast<int>(static_cast<long>(y) * bands / h);
        while (b + 1 < bands && static_cast<long>(h) * (b + 1) / bands <= y) ++b;
        return b;
    };
    bandCalls_.assign(static_cast<std::size_t>(bands) + 1, 0);
    for (const Op& op : ops)
        if (!op.hidden)
            for (int b = bandOf(op.clip.y0), e = bandOf(op.clip.y1 - 1); b <= e; ++b)
                ++bandCalls_[static_cast<std::size_t>(b) + 1];
    for (int b = 0; b < bands; ++b) bandCalls_[static_cast<std::size_t>(b) + 1] += bandCalls_[b];
    callsByBand_.resize(bandCalls_.back());
    {
        std::vector<std::uint32_t>& at = bandFill_;
        at.assign(bandCalls_.begin(), bandCalls_.end() - 1);
        for (std::size_t i = 0; i < ops.size(); ++i)
            if (!ops[i].hidden)
                for (int b = bandOf(ops[i].clip.y0), e = bandOf(ops[i].clip.y1 - 1); b <= e; ++b)
                    callsByBand_[at[static_cast<std::size_t>(b)]++] = static_cast<std::uint32_t>(i);
    }
    auto band = [&](int b) {
        const std::uint32_t from = bandCalls_[static_cast<std::size_t>(b)];
        execute(ops, callsByBand_.data() + from, bandCalls_[static_cast<std::size_t>(b) + 1] - from,
                ClipBox{0, h * b / bands, fb_.width, h * (b + 1) / bands});
    };
    if (n <= 1) {
        for (int b = 0; b < bands; ++b) band(b);
        return;
    }
    const std::function<void(int)> job = band;
    BandPool::instance().run(bands, n, job);
}

namespace {

// The columns that opaque calls paint in a band, in stripes of rows that
// share them: up to kSpans sorted, apart spans a stripe (one that does not
// fit is left out: less is skipped, never more).
class BandCover {
  public:
    static constexpr int kSpans = 8;
    struct Span {
        int x0, x1;
    };
    struct Stripe {
        int y0, y1, n;
        Span s[kSpans];
    };
    void reset(int y0, int y1) {
        stripes_.clear();
        stripes_.push_back(Stripe{y0, y1, 0, {}});
    }
    const std::vector<Stripe>& stripes() const { return stripes_; }
    // The stripe that holds row y (or the count past the last row).
    std::size_t at(int y) const {
        std::size_t lo = 0, hi = stripes_.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (stripes_[mid].y1 <= y)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
    // Adds columns [x0, x1) to rows [y0, y1) of the band.
    void add(int y0, int y1, int x0, int x1) {
        split(y0);
        split(y1);
        for (std::size_t i = at(y0); i < stripes_.size() && stripes_[i].y0 < y1; ++i)
            join(stripes_[i], x0, x1);
    }

  private:
    // A stripe starts at row y.
    void split(int y) {
        const std::size_t i = at(y);
        if (i == stripes_.size() || stripes_[i].y0 == y) return;
        Stripe upper = stripes_[i];
        upper.y1 = y;
        stripes_[i].y0 = y;
        stripes_.insert(stripes_.begin() + static_cast<std::ptrdiff_t>(i), upper);
    }
    static void join(Stripe& st, int x0, int x1) {
        Span* s = st.s;
        int& n = st.n;
        // The spans it touches, [a, b), merge with it.
        int a = 0;
        while (a < n && s[a].x1 < x0) ++a;
        int b = a;
        while (b < n && s[b].x0 <= x1) ++b;
        if (a < b) {
            x0 = std::min(x0, s[a].x0);
            x1 = std::max(x1, s[b - 1].x1);
        } else if (n == kSpans) {
            return;
        }
        const int removed = b - a;  // replaced by one
        if (removed != 1) std::memmove(s + a + 1, s + b, static_cast<std::size_t>(n - b) * sizeof *s);
        s[a] = Span{x0, x1};
        n += 1 - removed;
    }

    std::vector<Stripe> stripes_;
};

// A call's rows [y0, y1) drawn in windows [w0, w0 + windows) of a list.
struct Piece {
    int y0, y1;
    std::uint32_t w0, windows;
};

}  // namespace

void SoftwareRenderer::execute(const std::vector<Op>& ops, const std::uint32_t* list, std::size_t count,
                               const ClipBox& band) {
    // From the last call back: what each call leaves showing (its box less
    // what the opaque calls after it paint, row by row) is noted, then its
    // own opaque part joins the rows' cover. Rows with the same columns
    // showing, one after the other, make one piece. Every row is drawn on
    // its own and every pixel of it as in the whole row, so what is drawn
    // does not depend on what is left out.
    thread_local BandCover cover;
    thread_local std::vector<Piece> pieces;
    thread_local std::vector<Window> windows;
    thread_local std::vector<std::pair<std::size_t, std::uint32_t>> calls;  // call, its first piece
    if (band.y1 <= band.y0) return;
    cover.reset(band.y0, band.y1);
    pieces.clear();
    windows.clear();
    calls.clear();
    Window row[BandCover::kSpans + 1];
    for (std::size_t at = count; at-- > 0;) {
        const std::size_t i = list[at];
        const Op& op = ops[i];
        if (op.clip.y1 <= band.y0 || op.clip.y0 >= band.y1) continue;
        const int x0 = op.clip.x0, x1 = op.clip.x1;
        const int y0 = std::max(op.clip.y0, band.y0), y1 = std::min(op.clip.y1, band.y1);
        calls.emplace_back(i, static_cast<std::uint32_t>(pieces.size()));
        int held = -1;  // windows of the piece being grown
        const std::vector<BandCover::Stripe>& stripes = cover.stripes();
        for (std::size_t t = cover.at(y0); t < stripes.size() && stripes[t].y0 < y1; ++t) {
            const BandCover::Stripe& st = stripes[t];
            const int ya = std::max(y0, st.y0), yb = std::min(y1, st.y1);
            int n = 0, reach = x0;
            for (int j = 0; j < st.n && st.s[j].x0 < x1; ++j) {
                if (st.s[j].x1 <= reach) continue;
                if (st.s[j].x0 > reach) row[n++] = Window{reach, st.s[j].x0};
                reach = st.s[j].x1;
            }
            if (reach < x1) row[n++] = Window{reach, x1};
            if (held == n && n > 0) {
                const Window* w = &windows[pieces.back().w0];
                bool same = true;
                for (int j = 0; same && j < n; ++j) same = w[j].x0 == row[j].x0 && w[j].x1 == row[j].x1;
                if (same) {
                    pieces.back().y1 = yb;
                    continue;
                }
            }
            held = n;
            if (n == 0) continue;
            pieces.push_back(
                Piece{ya, yb, static_cast<std::uint32_t>(windows.size()), static_cast<std::uint32_t>(n)});
            windows.insert(windows.end(), row, row + n);
        }
        const ClipBox& k = op.cover;
        if (k.x1 > k.x0 && k.y1 > band.y0 && k.y0 < band.y1)
            cover.add(std::max(k.y0, band.y0), std::min(k.y1, band.y1), k.x0, k.x1);
    }
    // In drawing order.
    for (std::size_t c = calls.size(); c-- > 0;) {
        const Op& op = ops[calls[c].first];
        const std::uint32_t end =
            c + 1 < calls.size() ? calls[c + 1].second : static_cast<std::uint32_t>(pieces.size());
        for (std::uint32_t p = calls[c].second; p < end; ++p) {
            const Piece& piece = pieces[p];
            execute(op, ClipBox{op.clip.x0, piece.y0, op.clip.x1, piece.y1}, &windows[piece.w0],
                    static_cast<int>(piece.windows));
        }
    }
}

void SoftwareRenderer::hideCovered(std::vector<Op>& ops, std::vector<Cover>& covers) const {
    // The large opaque calls from the last one back: a call wholly under one
    // drawn after it is painted over; the covers are kept (in drawing order)
    // for the bands to cut the calls partly under them.
    const long large = static_cast<long>(fb_.width) * fb_.height / kLargeCover;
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
        if (static_cast<long>(k.x1 - k.x0) * (k.y1 - k.y0) >= large) covers.push_back(Cover{i, k});
    }
    std::reverse(covers.begin(), covers.end());
}

void SoftwareRenderer::visit(Node* node, const AffineTransform& parentToWorld) {
    if (++depth_ == 1 && clearWaits_) {
        // The clear that waits opens the visit's calls.
        clearWaits_ = false;
        clear(clearColor_);
    }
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
    // A copy (on a stack kept for the renderer): drawing must not be
    // disturbed by the tree changing under it. The visits of the children
    // push and pop above it.
    const std::vector<Node*>& kids = node->getChildren();
    const std::size_t base = children_.size();
    children_.insert(children_.end(), kids.begin(), kids.end());
    struct Pop {
        std::vector<Node*>& stack;
        std::size_t base;
        ~Pop() { stack.resize(base); }
    } pop{children_, base};
    const std::size_t end = children_.size();
    std::size_t i = base;
    for (; i < end && children_[i]->getZOrder() < 0; ++i) visit(children_[i], m);
    node->draw(*this, m);
    for (; i < end; ++i) visit(children_[i], m);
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

// Calls span(run, count, u, v, du, dv, lo, hi) for every run of framebuffer
// pixels whose centres map (through the inverse of srcToPixel) into
// [u0, u1) x [v0, v1), once for each window it meets: pixels lo..hi-1 of the
// run are the ones to draw. (u, v) is the source point of the run's first
// pixel's centre and (du, dv) the step from one pixel to the next; both
// depend only on the row and the call, never on the windows.
template <class Span>
void SoftwareRenderer::raster(const Op& op, const ClipBox& c, const Window* win, int windows, Span&& span) {
    // c lies within the call's box.
    if (c.x1 <= c.x0 || c.y1 <= c.y0) return;
    const float u0 = op.u0, v0 = op.v0, u1 = op.u1, v1 = op.v1;
    const int x0 = c.x0, x1 = c.x1, y0 = c.y0, y1 = c.y1;
    const AffineTransform& inv = op.inv;
    const float du = inv.a, dv = inv.b;
    const int n = x1 - x0;
    auto limit = [](float s0, float d, float lo, float hi, float& kmin, float& kmax) {
        if (std::fabs(d) < 1e-9f) return s0 >= lo && s0 < hi;
        float ka = (lo - s0) / d, kb = (hi - s0) / d;
        if (ka > kb) std::swap(ka, kb);
        kmin = std::max(kmin, ka);
        kmax = std::min(kmax, kb);
        return true;
    };
    const float px = static_cast<float>(x0) + 0.5f;
    // Unturned: u along a row is the same on every row, and so are its
    // limits (worked out once, the same way).
    const bool unturned = inv.c == 0;
    float ukmin = 0, ukmax = static_cast<float>(n);
    if (unturned && !limit(inv.a * px + inv.c * 0.5f + inv.tx, du, u0, u1, ukmin, ukmax)) return;
    for (int y = y0; y < y1; ++y) {
        float py = static_cast<float>(y) + 0.5f;
        float us = inv.a * px + inv.c * py + inv.tx;
        float vs = inv.b * px + inv.d * py + inv.ty;
        float kmin = ukmin, kmax = ukmax;
        if (!unturned && !limit(us, du, u0, u1, kmin, kmax)) continue;
        if (!limit(vs, dv, v0, v1, kmin, kmax)) continue;
        const float fn = static_cast<float>(n);
        int ks = static_cast<int>(std::ceil(std::clamp(kmin, 0.0f, fn)));
        int ke = static_cast<int>(std::ceil(std::clamp(kmax, 0.0f, fn)));
        if (ke <= ks) continue;
        float fk = static_cast<float>(ks);
        const int xs = x0 + ks, xe = x0 + ke;
        std::uint8_t* d = fb_.pixel(xs, y);
        const float u = us + du * fk, v = vs + dv * fk;
        for (int w = 0; w < windows && win[w].x0 < xe; ++w) {
            const int a = std::max(xs, win[w].x0), b = std::min(xe, win[w].x1);
            if (a < b) span(d, ke - ks, u, v, du, dv, a - xs, b - xs);
        }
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

// A writer that takes runs of texels side by side (see CopyTexels).
template <class P, class = void>
struct HasRuns : std::false_type {};
template <class P>
struct HasRuns<P, std::void_t<decltype(std::declval<const P&>().forward(nullptr, nullptr, 0))>>
    : std::true_type {};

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
    // The run's pixels lo..hi-1 in 32-bit steps when every position along
    // the whole run fits (the usual case), else in 64-bit ones: a pixel
    // samples the same texel whatever part of its run is drawn.
    template <class Pixel>
    void walk(std::uint8_t* d, int n, float u, float v, float du, float dv, int lo, int hi,
              Pixel&& pixel) const {
        const std::int64_t fu = Fixed16(u), fv = Fixed16(v), fdu = Fixed16(du), fdv = Fixed16(dv);
        constexpr std::int64_t kFits = std::int64_t{1} << 30;
        auto fits = [&](std::int64_t a) { return a > -kFits && a < kFits; };
        const std::int64_t span = n > 0 ? n - 1 : 0;
        const std::int64_t su = fu + fdu * lo, sv = fv + fdv * lo;
        d += 4 * static_cast<std::ptrdiff_t>(lo);
        if (fits(fu) && fits(fv) && fits(fdu) && fits(fdv) && fits(fu + fdu * span) && fits(fv + fdv * span))
            walkIn<std::int32_t>(d, hi - lo, static_cast<std::int32_t>(su), static_cast<std::int32_t>(sv),
                                 static_cast<std::int32_t>(fdu), static_cast<std::int32_t>(fdv), pixel);
        else
            walkIn<std::int64_t>(d, hi - lo, su, sv, fdu, fdv, pixel);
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
            // The whole run stays inside: no clamping needed. One texel a
            // pixel, forwards or backwards: the texels lie side by side.
            if constexpr (HasRuns<Pixel>::value) {
                if (fdu == 65536) {
                    pixel.forward(d, row + first * bpp, n);
                    return;
                }
                if (fdu == -65536) {
                    pixel.backward(d, row + first * bpp, n);
                    return;
                }
            }
            for (int i = 0; i < n; ++i, d += 4, fu += fdu) pixel(d, row + (fu >> 16) * bpp);
        } else {
            for (int i = 0; i < n; ++i, d += 4, fu += fdu) pixel(d, row + Texel(fu, ix0, ix1) * bpp);
        }
    }
};

// Texel by texel writers that also take runs of texels side by side
// (forward(d, s, n): s, s + 1, ...; backward: s, s - 1, ...).

// Opaque RGBA copied as it is (no blending needed).
struct CopyTexels {
    void operator()(std::uint8_t* d, const std::uint8_t* s) const { std::memcpy(d, s, 4); }
    void forward(std::uint8_t* d, const std::uint8_t* s, int n) const {
        std::memcpy(d, s, static_cast<std::size_t>(n) * 4);
    }
    void backward(std::uint8_t* d, const std::uint8_t* s, int n) const {
        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= n; i += 4, d += 16, s -= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s - 12));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi32(x, _MM_SHUFFLE(0, 1, 2, 3)));
        }
#endif
        for (; i < n; ++i, d += 4, s -= 4) std::memcpy(d, s, 4);
    }
};

// An opaque texel tinted at full opacity: what source-over of it leaves,
// whatever lay beneath.
struct TintTexels {
    int r, g, b;
    void operator()(std::uint8_t* d, const std::uint8_t* s) const {
        d[0] = static_cast<std::uint8_t>(Div255(s[0] * r));
        d[1] = static_cast<std::uint8_t>(Div255(s[1] * g));
        d[2] = static_cast<std::uint8_t>(Div255(s[2] * b));
        d[3] = 255;
    }
#if defined(__SSE2__)
    // Four texels: each channel times its tint, divided by 255 rounded as
    // Div255 does (every step fits 16 bits); alpha stays 255.
    __m128i four(__m128i x) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i t =
            _mm_set_epi16(255, static_cast<short>(b), static_cast<short>(g), static_cast<short>(r), 255,
                          static_cast<short>(b), static_cast<short>(g), static_cast<short>(r));
        const __m128i k128 = _mm_set1_epi16(128);
        auto half = [&](__m128i h) {
            __m128i p = _mm_add_epi16(_mm_mullo_epi16(h, t), k128);
            return _mm_srli_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), 8);
        };
        __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(x, zero)), half(_mm_unpackhi_epi8(x, zero)));
        return _mm_or_si128(out, _mm_set1_epi32(static_cast<int>(0xff000000u)));
    }
#endif
    void forward(std::uint8_t* d, const std::uint8_t* s, int n) const {
        int i = 0;
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (; i + 4 <= n; i += 4, d += 16, s += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                             four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
#endif
        for (; i < n; ++i, d += 4, s += 4) (*this)(d, s);
    }
    void backward(std::uint8_t* d, const std::uint8_t* s, int n) const {
        int i = 0;
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (; i + 4 <= n; i += 4, d += 16, s -= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s - 12));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                             four(_mm_shuffle_epi32(x, _MM_SHUFFLE(0, 1, 2, 3))));
        }
#endif
        for (; i < n; ++i, d += 4, s -= 4) (*this)(d, s);
    }
};

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define EF_RENDER_SSE2 1
// x / 255 rounded in each 16-bit lane, as Div255 (x <= 65025).
inline __m128i Div255x8(__m128i x) {
    const __m128i p = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), 8);
}
// Four pixels whose alpha is 255.
inline bool AllOpaque(__m128i d) {
    const __m128i a = _mm_set1_epi32(static_cast<int>(0xff000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, a), a)) == 0xffff;
}
#endif

// Source-over of RGBA texels at the opacity ta: over opaque pixels four at a
// time, with BlendTexel's weights.
struct BlendTexels {
    int ta;
    void operator()(std::uint8_t* p, const std::uint8_t* s) const {
        const int a = ta == 255 ? s[3] : Div255(s[3] * ta);
        if (a == 255)
            std::memcpy(p, s, 4);
        else if (a)
            BlendTexel(p, s, a);
    }
    void forward(std::uint8_t* d, const std::uint8_t* s, int n) const {
        int i = 0;
#if defined(EF_RENDER_SSE2)
        const __m128i zero = _mm_setzero_si128(), t = _mm_set1_epi16(static_cast<short>(ta));
        const __m128i k256 = _mm_set1_epi16(256);
        auto half = [&](__m128i sx, __m128i dx) {
            // Each pixel's alpha in its four lanes, at the opacity.
            __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sx, _MM_SHUFFLE(3, 3, 3, 3)),
                                            _MM_SHUFFLE(3, 3, 3, 3));
            if (ta != 255) a = Div255x8(_mm_mullo_epi16(a, t));
            const __m128i ua = _mm_add_epi16(a, _mm_srli_epi16(a, 7)), ia = _mm_sub_epi16(k256, ua);
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sx, ua), _mm_mullo_epi16(dx, ia)), 8);
        };
        for (; i + 4 <= n; i += 4, d += 16, s += 16) {
            const __m128i sx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i dx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            if (!AllOpaque(dx)) {
                for (int k = 0; k < 4; ++k) (*this)(d + 4 * k, s + 4 * k);
                continue;
            }
            __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(sx, zero), _mm_unpacklo_epi8(dx, zero)),
                                           half(_mm_unpackhi_epi8(sx, zero), _mm_unpackhi_epi8(dx, zero)));
            out = _mm_or_si128(out, _mm_set1_epi32(static_cast<int>(0xff000000u)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
        }
#endif
        for (; i < n; ++i, d += 4, s += 4) (*this)(d, s);
    }
    void backward(std::uint8_t* d, const std::uint8_t* s, int n) const {
        for (int i = 0; i < n; ++i, d += 4, s -= 4) (*this)(d, s);
    }
};

// A coverage mask (one byte a texel) in one colour: over opaque pixels four
// at a time, with BlendOver's arithmetic.
struct MaskTexels {
    int r, g, b, ca;
    void operator()(std::uint8_t* p, const std::uint8_t* s) const {
        if (*s) BlendOver(p, r, g, b, ca == 255 ? *s : Div255(*s * ca));
    }
    void forward(std::uint8_t* d, const std::uint8_t* s, int n) const {
        int i = 0;
#if defined(EF_RENDER_SSE2)
        const __m128i zero = _mm_setzero_si128(), t = _mm_set1_epi16(static_cast<short>(ca));
        const __m128i k255 = _mm_set1_epi16(255);
        // The colour, and alpha 255 (what an opaque pixel keeps).
        const __m128i c =
            _mm_set_epi16(255, static_cast<short>(b), static_cast<short>(g), static_cast<short>(r), 255,
                          static_cast<short>(b), static_cast<short>(g), static_cast<short>(r));
        auto half = [&](__m128i a, __m128i dx) {
            if (ca != 255) a = Div255x8(_mm_mullo_epi16(a, t));
            return Div255x8(
                _mm_add_epi16(_mm_mullo_epi16(c, a), _mm_mullo_epi16(dx, _mm_sub_epi16(k255, a))));
        };
        for (; i + 4 <= n; i += 4, d += 16, s += 4) {
            std::uint32_t m;
            std::memcpy(&m, s, 4);
            if (m == 0) continue;
            const __m128i dx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            if (!AllOpaque(dx)) {
                for (int k = 0; k < 4; ++k) (*this)(d + 4 * k, s + k);
                continue;
            }
            // Each texel's coverage in its pixel's four lanes.
            __m128i a = _mm_cvtsi32_si128(static_cast<int>(m));
            a = _mm_unpacklo_epi8(a, a);
            a = _mm_unpacklo_epi16(a, a);
            const __m128i out =
                _mm_packus_epi16(half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(dx, zero)),
                                 half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(dx, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
        }
#endif
        for (; i < n; ++i, d += 4, ++s) (*this)(d, s);
    }
    void backward(std::uint8_t* d, const std::uint8_t* s, int n) const {
        for (int i = 0; i < n; ++i, d += 4, --s) (*this)(d, s);
    }
};

}  // namespace

void SoftwareRenderer::fillRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4B& c) {
    if (c.a == 0) return;
    submit(Op{Op::Kind::Fill, nodeToWorld, rect, PixelView{}, Rect(), c, false, false, BlendMode::Normal,
              currentClip()});
}

void SoftwareRenderer::execFill(const Op& op, const ClipBox& clip, const Window* win, int windows) {
    int r = op.color.r, g = op.color.g, b = op.color.b, a = op.color.a;
    if (a == 255) {
        const std::uint32_t w = PixelWord(op.color);
        raster(op, clip, win, windows, [=](std::uint8_t* d, int, float, float, float, float, int lo, int hi) {
            FillWords(d + 4 * lo, hi - lo, w);
        });
        return;
    }
    raster(op, clip, win, windows, [=](std::uint8_t* d, int, float, float, float, float, int lo, int hi) {
        for (int i = lo; i < hi; ++i) BlendOver(d + 4 * i, r, g, b, a);
    });
}

void SoftwareRenderer::execClear(const Op& op, const ClipBox& clip, const Window* win, int windows) {
    const std::uint32_t w = PixelWord(op.color);
    for (int y = clip.y0; y < clip.y1; ++y)
        for (int k = 0; k < windows; ++k) {
            const int a = std::max(clip.x0, win[k].x0), b = std::min(clip.x1, win[k].x1);
            if (a < b) FillWords(fb_.pixel(a, y), b - a, w);
        }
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

void SoftwareRenderer::execImage(const Op& op, const ClipBox& clip, const Window* win, int windows) {
    const PixelView& src = op.view;
    const Rect& srcPx = op.src;
    const Color4B& tint = op.color;
    float sx0 = std::max(0.0f, srcPx.getMinX()), sy0 = std::max(0.0f, srcPx.getMinY());
    float sx1 = std::min(static_cast<float>(src.width), srcPx.getMaxX());
    float sy1 = std::min(static_cast<float>(src.height), srcPx.getMaxY());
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
    // An unturned image at one texel a pixel (forwards or backwards) whose
    // runs stay inside the source: the rows of texels side by side, with what
    // is the same on every row (the columns, the first texel) worked out once.
    // The pixels and texels are the ones the raster and the walk give.
    auto blit = [&](auto& pixel) {
        const ClipBox& c = clip;
        const AffineTransform& inv = op.inv;
        if (inv.b != 0 || inv.c != 0 || smp.runs) return false;
        const float du = inv.a;
        const std::int64_t fdu = Fixed16(du);
        if (fdu != 65536 && fdu != -65536) return false;
        if (c.x1 <= c.x0 || c.y1 <= c.y0) return true;
        const int x0 = c.x0, n = c.x1 - c.x0;
        const float px = static_cast<float>(x0) + 0.5f;
        // As the raster has it.
        float kmin = 0, kmax = static_cast<float>(n);
        const float us = inv.a * px + inv.c * 0.5f + inv.tx;
        if (!(std::fabs(du) < 1e-9f)) {
            float ka = (op.u0 - us) / du, kb = (op.u1 - us) / du;
            if (ka > kb) std::swap(ka, kb);
            kmin = std::max(kmin, ka);
            kmax = std::min(kmax, kb);
        }
        const float fn = static_cast<float>(n);
        const int ks = static_cast<int>(std::ceil(std::clamp(kmin, 0.0f, fn)));
        const int ke = static_cast<int>(std::ceil(std::clamp(kmax, 0.0f, fn)));
        if (ke <= ks) return true;
        const float u = us + du * static_cast<float>(ks);
        // As the walk has it: every texel of the run inside the source and the
        // box, so none is clamped or left out.
        const std::int64_t fu = Fixed16(u), first = fu >> 16, last = (fu + fdu * (ke - ks - 1)) >> 16;
        const std::int64_t lo = std::max(smp.ix0, smp.bx0), hi = std::min(smp.ix1, smp.bx1 - 1);
        if (first < lo || first > hi || last < lo || last > hi) return false;
        const int xs = x0 + ks, xe = x0 + ke;
        const std::size_t rowBytes = static_cast<std::size_t>(smp.stride) * 4;
        // The texel row of pixel row y (-1: none).
        auto texelRow = [&](int y) {
            const float py = static_cast<float>(y) + 0.5f;
            const float vs = inv.b * px + inv.d * py + inv.ty;
            if (!(vs >= op.v0 && vs < op.v1)) return -1;
            const float v = vs + inv.b * static_cast<float>(ks);
            const int iv = Texel(Fixed16(v), smp.iy0, smp.iy1);
            return iv < smp.by0 || iv >= smp.by1 ? -1 : iv;
        };
        int next = texelRow(c.y0);
        for (int y = c.y0; y < c.y1; ++y) {
            const int iv = next;
            next = y + 1 < c.y1 ? texelRow(y + 1) : -1;
#if defined(__SSE2__)
            // The next row's texels and pixels on their way while this one
            // is drawn: the rows are short and each starts cold.
            if (next >= 0) {
                const std::uint8_t* sn = smp.pix + static_cast<std::size_t>(next) * rowBytes;
                const std::uint8_t* dn = fb_.pixel(xs, y + 1);
                for (int w = 0; w < windows && win[w].x0 < xe; ++w) {
                    const int a = std::max(xs, win[w].x0) - xs, b = std::min(xe, win[w].x1) - xs;
                    if (a >= b) continue;
                    const std::uint8_t* sa = sn + (fdu > 0 ? first + a : first - (b - 1)) * 4;
                    for (int k = 0; k < (b - a) * 4; k += 64) {
                        _mm_prefetch(reinterpret_cast<const char*>(sa + k), _MM_HINT_T0);
                        _mm_prefetch(reinterpret_cast<const char*>(dn + 4 * a + k), _MM_HINT_T0);
                    }
                }
            }
#endif
            if (iv < 0) continue;
            const std::uint8_t* row = smp.pix + static_cast<std::size_t>(iv) * rowBytes;
            std::uint8_t* d = fb_.pixel(xs, y);
            for (int w = 0; w < windows && win[w].x0 < xe; ++w) {
                const int a = std::max(xs, win[w].x0) - xs, b = std::min(xe, win[w].x1) - xs;
                if (a >= b) continue;
                if (fdu > 0)
                    pixel.forward(d + 4 * a, row + (first + a) * 4, b - a);
                else
                    pixel.backward(d + 4 * a, row + (first - a) * 4, b - a);
            }
        }
        return true;
    };
    // Each way of painting walks the texels of its runs with one writer.
    auto paint = [&](auto&& pixel) {
        if constexpr (HasRuns<std::decay_t<decltype(pixel)>>::value)
            if (blit(pixel)) return;
        raster(op, clip, win, windows,
               [&](std::uint8_t* d, int n, float u, float v, float du, float dv, int lo, int hi) {
                   smp.walk(d, n, u, v, du, dv, lo, hi, pixel);
               });
    };
    if (op.blend == BlendMode::Additive) {
        paint([=](std::uint8_t* p, const std::uint8_t* s) {
            BlendAdd(p, Div255(s[0] * tr), Div255(s[1] * tg), Div255(s[2] * tb), Div255(s[3] * ta));
        });
    } else if (src.opaque && ta == 255) {
        // Paints over what lies beneath.
        if (tr == 255 && tg == 255 && tb == 255)
            paint(CopyTexels{});
        else
            paint(TintTexels{tr, tg, tb});
    } else if (tr == 255 && tg == 255 && tb == 255) {
        // Opacity only (an opaque texel's alpha at the opacity is the opacity).
        paint(BlendTexels{ta});
    } else {
        paint([=](std::uint8_t* p, const std::uint8_t* s) {
            if (s[3])
                BlendOver(p, Div255(s[0] * tr), Div255(s[1] * tg), Div255(s[2] * tb), Div255(s[3] * ta));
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

void SoftwareRenderer::execMask(const Op& op, const ClipBox& clip, const Window* win, int windows) {
    const PixelView& mask = op.view;
    Sampler smp{mask.data, mask.width, 1, 0, 0, mask.width - 1, mask.height - 1};
    const int r = op.color.r, g = op.color.g, b = op.color.b, ca = op.color.a;
    raster(op, clip, win, windows,
           [&](std::uint8_t* d, int n, float u, float v, float du, float dv, int lo, int hi) {
               smp.walk(d, n, u, v, du, dv, lo, hi, MaskTexels{r, g, b, ca});
           });
}

}  // namespace engine
