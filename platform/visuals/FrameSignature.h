#pragma once
// A number for the picture a node tree would draw: a visit in the
// renderer's order that hashes every draw call (kind, transform, rectangles,
// colour, pixel source) with each drawn node's content (image name or
// text) and the clipping, instead of drawing. Translations count in whole
// framebuffer pixels (pixelsPerPoint): the renderer samples pixel centres,
// so a move within a pixel does not change a picture drawn at one texel a
// pixel. Equal signatures mean an equal picture as long as no image changes
// its pixels in place; the window uses it to skip frames where nothing on
// screen changed.

#include <cstdint>

namespace engine {

class Node;

std::uint64_t FrameSignature(Node* root, float pixelsPerPoint);

}  // namespace engine
