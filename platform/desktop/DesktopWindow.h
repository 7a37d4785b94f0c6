#pragma once
// The desktop window (SDL2): shows the renderer's frame scaled to fit with
// its aspect kept, and turns the mouse and keys into the game's input.
// Built without SDL2, Open() always fails.

#include <memory>
#include <string>
#include <vector>

#include "platform/visuals/Image.h"

namespace engine {

struct WindowEvent {
    enum Type { TouchDown, TouchMove, TouchUp, Back, Screenshot, Close };
    Type type = Close;
    // Design points, origin bottom left (touch events only).
    float x = 0, y = 0;
};

class DesktopWindow {
public:
    // A window for a design of designW x designH points, sized to fit the
    // display. nullptr (and *error) when there is no display or no SDL2.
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
    // Window size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
};

}  // namespace engine
