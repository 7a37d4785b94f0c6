#pragma once
// The window's software path: the engine's renderer at the window's pixel
// size, redrawing only the rectangles where the frame changed.
//
// Two recorded frames (FrameRecorder) differ only inside the boxes of the
// shown calls one has and the other has not, as long as the calls both have
// are drawn in the same order; otherwise (a reordering) the whole frame is
// redrawn. A rectangle is redrawn by clearing it and drawing the whole tree
// clipped to it, so every pixel ends as a whole redraw would leave it.

#include <cstdint>
#include <vector>

#include "platform/visuals/FrameSignature.h"
#include "platform/visuals/Renderer.h"

namespace engine {

class Node;

// Where frame `after` may differ from frame `before` (framebuffer pixels,
// at most a few rectangles); *whole is set (and one rectangle, the whole
// frame, given) when everything must be redrawn.
std::vector<PixelBox> FrameDamage(const std::vector<DrawCall>& before, const std::vector<DrawCall>& after,
                                  int width, int height, bool* whole);

class RectRedraw {
  public:
    RectRedraw(int widthPx, int heightPx, float pixelsPerPoint);
    // Brings the picture to the recorded frame of scene (recorded at this
    // size and scale): the first time and after invalidate() whole, else
    // only where it changed. Returns the rectangles drawn (none when nothing
    // changed).
    const std::vector<PixelBox>& draw(Node* scene, const FrameRecorder& frame);
    void invalidate() { whole_ = true; }
    const Image& image() const { return renderer_.image(); }
    int width() const { return renderer_.width(); }
    int height() const { return renderer_.height(); }
    float scale() const { return renderer_.scale(); }
    // Whether the last draw was a whole one.
    bool lastWasWhole() const { return lastWhole_; }

  private:
    void redraw(Node* scene, const PixelBox& box);

    SoftwareRenderer renderer_;
    std::vector<DrawCall> last_;
    std::vector<PixelBox> drawn_;
    bool whole_ = true;
    bool lastWhole_ = false;
};

}  // namespace engine
