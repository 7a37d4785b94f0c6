#pragma once
// The window's GPU path: a recorded frame's draw calls, in their order,
// through SDL's renderer. Images stay on the GPU as textures (made once,
// again only when their pixels change), quads are drawn with
// SDL_RenderGeometry (tint as the vertex colour, any turn or scale), with the
// engine's blend modes and clip boxes, at the output's own pixel size.
// Built without SDL2 it is not there.

#ifdef EF_HAVE_SDL2

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/desktop/SdlApi.h"
#include "platform/visuals/FrameSignature.h"

namespace engine {

class GpuPainter {
  public:
    explicit GpuPainter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~GpuPainter();
    GpuPainter(const GpuPainter&) = delete;
    GpuPainter& operator=(const GpuPainter&) = delete;

    // Draws the frame (recorded at the picture's size and scale) with its
    // top left at (x, y) of the output; the caller clears and presents.
    void draw(const FrameRecorder& frame, int x, int y);
    // Textures held, and made or filled again since the start.
    std::size_t textures() const { return cache_.size(); }
    unsigned long uploads() const { return uploads_; }

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        unsigned long used = 0;
    };
    SDL_Texture* texture(const DrawCall& call);
    void dropUnused();

    SDL_Renderer* renderer_;
    std::unordered_map<std::uint64_t, Entry> cache_;
    std::vector<std::uint8_t> staging_;
    unsigned long frame_ = 0;
    unsigned long uploads_ = 0;
};

}  // namespace engine

#endif
