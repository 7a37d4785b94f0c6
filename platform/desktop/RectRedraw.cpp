#include "platform/desktop/RectRedraw.h"

#include <algorithm>
#include <unordered_map>

#include "platform/scene/Node.h"

namespace engine {

namespace {

// Boxes that overlap or touch joined, until none does; then, while there are
// too many, the two that waste the least when joined.
std::vector<PixelBox> Merge(std::vector<PixelBox> boxes) {
    constexpr std::size_t kMaxBoxes = 6;
    bool joined = true;
    while (joined) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j) {
                const PixelBox grown{boxes[i].x0 - 1, boxes[i].y0 - 1, boxes[i].x1 + 1, boxes[i].y1 + 1};
                if (grown.intersects(boxes[j])) {
                    boxes[i] = boxes[i].unite(boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
    }
    while (boxes.size() > kMaxBoxes) {
        std::size_t bi = 0, bj = 1;
        long best = -1;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const long waste = boxes[i].unite(boxes[j]).area() - boxes[i].area() - boxes[j].area();
                if (best < 0 || waste < best) best = waste, bi = i, bj = j;
            }
        boxes[bi] = boxes[bi].unite(boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    return boxes;
}

}  // namespace

std::vector<PixelBox> FrameDamage(const std::vector<DrawCall>& before, const std::vector<DrawCall>& after,
                                  int width, int height, bool* whole) {
    const PixelBox frame{0, 0, width, height};
    *whole = false;
    // How many of each call both frames have.
    std::unordered_map<std::uint64_t, int> inBefore, common;
    for (const DrawCall& c : before)
        if (c.shown) ++inBefore[c.hash];
    for (const DrawCall& c : after) {
        if (!c.shown) continue;
        auto it = inBefore.find(c.hash);
        if (it != inBefore.end() && it->second > 0) {
            --it->second;
            ++common[c.hash];
        }
    }
    // The first of each that both have are the same calls; they must come
    // in the same order, and the rest changed.
    std::vector<std::uint64_t> orderBefore, orderAfter;
    std::vector<PixelBox> changed;
    auto split = [&](const std::vector<DrawCall>& calls, std::vector<std::uint64_t>& order) {
        std::unordered_map<std::uint64_t, int> left = common;
        for (const DrawCall& c : calls) {
            if (!c.shown) continue;
            auto it = left.find(c.hash);
            if (it != left.end() && it->second > 0) {
                --it->second;
                order.push_back(c.hash);
            } else {
                changed.push_back(c.box.intersect(frame));
            }
        }
    };
    split(before, orderBefore);
    split(after, orderAfter);
    std::vector<PixelBox> boxes;
    if (orderBefore != orderAfter) {
        *whole = true;
    } else {
        for (const PixelBox& b : changed)
            if (!b.empty()) boxes.push_back(b);
        boxes = Merge(std::move(boxes));
        long area = 0;
        for (const PixelBox& b : boxes) area += b.area();
        // Much of the frame: one whole redraw costs less than many parts.
        if (area * 10 > frame.area() * 6) *whole = true;
    }
    if (*whole) boxes.assign(1, frame);
    return boxes;
}

RectRedraw::RectRedraw(int widthPx, int heightPx, float pixelsPerPoint)
    : renderer_(widthPx, heightPx, pixelsPerPoint) {
    // On this thread alone: the band threads finish a frame sooner, but
    // waking them costs more CPU in all than the parts of a frame take.
    renderer_.setThreadCount(1);
}

void RectRedraw::redraw(Node* scene, const PixelBox& box) {
    // The box as world points: the renderer's clip rounds it back to these
    // pixels.
    const float s = renderer_.scale();
    const Rect world(box.x0 / s, (renderer_.height() - box.y1) / s, (box.x1 - box.x0) / s,
                     (box.y1 - box.y0) / s);
    renderer_.pushClip(AffineTransform::Identity(), world);
    renderer_.fillRect(AffineTransform::Identity(), world, Color4B(0, 0, 0, 255));
    if (scene) renderer_.render(scene);
    renderer_.popClip();
}

const std::vector<PixelBox>& RectRedraw::draw(Node* scene, const FrameRecorder& frame) {
    drawn_.clear();
    lastWhole_ = whole_;
    if (whole_) {
        renderer_.clear(Color4B(0, 0, 0, 255));
        if (scene) renderer_.render(scene);
        drawn_.push_back(PixelBox{0, 0, renderer_.width(), renderer_.height()});
        whole_ = false;
    } else {
        bool all = false;
        std::vector<PixelBox> boxes =
            FrameDamage(last_, frame.calls(), renderer_.width(), renderer_.height(), &all);
        lastWhole_ = all;
        if (all) {
            renderer_.clear(Color4B(0, 0, 0, 255));
            if (scene) renderer_.render(scene);
        } else {
            // One walk of the tree for boxes whose union is not much larger.
            long area = 0;
            PixelBox joined{};
            for (const PixelBox& b : boxes) {
                area += b.area();
                joined = joined.unite(b);
            }
            if (joined.area() <= 2 * area) boxes.assign(1, joined);
            for (const PixelBox& b : boxes) redraw(scene, b);
        }
        drawn_ = std::move(boxes);
    }
    last_ = frame.calls();
    return drawn_;
}

}  // namespace engine
