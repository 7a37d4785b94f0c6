#pragma once
// Textures (RGBA pixels loaded from PNG) and the texture cache.
// Sizes in points are pixels / content scale factor.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Geometry.h"
#include "platform/visuals/Image.h"

namespace engine {

enum class PixelFormat { RGBA8888, RGBA4444, RGB565, A8 };

class Texture2D : public RefObject {
  public:
    // Takes RGBA pixels, row 0 at the top; the director's content scale at
    // this moment maps pixels to points. The pixel format recorded is the
    // cache's default at creation. nullptr when the buffer does not match.
    static Texture2D* create(int width, int height, std::vector<std::uint8_t> rgba, const std::string& name);
    // The same with the opacity already known (IsOpaque of the pixels).
    static Texture2D* create(int width, int height, std::vector<std::uint8_t> rgba, const std::string& name,
                             bool opaque);
    // Every alpha of the RGBA pixels is 255.
    static bool IsOpaque(const std::vector<std::uint8_t>& rgba);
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
    // The pixels whose alpha is not 0 lie in this box (found at creation);
    // drawing leaves the margins around it alone.
    const AlphaBox& alphaBox() const { return alphaBox_; }
    // For a large image that is not opaque, its rows' runs of visible pixels
    // (found on the first call); nullptr for the others.
    const AlphaRuns* alphaRuns() const;

  private:
    friend class TextureCache;  // takes the pixels back when it drops one still wanted
    Texture2D() = default;
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    std::vector<std::uint8_t> rgba_;
    std::string name_;
    PixelFormat format_ = PixelFormat::RGBA8888;
    bool opaque_ = false;
    AlphaBox alphaBox_;
    mutable std::unique_ptr<AlphaRuns> alphaRuns_;
    mutable bool runsLooked_ = false;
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
    // Drops the textures nothing but the cache holds; one a preload asked for
    // (held when it was asked) goes back to the preloaded images instead.
    void removeUnusedTextures();
    // Also drops what preloading decoded and nobody took yet.
    void removeAllTextures();
    std::size_t count() const { return textures_.size(); }
    // The names of the textures held, in name order.
    std::vector<std::string> names() const;

    // Preloading: the images are read and decoded on loader threads, so a
    // scene built later takes them from memory; addImage of one still on its
    // way waits for it. Names already held or queued are skipped.
    void preload(const std::vector<std::string>& files);
    // preload() of the names in a text file under the search paths (one a
    // line; blank lines and lines starting with '#' skipped). False when the
    // file is missing.
    bool preloadList(const std::string& listFile);
    // Blocks until every queued image is decoded.
    void waitForPreloads();
    // Images addImage had to read and decode itself (not preloaded).
    std::size_t decodedInline() const { return decodedInline_; }

    // Recorded on each texture made afterwards; changes nothing else.
    static void setDefaultAlphaPixelFormat(PixelFormat f);
    static PixelFormat defaultAlphaPixelFormat();

    TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

  private:
    struct Loader;
    std::map<std::string, Texture2D*> textures_;
    std::unique_ptr<Loader> loader_;
    // Preloaded names that were held already: kept decoded if they are dropped.
    std::set<std::string> wanted_;
    std::size_t decodedInline_ = 0;
};

}  // namespace engine
