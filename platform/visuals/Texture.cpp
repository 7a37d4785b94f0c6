/*
 * Turns image files into textures, on loader threads ahead of need or on the spot, and keeps them
 * by name within a byte budget. preload queues names; a thread decodes each into the loader's
 * ready map, and addImage takes the result from there, decoding it itself if no thread has begun.
 * Unused textures can go back to the ready map as plain pixels when a recent scene asked for them.
 * The loader's mutex guards what the threads share, while the cache's own maps carry no lock, so
 * its methods belong on one thread.
 */
#include "platform/visuals/Texture.h"

#include <sys/stat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/core/FileUtils.h"
#include "platform/core/Log.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Image.h"
#include "platform/visuals/PixelRelease.h"
#include "platform/visuals/PixelSidecar.h"

namespace engine {

static PixelFormat g_defaultFormat = PixelFormat::RGBA8888;

bool Texture2D::IsOpaque(const std::uint8_t* p, std::size_t bytes) {
    // Sixteen pixels a step: their alphas ANDed eight bytes at a time.
    const std::size_t n = bytes / 4 * 4;
    // The mask has ones in the alpha bytes of two RGBA pixels. Built by copying bytes, it fits the
    // machine's byte order without a separate case.
    static const std::uint64_t kAlphas = [] {
        const std::uint8_t two[8] = {0, 0, 0, 255, 0, 0, 0, 255};
        std::uint64_t m = 0;
        std::memcpy(&m, two, sizeof m);
        return m;
    }();
    std::size_t i = 0;
    // With 20 pixels (80 bytes) one step covers the first 64 bytes and the loop below checks the
    // last 4 pixels singly. A single alpha under 255 clears a bit of the mask and ends the search.
    for (; i + 64 <= n; i += 64) {
        std::uint64_t all = kAlphas;
        for (int k = 0; k < 8; ++k) {
            std::uint64_t w;
            std::memcpy(&w, p + i + 8 * k, sizeof w);
            all &= w;
        }
        if (all != kAlphas) return false;
    }
    for (; i < n; i += 4)
        if (p[i + 3] != 255) return false;
    return true;
}

Texture2D* Texture2D::create(int width, int height, std::vector<std::uint8_t> rgba, const std::string& name) {
    // Worked out before the call, because the vector is moved away in its arguments.
    const bool opaque = IsOpaque(rgba);
    return create(width, height, std::move(rgba), name, opaque);
}

Texture2D* Texture2D::create(int width, int height, std::vector<std::uint8_t> rgba, const std::string& name,
                             bool opaque) {
    return create(width, height, PixelBuffer(std::move(rgba)), name, opaque);
}

Texture2D* Texture2D::create(int width, int height, PixelBuffer rgba, const std::string& name, bool opaque) {
    // The cast comes first so the product is computed in size_t and not in int. A buffer that is
    // not exactly four bytes a pixel gives null, so later code can index by width and height.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return nullptr;
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    t->rgba_ = std::move(rgba);
    t->name_ = name;
    float s = Director::getInstance()->getContentScaleFactor();
    // getContentSize divides by the scale, so a factor of zero or less becomes 1.
    t->scale_ = s > 0 ? s : 1.0f;
    t->format_ = g_defaultFormat;
    t->opaque_ = opaque;
    // An opaque image needs no scan: its box is the whole image, 0, 0, 64, 32 for one of 64 x 32.
    t->alphaBox_ = opaque ? AlphaBox{0, 0, width, height} : AlphaBounds(t->rgba_.data(), width, height);
    return autoreleased(t);
}

Texture2D::~Texture2D() {
    rgba_.reset();
}

bool Texture2D::HasAlphaRuns(int width, int height, bool opaque) {
    // Small images cost little to sample whole.
    constexpr long kFrom = 256L * 256;
    // The limit is 65536 pixels: 256 x 256 qualifies when it has transparency, 255 x 256 (65280)
    // does not.
    return !opaque && static_cast<long>(width) * height >= kFrom;
}

const AlphaRuns* Texture2D::alphaRuns() const {
    // The search runs at most once, on the first request. The flag is set even when the image
    // doesn't qualify, and addImage sets it when the runs came with the decode. Callers get null
    // both for no runs and for an empty result.
    if (!runsLooked_) {
        runsLooked_ = true;
        if (HasAlphaRuns(width_, height_, opaque_))
            alphaRuns_ = std::make_unique<AlphaRuns>(FindAlphaRuns(rgba_.data(), width_, height_));
    }
    return alphaRuns_ && !alphaRuns_->rowStart.empty() ? alphaRuns_.get() : nullptr;
}

Size Texture2D::getContentSize() const {
    // Points, not pixels: 200 pixels at scale 2 are 100 points.
    return Size(width_ / scale_, height_ / scale_);
}

// What the loader threads share with the cache. Every field is guarded by
// mutex; the files are found under the roots and search paths of the moment
// they were queued (one copy shared by the jobs of a call), and decoded under
// the size limit of that moment.
struct TextureCache::Loader {
    struct Where {
        std::vector<std::string> roots, paths;
    };
    struct Job {
        std::string file;
        std::shared_ptr<const Where> where;
        int maxSide = 0;
        unsigned long asked = 0;  // the cache's tick when it was queued
    };
    // The outcome of one job. found false means no such file; found without decoded means the file
    // could not be read, with the reason in error. The pixels count toward readyBytes only while
    // the result sits in ready.
    struct Result {
        bool found = false, decoded = false, opaque = false;
        int width = 0, height = 0;
        PixelBuffer pixels;
        // Found with the decode, so the first draw need not look for them.
        std::unique_ptr<AlphaRuns> runs;
        std::string error;
        unsigned long asked = 0;
    };

    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<Job> queue;
    std::map<std::string, int> pending;  // queued or being decoded, by name
    std::map<std::string, Result> ready;
    std::size_t readyBytes = 0;                              // of the pixels in ready
    const std::atomic<std::size_t>* textureBytes = nullptr;  // the cache's
    const std::atomic<std::size_t>* budget = nullptr;
    bool stop = false, held = false;
    // The threads, guarded by spawnMutex (not mutex: a start must not hold
    // up the queue). Each thread starts the next one wanted, so queueing
    // costs its caller one start.
    std::mutex spawnMutex;
    std::vector<std::thread> threads;
    std::size_t wanted = 0;
    std::atomic<bool> stopping{false};

    ~Loader() {
        {
            // stop is set under the mutex so a thread between testing its condition and falling
            // asleep cannot miss it. stopping repeats it for grow, which takes only spawnMutex.
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            queue.clear();
        }
        stopping = true;
        wake.notify_all();
        // A thread may still be starting the next one: joined until none is left.
        for (;;) {
            std::vector<std::thread> all;
            {
                std::lock_guard<std::mutex> lock(spawnMutex);
                // The threads are swapped out and joined without spawnMutex, since one of them may
                // be waiting for that lock in grow. The loop goes round again for a thread added
                // in the meantime.
                all.swap(threads);
            }
            if (all.empty()) break;
            for (std::thread& t : all) t.join();
        }
    }

    // Starts one more thread when fewer than wanted run.
    void grow() {
        std::lock_guard<std::mutex> lock(spawnMutex);
        if (!stopping && threads.size() < wanted) threads.emplace_back([this] { work(); });
    }

    // Tries each search path under every root, then the bare roots; the first regular file wins.
    // With path hd and roots a and b, x.png is sought as a/hd/x.png, b/hd/x.png, a/x.png, b/x.png.
    // Absolute names skip the search, and an empty result means not found.
    static std::string Find(const Job& job) {
        auto regular = [](const std::string& p) {
            struct stat st;
            return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        };
        if (job.file.empty()) return "";
        if (job.file[0] == '/') return regular(job.file) ? job.file : "";
        static const std::vector<std::string> kHere = {"."};
        const std::vector<std::string>& roots = job.where->roots.empty() ? kHere : job.where->roots;
        auto look = [&](const std::string& sp) -> std::string {
            for (const auto& root : roots) {
                std::filesystem::path p(root);
                if (!sp.empty()) p /= sp;
                p /= job.file;
                if (regular(p.string())) return p.string();
            }
            return "";
        };
        for (const auto& sp : job.where->paths)
            if (std::string found = look(sp); !found.empty()) return found;
        return look("");
    }

    // The image at path, looked up as file: a bundled PNG with a sound
    // sidecar is mapped, anything else decoded. Under the size limit of the
    // calling thread.
    static bool Load(const std::string& path, const std::string& file, Result& r) {
        const ImageOrigin origin = IsBundledImageName(file) ? ImageOrigin::Bundled : ImageOrigin::Outside;
        const std::optional<std::string> read = FileUtils::readPath(path);
        if (!read) {
            r.error = "image: cannot open " + path;
            return false;
        }
        const std::string& bytes = *read;
        if (origin == ImageOrigin::Bundled) {
            SidecarPixels side;
            // A mapped sidecar brings its size and opacity with it, so both the decode and the
            // opacity scan are skipped. If it is refused, the bytes already read are decoded
            // below.
            if (MapPixelSidecar(path, bytes, MaxImageSide(), side)) {
                r.width = side.width;
                r.height = side.height;
                r.opaque = side.opaque;
                r.pixels = std::move(side.pixels);
                return true;
            }
        }
        Image img;
        if (!DecodeImage(bytes, img, &r.error, origin)) return false;
        r.width = img.width;
        r.height = img.height;
        r.opaque = Texture2D::IsOpaque(img.rgba);
        r.pixels = PixelBuffer(std::move(img.rgba));
        return true;
    }

    // Works only from the job and touches no shared field, so both callers run it without the
    // mutex. The size limit is set for the current thread because Load reads it there, and it ends
    // with the block.
    static Result Decode(const Job& job) {
        Result r;
        r.asked = job.asked;
        const std::string path = Find(job);
        r.found = !path.empty();
        if (r.found) {
            ScopedMaxImageSide limit(job.maxSide);
            r.decoded = Load(path, job.file, r);
            if (r.decoded && Texture2D::HasAlphaRuns(r.width, r.height, r.opaque))
                r.runs = std::make_unique<AlphaRuns>(FindAlphaRuns(r.pixels.data(), r.width, r.height));
        }
        return r;
    }

    // With the mutex held.
    void land(const std::string& file, Result r) {
        auto it = ready.find(file);
        // A result already waiting under this name goes first, so its bytes leave readyBytes
        // before the new ones are added.
        if (it != ready.end()) drop(it);
        readyBytes += r.pixels.size();
        ready.emplace(file, std::move(r));
        // Over the budget: the longest waiting of the preloaded images go
        // (the cache drops its unused textures when it next runs).
        const std::size_t limit = budget ? budget->load() : 0;
        // With a budget of 100, textures at 60 and ready at 50 after this landing, the oldest
        // results go until ready is at 40 or less. The image that just landed may be the one
        // dropped; take then finds nothing and addImage decodes it again. No budget, or 0, means
        // no limit.
        while (limit && textureBytes && textureBytes->load() + readyBytes > limit && !ready.empty()) {
            auto oldest = ready.begin();
            for (auto i = ready.begin(); i != ready.end(); ++i)
                if (i->second.asked < oldest->second.asked) oldest = i;
            drop(oldest);
        }
    }
    // Needs the mutex held, and ends the use of the iterator passed in.
    void drop(std::map<std::string, Result>::iterator it) {
        readyBytes -= it->second.pixels.size();
        it->second.pixels.reset();
        ready.erase(it);
    }

    void work() {
        // Each new thread first starts the next, so the pool grows as a chain until wanted is
        // reached.
        grow();
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || (!held && !queue.empty()); });
            if (stop) return;
            Job job = std::move(queue.front());
            queue.pop_front();
            // Unlocked for the decode, so callers can go on queueing and taking. The name stays in
            // pending meanwhile, which keeps preload from queueing it twice.
            lock.unlock();
            Result r = Decode(job);
            lock.lock();
            // Leaving pending and landing in ready happen under one hold of the mutex, so a waiter
            // in take never sees the name gone from both.
            if (--pending[job.file] <= 0) pending.erase(job.file);
            land(job.file, std::move(r));
            // Wakes all waiters, since each may wait for a different name or for pending to be
            // empty.
            done.notify_all();
        }
    }

    // The decoded image of file: one still queued is decoded here and now
    // (*here set), one being decoded is waited for. False when it was never
    // queued.
    bool take(const std::string& file, Result* out, bool* here) {
        std::unique_lock<std::mutex> lock(mutex);
        auto queued = std::find_if(queue.begin(), queue.end(), [&](const Job& j) { return j.file == file; });
        if (queued != queue.end()) {
            // Taking the job out of the queue and out of pending under the lock makes it this
            // caller's alone; the decode then runs unlocked. This works during a hold too, as it
            // needs no loader thread.
            Job job = std::move(*queued);
            queue.erase(queued);
            if (--pending[file] <= 0) pending.erase(file);
            lock.unlock();
            *out = Decode(job);
            *here = true;
            return true;
        }
        // Passes at once for a name that was never queued. The name can still be absent from ready
        // afterwards, when the budget dropped it.
        done.wait(lock, [&] { return !pending.count(file); });
        auto it = ready.find(file);
        if (it == ready.end()) return false;
        readyBytes -= it->second.pixels.size();
        *out = std::move(it->second);
        ready.erase(it);
        return true;
    }
};

namespace {

// Large pixel buffers are mapped on their own and unmapped when freed, so
// dropped images give their memory back to the system (a fixed threshold:
// glibc's sliding one would keep them in the heap after the first frees).
void ReturnLargeBuffersToTheSystem() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace

void TextureCache::makeLoader() {
    // The loader gets pointers to the cache's atomic counters, so land can check the budget on a
    // loader thread without touching the cache's maps.
    loader_ = std::make_unique<Loader>();
    loader_->textureBytes = &textureBytes_;
    loader_->budget = &budget_;
}

TextureCache::TextureCache() {
    ReturnLargeBuffersToTheSystem();
}

TextureCache::~TextureCache() {
    // The loader goes first: its destructor joins the threads, which read this cache's counters.
    // removeAllTextures then has only textures left to release.
    loader_.reset();
    removeAllTextures();
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

void TextureCache::preload(const std::vector<std::string>& files) {
    if (files.empty()) return;
    if (!loader_) makeLoader();
    Loader& l = *loader_;
    const FileUtils& fu = FileUtils::instance();
    const int maxSide = MaxImageSide();
    std::shared_ptr<const Loader::Where> where;
    std::size_t queued = 0, waiting = 0;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        for (const std::string& f : files) {
            if (f.empty()) continue;
            // Recorded even for an image already loaded, because the ask is what keeps it decoded
            // when removeUnusedTextures runs.
            asked_[f] = scene_;
            if (textures_.count(f)) continue;
            if (auto r = l.ready.find(f); r != l.ready.end()) {
                // A fresh tick makes a waiting image count as newly asked, so it is among the last
                // to go over budget.
                r->second.asked = ++tick_;
                continue;
            }
            if (l.pending.count(f)) continue;
            if (!where)
                where = std::make_shared<Loader::Where>(Loader::Where{fu.resourceRoots(), fu.searchPaths()});
            l.queue.push_back(Loader::Job{f, where, maxSide, ++tick_});
            ++l.pending[f];
            ++queued;
        }
        waiting = l.queue.size();
    }
    {
        static const unsigned hw = std::max(2u, std::thread::hardware_concurrency());
        std::lock_guard<std::mutex> lock(l.spawnMutex);
        // At most four threads, one fewer than the hardware's, and no more than the jobs waiting:
        // 8 hardware threads and 10 jobs give 4, 2 hardware threads give 1. The number never
        // shrinks, and hw is at least 2 because the library may report 0.
        l.wanted = std::max(l.wanted, std::min<std::size_t>({4, hw - 1, waiting}));
        if (l.threads.size() < l.wanted) l.threads.emplace_back([&l] { l.work(); });
    }
    if (queued) l.wake.notify_all();
    // trim locks the loader's mutex itself, so it must run after the blocks above have let go of
    // it.
    trim();
}

bool TextureCache::preloadList(const std::string& listFile) {
    // A list read before is read again only when the file found is another
    // one or has changed.
    const std::string path = FileUtils::instance().fullPathForFilename(listFile);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    ListFile& list = lists_[listFile];
    // Path, size and modification time down to the nanosecond must all match for the stored names
    // to be used again. A new entry has an empty path, so it is always read.
    if (list.path != path || list.size != st.st_size || list.modified != st.st_mtim.tv_sec ||
        list.modifiedNs != st.st_mtim.tv_nsec) {
        std::optional<std::string> text = FileUtils::instance().readFile(path);
        if (!text) {
            // Drops the entry made or found above, so no stale names stay behind when the list
            // cannot be read.
            lists_.erase(listFile);
            return false;
        }
        list = ListFile{path, static_cast<long long>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec, {}};
        std::istringstream in(*text);
        std::string line;
        while (std::getline(in, line)) {
            // Strips trailing blanks and the carriage return of Windows line ends. Leading blanks
            // stay part of the name, and # marks a comment only as the first character.
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            if (!line.empty() && line[0] != '#') list.names.push_back(line);
        }
    }
    // Runs for an unchanged list too, which renews the ask of every name for the current scene.
    preload(list.names);
    return true;
}

void TextureCache::waitForPreloads() {
    if (!loader_) return;
    std::unique_lock<std::mutex> lock(loader_->mutex);
    // Queued jobs count as pending, so during a hold this returns only once the hold is lifted or
    // the queue is emptied.
    loader_->done.wait(lock, [this] { return loader_->pending.empty(); });
}

void TextureCache::holdPreloads(bool held) {
    // The loader is made here if need be, so a hold can be set before the first preload.
    if (!loader_) makeLoader();
    {
        std::lock_guard<std::mutex> lock(loader_->mutex);
        loader_->held = held;
    }
    loader_->wake.notify_all();
}

void TextureCache::beginScene() {
    ++scene_;
}

bool TextureCache::keptByAsk(const std::string& file) const {
    auto it = asked_.find(file);
    // An ask lasts for its own scene and the next: one made in scene 5 still holds in scene 6 and
    // has lapsed in scene 7.
    return it != asked_.end() && it->second + 1 >= scene_;
}

std::vector<std::string> TextureCache::names() const {
    std::vector<std::string> out;
    out.reserve(textures_.size());
    for (const auto& kv : textures_) out.push_back(kv.first);
    return out;
}

std::size_t TextureCache::bytesHeld() const {
    std::size_t bytes = textureBytes_;
    if (loader_) {
        // Takes the loader's mutex, so it must not be called by code that already holds it.
        std::lock_guard<std::mutex> lock(loader_->mutex);
        bytes += loader_->readyBytes;
    }
    return bytes;
}

void TextureCache::setByteBudget(std::size_t bytes) {
    // 0 switches the limit off. A lower budget takes effect at once through trim, but textures in
    // use stay, so the total can remain above it.
    budget_ = bytes;
    trim();
}

Texture2D* TextureCache::addImage(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) {
        it->second.used = ++tick_;
        return it->second.texture;
    }
    std::unique_ptr<AlphaRuns> runs;
    Loader::Result pre;
    bool here = false;
    // take returns true for failed decodes as well, so found and decoded are checked before the
    // pixels are used. When it returns false, the file is looked up and decoded on this thread.
    if (loader_ && loader_->take(file, &pre, &here)) {
        if (here) {
            ++decodedOnTake_;
            ++decodedHere_[file];
        }
        if (!pre.found) {
            Log("texture: missing image %s", file.c_str());
            return nullptr;
        }
        if (!pre.decoded) {
            Log("texture: cannot read %s (%s)", file.c_str(), pre.error.c_str());
            return nullptr;
        }
        runs = std::move(pre.runs);
    } else {
        std::string path = FileUtils::instance().fullPathForFilename(file);
        if (path.empty()) {
            Log("texture: missing image %s", file.c_str());
            return nullptr;
        }
        ++decodedInline_;
        ++decodedHere_[file];
        if (!Loader::Load(path, file, pre)) {
            Log("texture: cannot read %s (%s)", file.c_str(), pre.error.c_str());
            return nullptr;
        }
    }
    Texture2D* t = Texture2D::create(pre.width, pre.height, std::move(pre.pixels), file, pre.opaque);
    if (!t) return nullptr;
    if (runs) {
        // Handing over the runs and setting the flag together spares the first draw the search.
        // Without runs the flag stays unset and alphaRuns looks on demand.
        t->alphaRuns_ = std::move(runs);
        t->runsLooked_ = true;
    }
    // The cache's own reference. trim and removeUnusedTextures read a count of 1 as held by the
    // cache alone.
    t->retain();
    textures_[file] = Held{t, ++tick_};
    textureBytes_ += t->rgba_.size();
    trim();
    return t;
}

// A plain lookup: it loads nothing and leaves the tick alone, so asking here does not keep a
// texture from being trimmed.
Texture2D* TextureCache::textureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void TextureCache::trim() {
    if (!budget_ || bytesHeld() <= budget_) return;
    // What nothing shows: textures only the cache holds, preloaded images
    // not taken; the longest unused go first.
    struct Candidate {
        unsigned long used;
        std::string name;
        bool texture;
    };
    std::vector<Candidate> out;
    for (const auto& [name, h] : textures_)
        if (h.texture->getReferenceCount() <= 1) out.push_back({h.used, name, true});
    // Locked only now, because bytesHeld above takes the same mutex. It then stays locked to the
    // end, so the names gathered from ready are still there when they are dropped.
    std::unique_lock<std::mutex> lock;
    if (loader_) {
        lock = std::unique_lock<std::mutex>(loader_->mutex);
        for (const auto& [name, r] : loader_->ready) out.push_back({r.asked, name, false});
    }
    // Textures and waiting images share one tick counter, so a single sort ranks both by age.
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.used < b.used; });
    for (const Candidate& c : out) {
        const std::size_t held = textureBytes_ + (loader_ ? loader_->readyBytes : 0);
        if (held <= budget_) break;
        if (c.texture) {
            auto it = textures_.find(c.name);
            // The size is read before the release, which may destroy the texture.
            textureBytes_ -= it->second.texture->rgba_.size();
            it->second.texture->release();
            textures_.erase(it);
        } else {
            loader_->drop(loader_->ready.find(c.name));
        }
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        Texture2D* t = it->second.texture;
        if (t->getReferenceCount() > 1) {
            ++it;
            continue;
        }
        // Taken off before the pixels move: the size is read from the buffer, and land adds the
        // same bytes to readyBytes, so counting them in both places could push other images out.
        textureBytes_ -= t->rgba_.size();
        if (loader_ && keptByAsk(it->first)) {
            // Asked for by this scene or the one before: kept decoded.
            Loader::Result r;
            r.found = r.decoded = true;
            r.opaque = t->opaque_;
            r.width = t->width_;
            r.height = t->height_;
            r.pixels = std::move(t->rgba_);
            if (t->runsLooked_ && Texture2D::HasAlphaRuns(t->width_, t->height_, t->opaque_))
                r.runs = std::move(t->alphaRuns_);
            // Keeps the texture's last use as its age, so going back to ready doesn't make it look
            // newly asked.
            r.asked = it->second.used;
            std::lock_guard<std::mutex> lock(loader_->mutex);
            loader_->land(it->first, std::move(r));
        }
        t->release();
        it = textures_.erase(it);
    }
    if (loader_) {
        // The preloaded images a scene before the last one asked for and nobody took.
        // Both maps are in name order: one walk looks each name up.
        std::lock_guard<std::mutex> lock(loader_->mutex);
        auto ask = asked_.begin();
        for (auto it = loader_->ready.begin(); it != loader_->ready.end();) {
            // Saved first, because drop erases the entry that it points to.
            auto next = std::next(it);
            while (ask != asked_.end() && ask->first < it->first) ++ask;
            const bool kept = ask != asked_.end() && ask->first == it->first && ask->second + 1 >= scene_;
            if (!kept) loader_->drop(it);
            it = next;
        }
    }
    // Lapsed asks are forgotten last, since both passes above decide by them.
    for (auto it = asked_.begin(); it != asked_.end();)
        it = it->second + 1 >= scene_ ? std::next(it) : asked_.erase(it);
}

void TextureCache::removeAllTextures(bool keepAsked) {
    if (keepAsked) {
        // Unused textures that were asked for move to ready here. The loop below then lets go of
        // the ones still in use, unless they were asked for; whoever shows them keeps them alive.
        removeUnusedTextures();
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (keptByAsk(it->first)) {
                ++it;
                continue;
            }
            textureBytes_ -= it->second.texture->rgba_.size();
            it->second.texture->release();
            it = textures_.erase(it);
        }
        return;
    }
    if (loader_) {
        // What is queued is dropped; what is being decoded lands, then goes too.
        {
            std::lock_guard<std::mutex> lock(loader_->mutex);
            // pending is lowered along with the queue, or the wait below would stand for jobs that
            // no thread will run.
            for (const Loader::Job& j : loader_->queue)
                if (--loader_->pending[j.file] <= 0) loader_->pending.erase(j.file);
            loader_->queue.clear();
        }
        // Called between the two locks, because it takes the mutex itself.
        waitForPreloads();
        std::lock_guard<std::mutex> lock(loader_->mutex);
        while (!loader_->ready.empty()) loader_->drop(loader_->ready.begin());
    }
    asked_.clear();
    // The map is emptied and the count zeroed before any release, so code run by a release finds
    // an empty cache.
    auto all = std::move(textures_);
    textures_.clear();
    textureBytes_ = 0;
    for (auto& [name, h] : all) h.texture->release();
}

void TextureCache::setDefaultAlphaPixelFormat(PixelFormat f) {
    // Applies to textures created from now on; each records the format at creation, and its pixels
    // stay four bytes each.
    g_defaultFormat = f;
}
PixelFormat TextureCache::defaultAlphaPixelFormat() {
    return g_defaultFormat;
}

}  // namespace engine
