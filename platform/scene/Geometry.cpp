/*
 * Provides the vector length, rectangle tests and 2D affine transforms for placing and hit testing
 * boxes.
 */
#include "platform/scene/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Vec2::length() const {
    return std::sqrt(x * x + y * y);
}

bool Rect::containsPoint(const Vec2& p) const {
    // All four edges count as inside, unlike in intersectsRect, so a point on a border shared by
    // two boxes is in both.
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& o) const {
    // Touching edges do not count as a hit: the overlap must be positive on
    // both axes (so an empty box never intersects anything).
    float w = std::min(getMaxX(), o.getMaxX()) - std::max(getMinX(), o.getMinX());
    float h = std::min(getMaxY(), o.getMaxY()) - std::max(getMinY(), o.getMinY());
    return w > 0 && h > 0;
}

// The result applies m first and then this transform. If this one scales by 2 and m moves by 5 in
// x, the combined tx is 10.
AffineTransform AffineTransform::concat(const AffineTransform& m) const {
    AffineTransform r;
    r.a = a * m.a + c * m.b;
    r.b = b * m.a + d * m.b;
    r.c = a * m.c + c * m.d;
    r.d = b * m.c + d * m.d;
    r.tx = a * m.tx + c * m.ty + tx;
    r.ty = b * m.tx + d * m.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A transform that flattens an axis, such as a scale of 0, cannot be undone; callers get the
    // identity.
    if (det == 0) return Identity();
    float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Undoes the move in the inverted axes: scale 2 with tx 10 gives -5.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rect AffineTransform::applyToRect(const Rect& rc) const {
    // All four corners are needed, because under rotation or skew any of them can become an
    // extreme. The result is the upright box around them, which can be larger than the turned
    // shape.
    Vec2 p[4] = {apply({rc.getMinX(), rc.getMinY()}), apply({rc.getMaxX(), rc.getMinY()}),
                 apply({rc.getMinX(), rc.getMaxY()}), apply({rc.getMaxX(), rc.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
