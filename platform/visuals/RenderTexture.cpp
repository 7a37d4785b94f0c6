#include "platform/visuals/RenderTexture.h"

#include <cmath>

#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/scene/Director.h"

namespace engine {

RenderTexture::RenderTexture(int widthPx, int heightPx, float scale, const Size& points)
    : renderer_(widthPx, heightPx, scale) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(points);
    renderer_.clear(Color4B(0, 0, 0, 255));
}

RenderTexture::~RenderTexture() {
    if (texture_) texture_->release();
}

RenderTexture* RenderTexture::create(int widthPoints, int heightPoints) {
    if (widthPoints <= 0 || heightPoints <= 0) return nullptr;
    float s = Director::getInstance()->getContentScaleFactor();
    if (s <= 0) s = 1;
    int w = static_cast<int>(std::lround(widthPoints * s)),
        h = static_cast<int>(std::lround(heightPoints * s));
    return autoreleased(
        new RenderTexture(w, h, s, Size(static_cast<float>(widthPoints), static_cast<float>(heightPoints))));
}

void RenderTexture::begin() {
    beginWithClear(0, 0, 0, 1);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    auto byte = [](float f) {
        return static_cast<std::uint8_t>(std::lround((f < 0 ? 0 : f > 1 ? 1 : f) * 255));
    };
    renderer_.clear(Color4B(byte(r), byte(g), byte(b), byte(a)));
    drawing_ = true;
}

void RenderTexture::visit(Node* node) {
    if (!drawing_ || !node) return;
    // The node's parent transform places it as in its tree.
    Node* parent = node->getParent();
    renderer_.visit(node, parent ? parent->nodeToWorldTransform() : AffineTransform::Identity());
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
}

Texture2D* RenderTexture::getTexture() {
    if (!texture_) {
        const Image& img = renderer_.image();
        texture_ = Texture2D::create(img.width, img.height, img.rgba, "RenderTexture");
        if (texture_) texture_->retain();
    }
    return texture_;
}

std::string RenderTexture::PathInWritableFolder(const std::string& fileName) {
    return FileUtils::instance().getWritablePath() + fileName;
}

bool RenderTexture::saveToFile(const std::string& fileName, ImageFormat format) {
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..") {
        Log("render texture: not a plain file name");
        return false;
    }
    std::string error;
    if (!WriteImageFile(PathInWritableFolder(fileName), renderer_.image(), format, &error)) {
        Log("render texture: %s", error.c_str());
        return false;
    }
    return true;
}

void RenderTexture::draw(RenderContext& ctx, const AffineTransform& nodeToWorld) {
    auto* vc = dynamic_cast<VisualContext*>(&ctx);
    if (!vc || getOpacity() == 0) return;
    const Image& img = renderer_.image();
    const Size& cs = getContentSize();
    vc->drawImage(nodeToWorld, Rect(0, 0, cs.width, cs.height),
                  PixelView{img.rgba.data(), img.width, img.height},
                  Rect(0, 0, static_cast<float>(img.width), static_cast<float>(img.height)),
                  Color4B(255, 255, 255, getOpacity()), false, false, BlendMode::Normal);
}

}  // namespace engine
