/*
 * Draws a recorded frame as quads through SDL's renderer, keeping the recorded order so that later
 * calls land on top of earlier ones. For each shown call, draw() updates the clip if it changed,
 * fetches a texture from the cache unless the call is a plain fill, and sends four transformed
 * vertices. The cache key mixes the pixel buffer's address, size, content value and kind. Each
 * lookup stamps its entry with the frame count, which draw() advances first and dropUnused() later
 * compares against.
 */
#include "platform/desktop/GpuPainter.h"

#ifdef EF_HAVE_SDL2

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Frames a texture may go unused before it is dropped.
constexpr unsigned long kKeepFrames = 600;

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

}  // namespace

// The renderer is borrowed, not owned, and must still exist here: SDL_DestroyRenderer frees its
// textures itself, so destroying them afterwards would touch freed memory.
GpuPainter::~GpuPainter() {
    for (auto& e : cache_)
        if (e.second.texture) SDL_DestroyTexture(e.second.texture);
}

SDL_Texture* GpuPainter::texture(const DrawCall& call) {
    // The same pixels: the same buffer, size and drawing node's content (a
    // label's text, a sprite's image, a render texture's pixels).
    std::uint64_t key = reinterpret_cast<std::uintptr_t>(call.view.data);
    key = Mix(key, static_cast<std::uint64_t>(call.view.width) << 32 |
                       static_cast<std::uint32_t>(call.view.height));
    key = Mix(key, call.content);
    key = Mix(key, call.kind == DrawCall::Kind::Mask ? 1 : 2);
    // A new key gets an entry with a null texture. If creation fails below, the entry stays null,
    // so the next call with this key tries again.
    Entry& e = cache_[key];
    e.used = frame_;
    if (e.texture) return e.texture;
    const int w = call.view.width, h = call.view.height;
    // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which is the layout
    // staging_ is filled in.
    e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!e.texture) return nullptr;
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeNearest);
    if (call.kind == DrawCall::Kind::Mask) {
        // Coverage as white of that alpha; the vertex colour gives the colour.
        staging_.resize(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h; i < n; ++i) {
            staging_[i * 4] = staging_[i * 4 + 1] = staging_[i * 4 + 2] = 255;
            staging_[i * 4 + 3] = call.view.data[i];
        }
        SDL_UpdateTexture(e.texture, nullptr, staging_.data(), w * 4);
    } else {
        SDL_UpdateTexture(e.texture, nullptr, call.view.data, w * 4);
    }
    ++uploads_;
    return e.texture;
}

void GpuPainter::dropUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.used > kKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuPainter::draw(const FrameRecorder& frame, int x, int y) {
    ++frame_;
    const float s = frame.scale();
    const float height = static_cast<float>(frame.height());
    // No real box is expected to equal this start value, so the first shown call sets the clip;
    // after that, SDL is told only of changes.
    PixelBox clip{-1, -1, -1, -1};
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    for (const DrawCall& c : frame.calls()) {
        if (!c.shown) continue;
        if (!(c.clip == clip)) {
            clip = c.clip;
            SDL_Rect r{x + clip.x0, y + clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
            SDL_RenderSetClipRect(renderer_, &r);
        }
        SDL_Texture* tex = nullptr;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        if (c.kind != DrawCall::Kind::Fill) {
            tex = texture(c);
            // Without a texture only this call is lost; the rest of the frame is still drawn.
            if (!tex) continue;
            const float tw = static_cast<float>(c.view.width), th = static_cast<float>(c.view.height);
            // Texture coordinates run from 0 to 1 over the whole image, and the source rectangle
            // is cut to the image first. A flip just swaps the two ends.
            u0 = std::max(0.0f, c.src.getMinX()) / tw;
            u1 = std::min(tw, c.src.getMaxX()) / tw;
            v0 = std::max(0.0f, c.src.getMinY()) / th;
            v1 = std::min(th, c.src.getMaxY()) / th;
            if (c.flipX) std::swap(u0, u1);
            if (c.flipY) std::swap(v0, v1);
            // The blend mode is stored in the texture, and a cached texture may serve calls with
            // different modes, so it is set at each use.
            SDL_SetTextureBlendMode(tex,
                                    c.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
        // The source rectangle kept inside the image maps to the same part
        // of the destination as the renderer draws it.
        Rect dst = c.dst;
        // What was cut off the source is cut off the destination in proportion. With a source from
        // -2 to 8 drawn 20 wide, kx is 2 and left is 4, so the quad starts 4 further right and is
        // 16 wide. A flip moves the cut to the opposite side.
        if (c.kind == DrawCall::Kind::Image) {
            const float kx = c.dst.size.width / c.src.size.width, ky = c.dst.size.height / c.src.size.height;
            const float sx0 = std::max(0.0f, c.src.getMinX()) - c.src.getMinX();
            const float sx1 = c.src.getMaxX() - std::min(static_cast<float>(c.view.width), c.src.getMaxX());
            const float sy0 = std::max(0.0f, c.src.getMinY()) - c.src.getMinY();
            const float sy1 = c.src.getMaxY() - std::min(static_cast<float>(c.view.height), c.src.getMaxY());
            const float left = (c.flipX ? sx1 : sx0) * kx, right = (c.flipX ? sx0 : sx1) * kx;
            const float top = (c.flipY ? sy1 : sy0) * ky, bottom = (c.flipY ? sy0 : sy1) * ky;
            dst = Rect(dst.origin.x + left, dst.origin.y + bottom, dst.size.width - left - right,
                       dst.size.height - top - bottom);
        }
        const float xs[4] = {dst.getMinX(), dst.getMaxX(), dst.getMaxX(), dst.getMinX()};
        const float ys[4] = {dst.getMinY(), dst.getMinY(), dst.getMaxY(), dst.getMaxY()};
        const float us[4] = {u0, u1, u1, u0};
        // The corners start at the bottom left because points grow upwards, while v grows
        // downwards in the image; hence v1 goes with the lower edge.
        const float vs[4] = {v1, v1, v0, v0};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            const Vec2 w = c.m.apply(Vec2(xs[i], ys[i]));
            v[i].position.x = x + w.x * s;
            // Turns the upward axis into SDL's downward one: with height 720 and s 2, a point at
            // 10 lands 700 pixels below y.
            v[i].position.y = y + height - w.y * s;
            v[i].color = SDL_Color{c.color.r, c.color.g, c.color.b, c.color.a};
            v[i].tex_coord.x = us[i];
            v[i].tex_coord.y = vs[i];
        }
        SDL_RenderGeometry(renderer_, tex, v, 4, kQuad, 6);
    }
    // The clip is renderer state and would otherwise cut whatever the caller draws next.
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Sweeping every 60 frames means an unused texture goes 601 to 660 frames after its last use.
    if (frame_ % 60 == 0) dropUnused();
}

}  // namespace engine

#endif
