#pragma once
// What a node's draw() may ask of the renderer. The software renderer in
// platform/visuals implements it (and extends it for images and text).

#include "platform/scene/Geometry.h"

namespace engine {

class RenderContext {
  public:
    virtual ~RenderContext() = default;
    // Fills rect (in node space) mapped by nodeToWorld (world = design points)
    // with colour c (alpha already includes the node's opacity).
    virtual void fillRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4B& c) = 0;
};

}  // namespace engine
