#pragma once
// Textures (RGBA pixels loaded from PNG) and the texture cache.
// Sizes in points are pixels / content scale factor.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Geometry.h"

namespace engine {

enum class PixelFormat { RGBA8888, RGBA4444, RGB565, A8 };

class Texture2D : public RefObject {
public:
    // Takes RGBA pixels, row 0 at the top; the director's content scale at
    // this moment maps pixels to points. The pixel format recorded is the
    // cache's default at creation. nullptr when the buffer does not match.
    static Texture2D* create(int width, int height, std::vector<std::uint8_t> rgba, const std::string& name);
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Points, at the content scale the texture was made with.
    Size getContentSize() const;
    const std::vector<std::uint8_t>& pixels() const { return rgba_; }
    const std::string& getName() const { return name_; }
    PixelFormat getPixelFormat() const { return format_; }
    // Pixels per point.
    float getScale() const { return scale_; }
    // Every pixel has alpha 255.
    bool isOpaque() const { return opaque_; }

private:
    Texture2D() = default;
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    std::vector<std::uint8_t> rgba_;
    std::string name_;
    PixelFormat format_ = PixelFormat::RGBA8888;
    bool opaque_ = false;
};

class TextureCache {
public:
    static TextureCache& instance();
    // Releases what it still holds (at program end).
    ~TextureCache();
    // Loads (once) the image (PNG or JPEG) found under the search paths;
    // nullptr when it is missing or unreadable. The cache keeps one reference.
    Texture2D* addImage(const std::string& file);
    Texture2D* textureForKey(const std::string& file) const;
    // Drops the textures nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t count() const { return textures_.size(); }

    // Recorded on each texture made afterwards; changes nothing else.
    static void setDefaultAlphaPixelFormat(PixelFormat f);
    static PixelFormat defaultAlphaPixelFormat();

private:
    std::map<std::string, Texture2D*> textures_;
};

}  // namespace engine
