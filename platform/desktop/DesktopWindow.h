#pragma once
// The desktop window (SDL2): shows the renderer's frame scaled to fit with
// its aspect kept, and turns the mouse and keys into the game's input.
// Built without SDL2, Open() always fails.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Geometry.h"
#include "platform/visuals/Image.h"

namespace engine {

struct WindowEvent {
    // Redraw: the window was uncovered or resized, so the last frame must be
    // shown again.
    enum Type { TouchDown, TouchMove, TouchUp, Back, Screenshot, Close, Redraw };
    Type type = Close;
    // Design points, origin bottom left (touch events only).
    float x = 0, y = 0;
};

// A point of the window in design pixels (the letterboxed picture, origin
// top left) as design points (origin bottom left); nothing when it falls in
// the bars beside or above the picture.
std::optional<Vec2> DesignPoint(int x, int y, int designW, int designH);

// SDL's own messages go to the engine log (not to stderr).
void RouteSdlLog();

class DesktopWindow {
  public:
    // A window for a design of designW x designH points, sized to fit the
    // display. nullptr (and *error) when there is no display, SDL would only
    // give an invisible (offscreen or dummy) one, or there is no SDL2.
    static std::unique_ptr<DesktopWindow> Open(int designW, int designH, const std::string& title,
                                               std::string* error = nullptr);
    // A modal error box with one button, shown before any window exists (it
    // returns when the player closes it). False when it could not be shown.
    static bool ShowError(const std::string& title, const std::string& text);
    virtual ~DesktopWindow() = default;

    // Input since the last call.
    virtual std::vector<WindowEvent> poll() = 0;
    // Shows a frame (any size; it is scaled to the window).
    virtual void present(const Image& frame) = 0;
    // Shows the last frame again (after a Redraw event).
    virtual void presentAgain() = 0;
    // Window size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
};

}  // namespace engine
