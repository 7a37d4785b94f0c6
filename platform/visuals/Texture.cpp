#include "platform/visuals/Texture.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Image.h"

namespace engine {

static PixelFormat g_defaultFormat = PixelFormat::RGBA8888;

bool Texture2D::IsOpaque(const std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

Texture2D* Texture2D::create(int width, int height, std::vector<std::uint8_t> rgba, const std::string& name) {
    const bool opaque = IsOpaque(rgba);
    return create(width, height, std::move(rgba), name, opaque);
}

Texture2D* Texture2D::create(int width, int height, std::vector<std::uint8_t> rgba, const std::string& name,
                             bool opaque) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return nullptr;
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    t->rgba_ = std::move(rgba);
    t->name_ = name;
    float s = Director::getInstance()->getContentScaleFactor();
    t->scale_ = s > 0 ? s : 1.0f;
    t->format_ = g_defaultFormat;
    t->opaque_ = opaque;
    t->alphaBox_ = opaque ? AlphaBox{0, 0, width, height} : AlphaBounds(t->rgba_.data(), width, height);
    return autoreleased(t);
}

const AlphaRuns* Texture2D::alphaRuns() const {
    // Small images cost little to sample whole.
    constexpr long kFrom = 256L * 256;
    if (!runsLooked_) {
        runsLooked_ = true;
        if (!opaque_ && static_cast<long>(width_) * height_ >= kFrom)
            alphaRuns_ = std::make_unique<AlphaRuns>(FindAlphaRuns(rgba_.data(), width_, height_));
    }
    return alphaRuns_ && !alphaRuns_->rowStart.empty() ? alphaRuns_.get() : nullptr;
}

Size Texture2D::getContentSize() const {
    return Size(width_ / scale_, height_ / scale_);
}

// What the loader threads share with the cache. Every field is guarded by
// mutex; the files are found with a copy of the roots and search paths taken
// when they were queued, and decoded under the size limit of that moment.
struct TextureCache::Loader {
    struct Job {
        std::string file;
        std::vector<std::string> roots, paths;
        int maxSide = 0;
    };
    struct Result {
        bool found = false, decoded = false, opaque = false;
        Image image;
        std::string error;
    };

    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<Job> queue;
    std::map<std::string, int> pending;  // queued or being decoded, by name
    std::map<std::string, Result> ready;
    std::vector<std::thread> threads;
    bool stop = false;

    ~Loader() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            queue.clear();
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
    }

    static std::string Find(const Job& job) {
        auto regular = [](const std::string& p) {
            struct stat st;
            return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        };
        if (job.file.empty()) return "";
        if (job.file[0] == '/') return regular(job.file) ? job.file : "";
        std::vector<std::string> paths = job.paths;
        paths.push_back("");
        std::vector<std::string> roots = job.roots;
        if (roots.empty()) roots.push_back(".");
        for (const auto& sp : paths)
            for (const auto& root : roots) {
                std::filesystem::path p(root);
                if (!sp.empty()) p /= sp;
                p /= job.file;
                if (regular(p.string())) return p.string();
            }
        return "";
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            if (stop) return;
            Job job = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            Result r;
            const std::string path = Find(job);
            r.found = !path.empty();
            if (r.found) {
                ScopedMaxImageSide limit(job.maxSide);
                r.decoded =
                    ReadImageFile(path, r.image, &r.error,
                                  IsBundledImageName(job.file) ? ImageOrigin::Bundled : ImageOrigin::Outside);
                r.opaque = r.decoded && Texture2D::IsOpaque(r.image.rgba);
            }
            lock.lock();
            if (--pending[job.file] <= 0) pending.erase(job.file);
            ready[job.file] = std::move(r);
            done.notify_all();
        }
    }

    // The decoded image of file, waiting while it is on its way; false when
    // it was never queued.
    bool take(const std::string& file, Result* out) {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return !pending.count(file); });
        auto it = ready.find(file);
        if (it == ready.end()) return false;
        *out = std::move(it->second);
        ready.erase(it);
        return true;
    }
};

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    loader_.reset();
    removeAllTextures();
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

void TextureCache::preload(const std::vector<std::string>& files) {
    if (files.empty()) return;
    if (!loader_) loader_ = std::make_unique<Loader>();
    Loader& l = *loader_;
    const FileUtils& fu = FileUtils::instance();
    const int maxSide = MaxImageSide();
    std::size_t queued = 0;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        for (const std::string& f : files) {
            if (f.empty()) continue;
            if (textures_.count(f)) {
                wanted_.insert(f);
                continue;
            }
            if (l.pending.count(f) || l.ready.count(f)) continue;
            l.queue.push_back(Loader::Job{f, fu.resourceRoots(), fu.searchPaths(), maxSide});
            ++l.pending[f];
            ++queued;
        }
        const unsigned hw = std::max(2u, std::thread::hardware_concurrency());
        const std::size_t want = std::min<std::size_t>({4, hw - 1, l.queue.size()});
        while (l.threads.size() < want) l.threads.emplace_back([&l] { l.work(); });
    }
    if (queued) l.wake.notify_all();
}

bool TextureCache::preloadList(const std::string& listFile) {
    std::optional<std::string> text = FileUtils::instance().readFile(listFile);
    if (!text) return false;
    std::vector<std::string> files;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty() && line[0] != '#') files.push_back(line);
    }
    preload(files);
    return true;
}

void TextureCache::waitForPreloads() {
    if (!loader_) return;
    std::unique_lock<std::mutex> lock(loader_->mutex);
    loader_->done.wait(lock, [this] { return loader_->pending.empty(); });
}

std::vector<std::string> TextureCache::names() const {
    std::vector<std::string> out;
    out.reserve(textures_.size());
    for (const auto& kv : textures_) out.push_back(kv.first);
    return out;
}

Texture2D* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    Image img;
    std::string error;
    int opaque = -1;  // not known yet
    Loader::Result pre;
    if (loader_ && loader_->take(file, &pre)) {
        if (!pre.found) {
            Log("texture: missing image %s", file.c_str());
            return nullptr;
        }
        if (!pre.decoded) {
            Log("texture: cannot read %s (%s)", file.c_str(), pre.error.c_str());
            return nullptr;
        }
        img = std::move(pre.image);
        opaque = pre.opaque;
    } else {
        std::string path = FileUtils::instance().fullPathForFilename(file);
        if (path.empty()) {
            Log("texture: missing image %s", file.c_str());
            return nullptr;
        }
        ++decodedInline_;
        if (!ReadImageFile(path, img, &error,
                           IsBundledImageName(file) ? ImageOrigin::Bundled : ImageOrigin::Outside)) {
            Log("texture: cannot read %s (%s)", file.c_str(), error.c_str());
            return nullptr;
        }
    }
    Texture2D* t = opaque < 0
                       ? Texture2D::create(img.width, img.height, std::move(img.rgba), file)
                       : Texture2D::create(img.width, img.height, std::move(img.rgba), file, opaque == 1);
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
            Texture2D* t = it->second;
            if (wanted_.erase(it->first) && loader_) {
                Loader::Result r;
                r.found = r.decoded = true;
                r.opaque = t->opaque_;
                r.image.width = t->width_;
                r.image.height = t->height_;
                r.image.rgba = std::move(t->rgba_);
                std::lock_guard<std::mutex> lock(loader_->mutex);
                loader_->ready[it->first] = std::move(r);
            }
            t->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    if (loader_) {
        // What is queued is dropped; what is being decoded lands, then goes too.
        {
            std::lock_guard<std::mutex> lock(loader_->mutex);
            for (const Loader::Job& j : loader_->queue)
                if (--loader_->pending[j.file] <= 0) loader_->pending.erase(j.file);
            loader_->queue.clear();
        }
        waitForPreloads();
        std::lock_guard<std::mutex> lock(loader_->mutex);
        loader_->ready.clear();
    }
    wanted_.clear();
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& [name, t] : all) t->release();
}

void TextureCache::setDefaultAlphaPixelFormat(PixelFormat f) {
    g_defaultFormat = f;
}
PixelFormat TextureCache::defaultAlphaPixelFormat() {
    return g_defaultFormat;
}

}  // namespace engine
