#include "platform/visuals/Texture.h"

#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Image.h"

namespace engine {

static PixelFormat g_defaultFormat = PixelFormat::RGBA8888;

Texture2D* Texture2D::create(int width, int height, std::vector<std::uint8_t> rgba, const std::string& name) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return nullptr;
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    t->rgba_ = std::move(rgba);
    t->name_ = name;
    float s = Director::getInstance()->getContentScaleFactor();
    t->scale_ = s > 0 ? s : 1.0f;
    t->format_ = g_defaultFormat;
    t->opaque_ = true;
    for (std::size_t i = 3; i < t->rgba_.size(); i += 4)
        if (t->rgba_[i] != 255) {
            t->opaque_ = false;
            break;
        }
    return autoreleased(t);
}

Size Texture2D::getContentSize() const { return Size(width_ / scale_, height_ / scale_); }

TextureCache::~TextureCache() { removeAllTextures(); }

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        Log("texture: missing image %s", file.c_str());
        return nullptr;
    }
    Image img;
    std::string error;
    if (!ReadImageFile(path, img, &error)) {
        Log("texture: cannot read %s (%s)", file.c_str(), error.c_str());
        return nullptr;
    }
    Texture2D* t = Texture2D::create(img.width, img.height, std::move(img.rgba), file);
    if (!t) return nullptr;
    t->retain();
    textures_[file] = t;
    return t;
}

Texture2D* TextureCache::textureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() <= 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& [name, t] : all) t->release();
}

void TextureCache::setDefaultAlphaPixelFormat(PixelFormat f) { g_defaultFormat = f; }
PixelFormat TextureCache::defaultAlphaPixelFormat() { return g_defaultFormat; }

}  // namespace engine
