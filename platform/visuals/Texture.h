#pragma once
// Textures (RGBA pixels loaded from PNG) and the texture cache.
// Sizes in points are pixels / content scale factor.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Geometry.h"
#include "platform/visuals/Image.h"
#include "platform/visuals/PixelRelease.h"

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
    // The same with pixels that may be a read-only mapping.
    static Texture2D* create(int width, int height, PixelBuffer rgba, const std::string& name, bool opaque);
    // Every alpha of the RGBA pixels is 255.
    static bool IsOpaque(const std::vector<std::uint8_t>& rgba) { return IsOpaque(rgba.data(), rgba.size()); }
    static bool IsOpaque(const std::uint8_t* rgba, std::size_t bytes);
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Points, at the content scale the texture was made with.
    Size getContentSize() const;
    // Read only: they may be a file's pages mapped read-only.
    const PixelBuffer& pixels() const { return rgba_; }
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
    // (found by the loader thread for a preloaded image, else on the first
    // call); nullptr for the others.
    const AlphaRuns* alphaRuns() const;
    // The runs are known: alphaRuns() finds nothing more.
    bool alphaRunsKnown() const { return runsLooked_; }
    // Whether an image of this size and opacity gets runs.
    static bool HasAlphaRuns(int width, int height, bool opaque);

    // The pixels are freed off this thread when they are large (ReleasePixels).
    ~Texture2D() override;

  private:
    friend class TextureCache;  // takes the pixels back when it drops one still wanted
    Texture2D() = default;
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    PixelBuffer rgba_;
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
    // Drops the textures nothing but the cache holds, and the preloaded
    // images nobody took; what a preload asked for in this scene or the one
    // before (beginScene) is kept decoded: a held texture goes back to the
    // preloaded images.
    void removeUnusedTextures();
    // Also drops what preloading decoded and nobody took yet. With keepAsked,
    // what a preload of this scene or the one before asked for stays: held
    // textures in the cache, the others decoded.
    void removeAllTextures(bool keepAsked = false);
    std::size_t count() const { return textures_.size(); }
    // The names of the textures held, in name order.
    std::vector<std::string> names() const;

    // Preloading: the images are read and decoded on loader threads, so a
    // scene built later takes them from memory. addImage of one still queued
    // decodes it at once; of one being decoded, waits for it. Names already
    // held or queued are skipped (and kept as asked for now).
    void preload(const std::vector<std::string>& files);
    // preload() of the names in a text file under the search paths (one a
    // line; blank lines and lines starting with '#' skipped). False when the
    // file is missing.
    bool preloadList(const std::string& listFile);
    // Blocks until every queued image is decoded.
    void waitForPreloads();
    // While held, the loader threads start no queued image (for tests: what
    // is queued stays queued; waitForPreloads would wait for the release).
    void holdPreloads(bool held);
    // A scene is being set up: what was asked for before the scene before it
    // is no longer kept by removeUnusedTextures.
    void beginScene();

    // Images addImage had to read and decode itself (not preloaded).
    std::size_t decodedInline() const { return decodedInline_; }
    // Preloaded images addImage found still queued and decoded itself.
    std::size_t decodedOnTake() const { return decodedOnTake_; }
    // Every image addImage decoded on its own thread (either way), by name.
    const std::map<std::string, int>& decodedHere() const { return decodedHere_; }

    // The bytes of pixels held: the textures and the preloaded images not
    // taken yet (decoded or being decoded).
    std::size_t bytesHeld() const;
    // When bytesHeld() passes the budget, images nothing shows are dropped,
    // the longest unused first (preloaded ones not taken included). 0: none.
    void setByteBudget(std::size_t bytes);
    std::size_t byteBudget() const { return budget_; }
    static constexpr std::size_t kDefaultByteBudget = 192u << 20;

    // Recorded on each texture made afterwards; changes nothing else.
    static void setDefaultAlphaPixelFormat(PixelFormat f);
    static PixelFormat defaultAlphaPixelFormat();

    TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

  private:
    struct Loader;
    struct Held {
        Texture2D* texture = nullptr;
        unsigned long used = 0;  // tick of the last addImage
    };
    // Keeps the budget: drops what nothing shows, oldest first.
    void trim();
    bool keptByAsk(const std::string& file) const;
    void makeLoader();

    std::map<std::string, Held> textures_;
    std::unique_ptr<Loader> loader_;
    std::map<std::string, unsigned> asked_;  // scene of the last preload asking for each name
    // The lists preloadList read, by the name asked for: where it found the
    // file, the file's size and time then, and its names.
    struct ListFile {
        std::string path;
        long long size = -1;
        long long modified = 0, modifiedNs = 0;
        std::vector<std::string> names;
    };
    std::map<std::string, ListFile> lists_;
    unsigned scene_ = 0;
    unsigned long tick_ = 0;
    // Read by the loader threads, which drop the oldest preloaded images over the budget.
    std::atomic<std::size_t> textureBytes_{0};
    std::atomic<std::size_t> budget_{kDefaultByteBudget};
    std::size_t decodedInline_ = 0, decodedOnTake_ = 0;
    std::map<std::string, int> decodedHere_;
};

}  // namespace engine
