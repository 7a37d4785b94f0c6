#include "platform/desktop/DesktopWindow.h"

#ifdef EF_HAVE_SDL2
#include <SDL.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"

namespace engine {

std::optional<Vec2> DesignPoint(int x, int y, int designW, int designH) {
    if (x < 0 || y < 0 || x >= designW || y >= designH) return std::nullopt;
    return Vec2(static_cast<float>(x), static_cast<float>(designH - y));
}

#ifdef EF_HAVE_SDL2
void RouteSdlLog() {
    SDL_LogSetOutputFunction(
        [](void*, int, SDL_LogPriority, const char* message) { Log("SDL: %s", message ? message : ""); },
        nullptr);
}

namespace {

class SdlWindow : public DesktopWindow {
  public:
    ~SdlWindow() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open(int designW, int designH, const std::string& title, std::string* error) {
        designW_ = designW;
        designH_ = designH;
        // Where the display cannot be opened SDL falls back to drivers that
        // show nothing; only the display drivers are tried unless one is
        // chosen, and an invisible one is taken only when asked for.
        RouteSdlLog();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (!asked || !*asked)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(error);
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
            !(asked && !std::strcmp(asked, driver))) {
            if (error)
                *error =
                    "no display could be opened (SDL offered only its " + std::string(driver) + " driver)";
            return false;
        }
        SDL_Rect usable{0, 0, designW, designH};
        SDL_GetDisplayUsableBounds(0, &usable);
        float fit = std::min(usable.w * 0.95f / designW, usable.h * 0.9f / designH);
        float scale = std::max(0.5f, std::min(2.0f, fit));
        int w = static_cast<int>(designW * scale), h = static_cast<int>(designH * scale);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return fail(error);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return fail(error);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        // Letterboxed to the design size; mouse events arrive in design points.
        SDL_RenderSetLogicalSize(renderer_, designW, designH);
        return true;
    }

    std::vector<WindowEvent> poll() override {
        std::vector<WindowEvent> out;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    out.push_back({WindowEvent::Close});
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                        out.push_back({WindowEvent::Close});
                    else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                             e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                        out.push_back({WindowEvent::Redraw});
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // A press in the letterbox bars is not a touch.
                    if (e.button.button == SDL_BUTTON_LEFT &&
                        DesignPoint(e.button.x, e.button.y, designW_, designH_)) {
                        down_ = true;
                        out.push_back(touch(WindowEvent::TouchDown, e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (down_) out.push_back(touch(WindowEvent::TouchMove, e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && down_) {
                        down_ = false;
                        out.push_back(touch(WindowEvent::TouchUp, e.button.x, e.button.y));
                    }
                    break;
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                        e.key.keysym.sym == SDLK_AC_BACK)
                        out.push_back({WindowEvent::Back});
                    else if (e.key.keysym.sym == SDLK_F12)
                        out.push_back({WindowEvent::Screenshot});
                    break;
                default:
                    break;
            }
        }
        return out;
    }

    void present(const Image& frame) override {
        if (frame.empty()) return;
        if (!texture_ || texW_ != frame.width || texH_ != frame.height) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                         frame.width, frame.height);
            texW_ = frame.width;
            texH_ = frame.height;
        }
        if (!texture_) return;
        SDL_UpdateTexture(texture_, nullptr, frame.rgba.data(), frame.width * 4);
        presentAgain();
    }

    void presentAgain() override {
        if (!texture_) return;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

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
    // A touch that began on the picture follows the mouse to its edge.
    WindowEvent touch(WindowEvent::Type type, int x, int y) const {
        WindowEvent ev;
        ev.type = type;
        ev.x = std::clamp(static_cast<float>(x), 0.0f, static_cast<float>(designW_));
        ev.y = std::clamp(static_cast<float>(designH_ - y), 0.0f, static_cast<float>(designH_));
        return ev;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
    int designW_ = 0, designH_ = 0;
    bool down_ = false;
};

}  // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::Open(int designW, int designH, const std::string& title,
                                                   std::string* error) {
    auto w = std::make_unique<SdlWindow>();
    if (!w->open(designW, designH, title, error)) return nullptr;
    return w;
}

bool DesktopWindow::ShowError(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

#else

void RouteSdlLog() {}

std::unique_ptr<DesktopWindow> DesktopWindow::Open(int, int, const std::string&, std::string* error) {
    if (error) *error = "this build has no SDL2 window";
    return nullptr;
}

bool DesktopWindow::ShowError(const std::string&, const std::string&) {
    return false;
}

#endif

}  // namespace engine
