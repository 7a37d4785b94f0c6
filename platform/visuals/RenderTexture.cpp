/*
 * Draws node trees into an off-screen picture and hands the result out as a texture, as a file or
 * as a drawn node. A drawing runs begin, visit, end; end() drops the cached texture so that
 * getTexture() builds one from the new picture. Background saves go to a single worker thread
 * shared by all render textures, which reads the picture without copying it. For that reason
 * saving_ keeps the state of the latest save, and whatever would change or destroy the picture
 * first waits on it.
 */
#include "platform/visuals/RenderTexture.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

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
    // The worker holds a bare pointer into renderer_, so the picture must outlive the save.
    waitForSave();
    if (texture_) texture_->release();
}

RenderTexture* RenderTexture::create(int widthPoints, int heightPoints) {
    if (widthPoints <= 0 || heightPoints <= 0) return nullptr;
    float s = Director::getInstance()->getContentScaleFactor();
    if (s <= 0) s = 1;
    // The picture is sized in pixels while the node keeps its size in points: 394 x 700 points at
    // scale 1.5 give 591 x 1050 pixels.
    int w = static_cast<int>(std::lround(widthPoints * s)),
        h = static_cast<int>(std::lround(heightPoints * s));
    return autoreleased(
        new RenderTexture(w, h, s, Size(static_cast<float>(widthPoints), static_cast<float>(heightPoints))));
}

void RenderTexture::begin() {
    beginWithClear(0, 0, 0, 1);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // Clearing would change the picture while the worker is still encoding it.
    waitForSave();
    auto byte = [](float f) {
        // Clamped to 0..1 first, so the result fits a byte: 0.5 gives 127.5, rounded to 128, and
        // 1.7 gives 255.
        return static_cast<std::uint8_t>(std::lround((f < 0 ? 0 : f > 1 ? 1 : f) * 255));
    };
    renderer_.clear(Color4B(byte(r), byte(g), byte(b), byte(a)));
    drawing_ = true;
}

void RenderTexture::visit(Node* node) {
    if (!drawing_ || !node) return;
    // The node's parent transform places it as in its tree.
    Node* parent = node->getParent();
    // The renderer applies the node's own transform itself, so it gets the parent's world
    // transform; passing the node's would apply it twice.
    renderer_.visit(node, parent ? parent->nodeToWorldTransform() : AffineTransform::Identity());
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    // A caller that keeps the earlier texture past this point needs its own retain. An end()
    // without a begin() returns above and leaves the cache alone.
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

// Shared by the caller's handles, the texture's saving_ and the worker's job, so it lasts until
// the last of them lets go. The mutex guards the other fields once the job is posted.
struct RenderTexture::PendingSave::State {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false, written = false;
    std::thread::id writer;
};

bool RenderTexture::PendingSave::done() const {
    // A handle that never belonged to a save counts as done but not written.
    if (!state_) return true;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->done;
}
bool RenderTexture::PendingSave::wait() const {
    if (!state_) return false;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->cv.wait(lock, [&] { return state_->done; });
    return state_->written;
}
bool RenderTexture::PendingSave::written() const {
    if (!state_) return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    // False also while the save is still running; wait() gives the final answer.
    return state_->done && state_->written;
}
std::thread::id RenderTexture::PendingSave::writer() const {
    if (!state_) return {};
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->writer;
}

namespace {

// One thread for the file work handed off the frame thread, started on the
// first job and joined at exit.
class FileWorker {
  public:
    static FileWorker& instance() {
        static FileWorker worker;
        return worker;
    }
    void post(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Started under the lock, so two first callers cannot both start a thread.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        jobs_.push_back(std::move(job));
        wake_.notify_all();
    }
    void waitIdle() {
        std::unique_lock<std::mutex> lock(mutex_);
        // busy_ is needed because the last job has already left the queue while it runs.
        idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
    }
    ~FileWorker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
    }

  private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            // Tested on the queue and not on stop_, so jobs posted before exit are still run
            // before the destructor's join returns.
            if (jobs_.empty()) return;  // stopping with nothing left
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            // Unlocked while the job runs, so post() does not wait for a file to be written.
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    std::thread thread_;
    bool busy_ = false, stop_ = false;
};

}  // namespace

void RenderTexture::waitForSave() {
    if (!saving_) return;
    PendingSave p;
    // Moving the state out leaves saving_ null, so later calls return at once until another save
    // starts.
    p.state_ = std::move(saving_);
    p.wait();
}

RenderTexture::PendingSave RenderTexture::saveToFileInBackground(const std::string& fileName,
                                                                 ImageFormat format) {
    PendingSave pending;
    pending.state_ = std::make_shared<PendingSave::State>();
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..") {
        Log("render texture: not a plain file name");
        // No lock is needed as no other thread has this state yet. wait() on the handle returns
        // false at once, and an earlier save is not waited for.
        pending.state_->done = true;
        return pending;
    }
    // saving_ holds one state only. Replacing it while an earlier save ran would let begin() or
    // the destructor go ahead under that save.
    waitForSave();
    saving_ = pending.state_;
    std::shared_ptr<PendingSave::State> state = pending.state_;
    const Image* image = &renderer_.image();
    const std::string path = PathInWritableFolder(fileName);
    // The job owns its state, path and format; only the picture is borrowed, which the waits on
    // saving_ keep valid.
    FileWorker::instance().post([state, image, path, format] {
        std::string error;
        const bool ok = WriteImageFile(path, *image, format, &error);
        if (!ok) Log("render texture: %s", error.c_str());
        // Taken only after the file work, so done() never blocks for the length of a write. The
        // result, the writer and the done flag change together under it.
        std::lock_guard<std::mutex> lock(state->mutex);
        state->done = true;
        state->written = ok;
        state->writer = std::this_thread::get_id();
        state->cv.notify_all();
    });
    return pending;
}

void RenderTexture::WaitForBackgroundSaves() {
    FileWorker::instance().waitIdle();
}

void RenderTexture::draw(RenderContext& ctx, const AffineTransform& nodeToWorld) {
    auto* vc = dynamic_cast<VisualContext*>(&ctx);
    if (!vc || getOpacity() == 0) return;
    const Image& img = renderer_.image();
    const Size& cs = getContentSize();
    // Stretches the whole pixel picture over the content box in points. The node's opacity goes in
    // as the tint's alpha, and white leaves the colours as they are.
    vc->drawImage(nodeToWorld, Rect(0, 0, cs.width, cs.height),
                  PixelView{img.rgba.data(), img.width, img.height},
                  Rect(0, 0, static_cast<float>(img.width), static_cast<float>(img.height)),
                  Color4B(255, 255, 255, getOpacity()), false, false, BlendMode::Normal);
}

}  // namespace engine
