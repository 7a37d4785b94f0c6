/*
 * Opens the desktop window, turns SDL events into touches, wheel, keys and background changes for
 * the game, and presents the scene letterboxed at its design proportions. Opening settles on one
 * of two ways to draw: a GpuPainter over an SDL renderer, or a RectRedraw copied into the window's
 * own surface. After that, poll() updates the flags for visibility, focus and forced redraw, and
 * showFrame() reads them, records the scene and presents it when its signature, its place or the
 * redraw flag calls for it. The same letterbox arithmetic places the picture and maps mouse
 * positions back, so drawing and input agree after a resize. Without SDL2 the entry points remain
 * and report failure.
 */
#include "platform/desktop/DesktopWindow.h"

#ifdef EF_HAVE_SDL2
#include <SDL.h>

#include "platform/desktop/SdlApi.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/desktop/GpuPainter.h"
#include "platform/desktop/RectRedraw.h"
#include "platform/scene/Node.h"
#include "platform/visuals/FrameSignature.h"
#include "platform/visuals/Renderer.h"

namespace engine {

// Turns a pixel position counted from the top left into a point counted from the bottom left. With
// a height of 640, row 0 gives y = 640 and row 639 gives y = 1. Positions outside the design area
// give nullopt.
std::optional<Vec2> DesignPoint(int x, int y, int designW, int designH) {
    if (x < 0 || y < 0 || x >= designW || y >= designH) return std::nullopt;
    return Vec2(static_cast<float>(x), static_cast<float>(designH - y));
}

// Finds the largest centred box with the design's proportions. A 960 x 640 design in 1920 x 1080
// has ratios 2 and 1.6875; the smaller wins, so the box is 1620 x 1080 at x = 150, y = 0. A size
// of zero or less returns the default box, and callers test its width and height before using it.
Letterbox FitPicture(int outW, int outH, int designW, int designH) {
    Letterbox box;
    if (outW <= 0 || outH <= 0 || designW <= 0 || designH <= 0) return box;
    box.scale = std::min(static_cast<float>(outW) / designW, static_cast<float>(outH) / designH);
    // Rounding could give 0 for a tiny output or one pixel more than fits; the clamp keeps the box
    // at least one pixel and inside the output.
    box.w = std::clamp(static_cast<int>(std::lround(designW * box.scale)), 1, outW);
    box.h = std::clamp(static_cast<int>(std::lround(designH * box.scale)), 1, outH);
    box.x = (outW - box.w) / 2;
    box.y = (outH - box.h) / 2;
    return box;
}

// The inverse of FitPicture for one output pixel, with y turned to point up. In a 1620 x 1080 box
// at x = 150 for a 960 x 640 design, pixel (960, 540) gives dx = 810 * 960 / 1620 = 480 and dy =
// 320, so the point is (480, 320).
std::optional<Vec2> PicturePoint(float x, float y, const Letterbox& box, int designW, int designH) {
    if (box.w <= 0 || box.h <= 0) return std::nullopt;
    const float dx = (x - box.x) * designW / box.w, dy = (y - box.y) * designH / box.h;
    // Written as a negated "inside" test so that a NaN coordinate is refused too. A position in
    // the bars fails here.
    if (!(dx >= 0 && dy >= 0 && dx < designW && dy < designH)) return std::nullopt;
    return Vec2(dx, designH - dy);
}

#ifdef EF_HAVE_SDL2
// Replaces SDL's own log output for the whole process; open() calls it before SDL's video starts,
// so messages from the start-up reach the engine log.
void RouteSdlLog() {
    SDL_LogSetOutputFunction(
        [](void*, int, SDL_LogPriority, const char* message) { Log("SDL: %s", message ? message : ""); },
        nullptr);
}

namespace {

// Whether the machine has a GPU SDL's renderer could use: on Linux a DRM
// render node; elsewhere assumed.
bool MayHaveGpu() {
#ifdef __linux__
    // With an error code a missing /dev/dri gives an empty iteration instead of an exception, and
    // the answer is then false.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

// CPU time used by the calling thread, not elapsed time: waiting for the display does not count.
// Only differences between two calls on the same thread mean anything.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1.0e9;
}

// The window's icon: an ember on a dark tile, 32 x 32.
SDL_Surface* MakeIcon(std::vector<std::uint8_t>& pixels) {
    constexpr int kSide = 32;
    // Zero alpha everywhere first: pixels outside the tile are skipped below and stay transparent.
    pixels.assign(kSide * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = &pixels[(y * kSide + x) * 4];
            const float cx = x + 0.5f - 16, cy = y + 0.5f - 16;
            // Pixel centres run from -15.5 to 15.5, so this leaves out exactly the outermost ring
            // of pixels.
            const bool tile = std::fabs(cx) < 15 && std::fabs(cy) < 15;
            if (!tile) continue;
            p[0] = 40, p[1] = 22, p[2] = 18, p[3] = 255;
            // A flame: a circle below, narrowing to a point above.
            const float fy = cy + 4;
            // Above the circle's centre the half-width shrinks by 0.75 per row: at fy = -4 it is 9
            // - 3 = 6, and it would reach 0 at fy = -12. There d is the sideways distance alone,
            // which gives straight edges instead of an arc.
            const float r = fy > 0 ? 9.0f : 9.0f + fy * 0.75f;
            const float d = fy > 0 ? std::sqrt(cx * cx + fy * fy) : std::fabs(cx);
            if (r > 0 && d < r) {
                // Heat is 1 on the axis or centre and falls to 0 at the edge, so the colour goes
                // from pale yellow inside to red-orange outside.
                const float heat = 1 - d / r;
                p[0] = 255;
                p[1] = static_cast<std::uint8_t>(90 + 150 * heat);
                p[2] = static_cast<std::uint8_t>(20 + 120 * heat * heat);
            }
        }
    }
    // The surface borrows the vector's memory without copying it, so the caller must keep the
    // pixels alive and unchanged in size until the surface is freed.
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSide, kSide, 32, kSide * 4,
                                              SDL_PIXELFORMAT_RGBA32);
}

// The SDL window. Exactly one drawing path is set up by open(): with gpu_ present frames go
// through renderer_, otherwise through soft_ and the window surface. Events change flags only; the
// pictures are made in showFrame() and capture().
class SdlWindow : public DesktopWindow {
  public:
    // Also runs after an open() that failed halfway, hence the null tests. The painter was built
    // on the renderer and the renderer on the window, so they are released in that order. A frame
    // count above zero also implies that gpu_ exists.
    ~SdlWindow() override {
        if (gpuFrames_ > 0)
            Log("window: %lu frames drawn by the gpu, %.3f ms of the game's CPU each (walk and submission), "
                "%zu "
                "textures, %lu uploads",
                gpuFrames_, gameCpu_ * 1000 / gpuFrames_, gpu_->textures(), gpu_->uploads());
        gpu_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Starts SDL video, creates the window and picks the drawing path. On false the object holds
    // whatever was created so far and its destructor releases it.
    bool open(int designW, int designH, const std::string& title, RenderPath path, std::string* error) {
        designW_ = designW;
        designH_ = designH;
        // Where the display cannot be opened SDL falls back to drivers that
        // show nothing; only the display drivers are tried unless one is
        // chosen, and an invisible one is taken only when asked for.
        RouteSdlLog();
        // An empty variable counts as unset. The value is kept because the driver check below
        // accepts an invisible driver when this very name was asked for.
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (!asked || !*asked)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
        // Leaving the window or minimising it is the app's background: the
        // game decides, SDL does not minimise a full-screen window by itself.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(error);
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
            !(asked && !std::strcmp(asked, driver))) {
            if (error)
                *error =
                    "no display could be opened (SDL offered only its " + std::string(driver) + " driver)";
            return false;
        }
        // Preset to the design size, so a failed bounds query still leaves usable numbers.
        SDL_Rect usable{0, 0, designW, designH};
        SDL_GetDisplayUsableBounds(0, &usable);
        // Leaves a margin for frame and title bar, then limits the scale to 0.5 to 2. A 960 x 640
        // design on a usable 3840 x 2080 could grow by about 2.9, is held at 2, and opens at 1920
        // x 1280.
        float fit = std::min(usable.w * 0.95f / designW, usable.h * 0.9f / designH);
        float scale = std::max(0.5f, std::min(2.0f, fit));
        int w = static_cast<int>(designW * scale), h = static_cast<int>(designH * scale);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return fail(error);
        // Half the design size keeps every button large enough to hit.
        SDL_SetWindowMinimumSize(window_, designW / 2, designH / 2);
        // Declared outside the if so that the pixels outlive the surface that points into them.
        // SDL keeps its own copy of the icon, so the surface can be freed at once.
        std::vector<std::uint8_t> iconPixels;
        if (SDL_Surface* icon = MakeIcon(iconPixels)) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
        // The GPU where SDL's renderer is a hardware one (or when asked);
        // else the engine's renderer straight into the window's surface.
        // Without a GPU device there is no hardware renderer to find, and
        // starting OpenGL only to learn it costs the first frame a third of
        // a second.
        if (path == RenderPath::Gpu || (path == RenderPath::Auto && MayHaveGpu())) {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
            SDL_RendererInfo info;
            if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name)
                rendererName_ = info.name;
            // Asked right after the renderer is created, because the query needs the OpenGL
            // context that creation leaves current.
            const std::string gl = renderer_ ? GlRenderer() : "";
            if (!gl.empty()) rendererName_ += ", " + gl;
            // Two ways to be a CPU renderer: SDL's own one by its name, or an OpenGL driver that
            // rasterizes on the CPU. An explicit request for the GPU path accepts either.
            const bool hardware = renderer_ && rendererName_.rfind("software", 0) != 0 && !SoftwareGl(gl);
            if (renderer_ && (hardware || path == RenderPath::Gpu)) {
                path_ = RenderPath::Gpu;
                gpu_ = std::make_unique<GpuPainter>(renderer_);
                // Returns before any window surface is fetched: SDL does not allow a window's
                // surface and a renderer on it to be used together.
                return true;
            }
            // The rejected renderer must go before the window surface is used below. Its name
            // stays in rendererName_ so that describePath() can tell what was found.
            if (renderer_) SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
        // An explicit GPU request also ends up here when no renderer could be created; path() then
        // tells the caller what it really got.
        path_ = RenderPath::Software;
        if (rendererName_.empty() && path == RenderPath::Auto) rendererName_ = "not tried: no GPU device";
        // The window's own framebuffer (shared memory on X11), not a
        // texture SDL would stretch through its renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!SDL_GetWindowSurface(window_)) return fail(error);
        if (rendererName_.empty()) rendererName_ = "none";
        return true;
    }

    // Drains SDL's queue and returns the events in order, with at most one background or
    // foreground change at the end. A TouchMove or TouchUp is sent only after a TouchDown, which
    // down_ keeps track of.
    std::vector<WindowEvent> poll() override {
        std::vector<WindowEvent> out;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    out.push_back({WindowEvent::Close});
                    break;
                case SDL_WINDOWEVENT:
                    windowEvent(e.window, out);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // A press in the letterbox bars is not a touch.
                    if (e.button.button == SDL_BUTTON_LEFT && designPoint(e.button.x, e.button.y)) {
                        down_ = true;
                        out.push_back(touch(WindowEvent::TouchDown, e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (down_) out.push_back(touch(WindowEvent::TouchMove, e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    // A release is reported wherever the mouse is, bars included, so that a touch
                    // the game saw begin also ends.
                    if (e.button.button == SDL_BUTTON_LEFT && down_) {
                        down_ = false;
                        out.push_back(touch(WindowEvent::TouchUp, e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEWHEEL: {
                    // Wheel events that SDL makes from a touch device are left out.
                    if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                    auto p = designPoint(e.wheel.mouseX, e.wheel.mouseY);
                    if (!p) break;
                    // With reversed scrolling SDL reports the deltas with the opposite sign; the
                    // flip brings both settings to one direction.
                    const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                    WindowEvent ev;
                    ev.type = WindowEvent::Wheel;
                    ev.x = p->x;
                    ev.y = p->y;
                    ev.dx = e.wheel.preciseX * flip;
                    ev.dy = e.wheel.preciseY * flip;
                    if (ev.dx != 0 || ev.dy != 0) out.push_back(ev);
                    break;
                }
                case SDL_KEYDOWN: {
                    // A held key repeats its key-down event; without this test holding Escape
                    // would send many Back events and holding F11 would keep switching modes.
                    if (e.key.repeat) break;
                    const SDL_Keycode key = e.key.keysym.sym;
                    if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK)
                        out.push_back({WindowEvent::Back});
                    else if (key == SDLK_F12)
                        out.push_back({WindowEvent::Screenshot});
                    else if (key == SDLK_F11 ||
                             ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))
                        toggleFullScreen();
                    break;
                }
                default:
                    break;
            }
        }
        // One change of the whole state a poll: a focus that leaves and
        // comes back at once (a message box of our own) is no change.
        const bool away = hidden_ || minimised_ || !focused_;
        if (away != away_) {
            away_ = away;
            out.push_back({away ? WindowEvent::Background : WindowEvent::Foreground});
            if (away) {
                Log("window: in the background (%s)", hidden_      ? "hidden"
                                                      : minimised_ ? "minimised"
                                                                   : "out of focus");
                // Counted from zero for each stay in the background; showFrame() adds to them and
                // the foreground message reports them.
                awayFrames_ = hiddenFrames_ = 0;
            } else {
                Log("window: back in the foreground after %ld frames (%ld of them hidden or minimised)",
                    awayFrames_, hiddenFrames_);
                redraw_ = true;
            }
        }
        return out;
    }

    // Focus is left out on purpose of the test: a visible window that lost the focus is in the
    // background for the game but is still drawn.
    bool shown() const override { return !hidden_ && !minimised_; }

    // Presents the scene if needed and returns true only when the picture is new. A repeat forced
    // by redraw_, such as after an expose event, is presented but returns false.
    bool showFrame(Node* scene) override {
        if (away_) ++awayFrames_;
        if (!shown()) {
            ++hiddenFrames_;
            return false;
        }
        const Letterbox box = letterbox();
        if (box.w <= 0 || box.h <= 0) return false;
        // Taken before the scene is recorded so that the walk over the nodes is part of the
        // measured cost.
        const double cpuBefore = ThreadCpuSeconds();
        // Moves count exactly where the picture is redrawn in parts.
        frame_.record(scene, box.w, box.h, box.scale, !gpu_);
        // Mixing in the scene's address makes a switch to another scene count as a change even
        // where both record the same content.
        const std::uint64_t signature = frame_.signature() ^ reinterpret_cast<std::uintptr_t>(scene);
        const bool changed = !drawnOnce_ || signature != signature_ || !(box == box_);
        if (!changed && !redraw_) return false;
        signature_ = signature;
        if (gpu_)
            presentGpu(box, nullptr, cpuBefore);
        else
            presentSoftware(scene, box);
        if (!drawnOnce_) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            Log("window: first frame presented at %.3f ms of the monotonic clock",
                now.tv_sec * 1000.0 + now.tv_nsec / 1.0e6);
        }
        // These are updated after presenting because presentSoftware() compares the new box with
        // box_ and reads redraw_ to decide on a whole repaint.
        drawnOnce_ = true;
        redraw_ = false;
        box_ = box;
        return changed;
    }

    // Returns the picture without the letterbox bars, or an empty Image when there is none. The
    // software path hands back the last picture it drew and does not draw the scene passed in; the
    // GPU path records and draws that scene again, and presents it as well.
    Image capture(Node* scene) override {
        const Letterbox box = letterbox();
        if (box.w <= 0 || box.h <= 0) return Image();
        if (!gpu_) {
            // Before the first frame, or after a resize that has not been drawn yet, there is no
            // picture of the current size.
            if (!soft_ || soft_->width() != box.w || soft_->height() != box.h) return Image();
            return soft_->image();
        }
        frame_.record(scene, box.w, box.h, box.scale);
        Image picture(box.w, box.h);
        presentGpu(box, &picture, ThreadCpuSeconds());
        return picture;
    }

    void showMessage(const std::string& title, const std::string& text) override {
        const int shownBefore =
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), window_);
        if (shownBefore != 0) Log("window: the message box could not be shown (%s)", SDL_GetError());
        // The box took the focus for a moment: that was no leaving of the
        // window.
        SDL_PumpEvents();
        // The pump first moves waiting system events into SDL's queue, so that the flush catches
        // them. It drops window events of every kind, expose events included, which is why the
        // focus is set by hand and a redraw is forced.
        SDL_FlushEvent(SDL_WINDOWEVENT);
        focused_ = true;
        // Some focus events arrive late; windowEvent() ignores a focus loss for the next 500 ms.
        ignoreFocusUntil_ = SDL_GetTicks() + 500;
        redraw_ = true;
    }

    std::string describePath() const override {
        return std::string(path_ == RenderPath::Gpu ? "gpu" : "software") + " (SDL renderer " +
               rendererName_ + ")";
    }
    RenderPath path() const override { return path_; }

    // In window coordinates, the unit of mouse events; on a high-DPI display the output has more
    // pixels than this, see outputSize().
    int width() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return w;
    }
    int height() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return h;
    }

  private:
    static bool fail(std::string* error) {
        if (error) *error = SDL_GetError();
        return false;
    }

    // Records window changes as flags. poll() derives background and foreground from them after
    // the whole queue is read; only a close request is passed on directly.
    void windowEvent(const SDL_WindowEvent& w, std::vector<WindowEvent>& out) {
        switch (w.event) {
            case SDL_WINDOWEVENT_CLOSE:
                out.push_back({WindowEvent::Close});
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            // The shown pixels may be gone or of the wrong size although the scene is unchanged,
            // so the signature alone would not cause a new frame.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                redraw_ = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimised_ = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                minimised_ = false;
                redraw_ = true;
                break;
            case SDL_WINDOWEVENT_HIDDEN:
                hidden_ = true;
                break;
            case SDL_WINDOWEVENT_SHOWN:
                hidden_ = false;
                redraw_ = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // The comparison works on the difference of the tick counts, so it also holds when
                // the 32-bit counter wraps around during the wait.
                if (!SDL_TICKS_PASSED(SDL_GetTicks(), ignoreFocusUntil_)) break;
                focused_ = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused_ = true;
                break;
            default:
                break;
        }
    }

    // Uses the desktop's own resolution, so the display mode stays and the letterbox scales the
    // picture to the new size.
    void toggleFullScreen() {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            Log("window: full screen could not be %s (%s)", full ? "left" : "entered", SDL_GetError());
        redraw_ = true;
    }

    // The window's size in pixels.
    void outputSize(int& w, int& h) const {
        // If a query fails the sizes stay zero, FitPicture() returns its default box, and the
        // callers have a case for that.
        w = h = 0;
        if (renderer_)
            SDL_GetRendererOutputSize(renderer_, &w, &h);
        else
            SDL_GetWindowSizeInPixels(window_, &w, &h);
    }

    // Computed afresh at each use instead of being stored, so input between a resize and the next
    // frame already uses the new size.
    Letterbox letterbox() const {
        int w = 0, h = 0;
        outputSize(w, h);
        return FitPicture(w, h, designW_, designH_);
    }

    // A window position (window coordinates) in design points.
    std::optional<Vec2> designPoint(float x, float y) const {
        // Mouse positions come in window coordinates, the box is in pixels. In a window 800 wide
        // with 1600 pixels, x = 100 becomes pixel 200 before the bars are taken off.
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        outputSize(pw, ph);
        if (ww <= 0 || wh <= 0) return std::nullopt;
        return PicturePoint(x * pw / ww, y * ph / wh, letterbox(), designW_, designH_);
    }

    // A touch that began on the picture follows the mouse to its edge.
    WindowEvent touch(WindowEvent::Type type, int x, int y) const {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        outputSize(pw, ph);
        const Letterbox box = letterbox();
        WindowEvent ev;
        ev.type = type;
        if (ww <= 0 || wh <= 0 || box.w <= 0 || box.h <= 0) return ev;
        const float px = static_cast<float>(x) * pw / ww, py = static_cast<float>(y) * ph / wh;
        // Unlike designPoint(), which refuses positions off the picture, this holds them at the
        // border: dragging past the left edge gives x = 0, past the bottom y = 0.
        ev.x = std::clamp((px - box.x) * designW_ / box.w, 0.0f, static_cast<float>(designW_));
        ev.y = std::clamp(designH_ - (py - box.y) * designH_ / box.h, 0.0f, static_cast<float>(designH_));
        return ev;
    }

    // The GPU path draws every call of the frame; into `picture` as well
    // (read back before the present) when one is given.
    // cpuBefore: the thread's CPU time before the frame was recorded; the
    // game's part of a frame (the walk and the submission, not the driver's
    // present) is counted.
    void presentGpu(const Letterbox& box, Image* picture, double cpuBefore) {
        // The clip rectangle is renderer state that lasts from frame to frame, so it is removed
        // before drawing starts.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Black over the whole output; what the picture does not cover afterwards is the bars.
        SDL_RenderClear(renderer_);
        gpu_->draw(frame_, box.x, box.y);
        // Stopped here so that neither the read-back nor the present is counted.
        gameCpu_ += ThreadCpuSeconds() - cpuBefore;
        if (++gpuFrames_ % 600 == 0) logGpuFrames();
        if (picture) {
            SDL_Rect r{box.x, box.y, box.w, box.h};
            // Has to come before the present, after which the back buffer's content is undefined.
            // The picture must already measure box.w x box.h, since rows are written box.w * 4
            // bytes apart; a failed read turns it into an empty Image.
            if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, picture->rgba.data(),
                                     box.w * 4) != 0)
                *picture = Image();
        }
        SDL_RenderPresent(renderer_);
    }

    // An average since the window opened, captures included. Callers make sure that at least one
    // frame was counted, as it divides by that number.
    void logGpuFrames() const {
        Log("window: %lu frames drawn by the gpu, %.3f ms of the game's CPU each (walk and submission), %zu "
            "textures, %lu uploads",
            gpuFrames_, gameCpu_ * 1000 / static_cast<double>(gpuFrames_), gpu_->textures(), gpu_->uploads());
    }

    // The software path redraws the rectangles that changed and hands only
    // those to the display.
    void presentSoftware(Node* scene, const Letterbox& box) {
        // Fetched for every frame because SDL replaces the surface when the window is resized; a
        // pointer kept from earlier could be stale.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        // A new surface or a moved box holds none of the earlier picture, so redrawing just the
        // changed rectangles would leave the rest blank or misplaced.
        bool whole = redraw_ || !(box == box_) || surface != surface_;
        // The scale is compared too: rounding can give the same pixel size for two slightly
        // different scales.
        if (!soft_ || soft_->width() != box.w || soft_->height() != box.h || soft_->scale() != box.scale) {
            soft_ = std::make_unique<RectRedraw>(box.w, box.h, box.scale);
            whole = true;
        }
        if (whole) soft_->invalidate();
        const std::vector<PixelBox>& drawn = soft_->draw(scene, frame_);
        const Image& img = soft_->image();
        std::vector<SDL_Rect> rects;
        if (whole) {
            // The bars too.
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            // One rectangle covers the whole surface, so the loop below adds none of its own in
            // this case.
            rects.push_back(SDL_Rect{0, 0, surface->w, surface->h});
        }
        for (const PixelBox& b : drawn) {
            // The boxes are in picture pixels. They are cut to the image, and one that would reach
            // past the surface is skipped, since the conversion below writes straight into its
            // memory.
            const PixelBox in = b.intersect(PixelBox{0, 0, img.width, img.height});
            if (in.empty() || box.x + in.x1 > surface->w || box.y + in.y1 > surface->h) continue;
            // Rows are pitch bytes apart, which may be more than width times pixel size. With the
            // box at x = 150, a rectangle starting at 10 and 4 bytes a pixel, writing starts 640
            // bytes into the row.
            auto* dst = static_cast<std::uint8_t*>(surface->pixels) +
                        static_cast<std::size_t>(box.y + in.y0) * surface->pitch +
                        static_cast<std::size_t>(box.x + in.x0) * surface->format->BytesPerPixel;
            // Converts from the engine's RGBA bytes to the display's format while copying. The
            // source step is a full image row, as the rectangle is a part of the image.
            SDL_ConvertPixels(in.x1 - in.x0, in.y1 - in.y0, SDL_PIXELFORMAT_RGBA32, img.pixel(in.x0, in.y0),
                              img.width * 4, surface->format->format, dst, surface->pitch);
            if (!whole) rects.push_back(SDL_Rect{box.x + in.x0, box.y + in.y0, in.x1 - in.x0, in.y1 - in.y0});
        }
        // With nothing changed there is nothing to hand to the display.
        if (!rects.empty())
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        surface_ = surface;
    }

    // What the OpenGL driver says it is ("" for another renderer).
    static std::string GlRenderer() {
        using GetString = const unsigned char* (*)(unsigned int);
        auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        // glGetString needs a current context; a renderer that is not OpenGL may have none.
        if (!get || !SDL_GL_GetCurrentContext()) return "";
        const unsigned char* name = get(0x1F01);  // GL_RENDERER
        return name ? reinterpret_cast<const char*>(name) : "";
    }
    // Mesa's and others' rasterizers on the CPU.
    static bool SoftwareGl(const std::string& gl) {
        for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"})
            if (gl.find(cpu) != std::string::npos) return true;
        return false;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string rendererName_;
    RenderPath path_ = RenderPath::Software;
    int designW_ = 0, designH_ = 0;
    // True from a press on the picture until the left button is released.
    bool down_ = false;
    // The first three follow the window events; away_ is the combined state last announced to the
    // game, so poll() can tell a change.
    bool hidden_ = false, minimised_ = false, focused_ = true, away_ = false;
    Uint32 ignoreFocusUntil_ = 0;
    long awayFrames_ = 0, hiddenFrames_ = 0;
    // Asks for one whole frame even if the scene is unchanged; showFrame() clears it after
    // presenting.
    bool redraw_ = true;
    bool drawnOnce_ = false;
    // The signature, and below it the box, of the last frame shown, against which the next one is
    // compared.
    std::uint64_t signature_ = 0;
    FrameRecorder frame_;
    Letterbox box_;
    std::unique_ptr<GpuPainter> gpu_;
    double gameCpu_ = 0;
    unsigned long gpuFrames_ = 0;
    std::unique_ptr<RectRedraw> soft_;
    // Owned by the window and not freed here; kept only to notice that SDL has handed out another
    // surface.
    SDL_Surface* surface_ = nullptr;
};

}  // namespace

// Returns null on failure with the reason in *error when given; the half-opened window is then
// cleaned up by its destructor.
std::unique_ptr<DesktopWindow> DesktopWindow::Open(int designW, int designH, const std::string& title,
                                                   RenderPath path, std::string* error) {
    auto w = std::make_unique<SdlWindow>();
    if (!w->open(designW, designH, title, path, error)) return nullptr;
    return w;
}

// Has no parent window, so it can be used when none could be opened. False means that the box was
// not shown.
bool DesktopWindow::ShowError(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

#else

void RouteSdlLog() {}

// The same interface for builds without SDL2: callers take the path of a window that could not be
// opened.
std::unique_ptr<DesktopWindow> DesktopWindow::Open(int, int, const std::string&, RenderPath,
                                                   std::string* error) {
    if (error) *error = "this build has no SDL2 window";
    return nullptr;
}

bool DesktopWindow::ShowError(const std::string&, const std::string&) {
    return false;
}

#endif

}  // namespace engine
