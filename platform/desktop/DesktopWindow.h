#pragma once
// The desktop window (SDL2): shows the running scene letterboxed to fit with
// its aspect kept, and turns the mouse, the wheel, the keys and the window's
// own state (minimised, hidden, out of focus) into the game's input.
// Built without SDL2, Open() always fails.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Geometry.h"
#include "platform/visuals/Image.h"

namespace engine {

class Node;

struct WindowEvent {
    // Background: the window was minimised, hidden or lost the focus;
    // Foreground: it is back (one of each a change, never two in a row).
    // Wheel: the mouse wheel turned over the picture (dx, dy in notches,
    // positive right and away from the player).
    enum Type { TouchDown, TouchMove, TouchUp, Back, Screenshot, Close, Background, Foreground, Wheel };
    Type type = Close;
    // Design points, origin bottom left (touch and wheel events only).
    float x = 0, y = 0;
    float dx = 0, dy = 0;
};

// A point of the window in design pixels (the letterboxed picture, origin
// top left) as design points (origin bottom left); nothing when it falls in
// the bars beside or above the picture.
std::optional<Vec2> DesignPoint(int x, int y, int designW, int designH);

// Where the picture goes in an output of outW x outH pixels: the largest
// rectangle of the design's aspect, centred (the rest are black bars).
struct Letterbox {
    int x = 0, y = 0, w = 0, h = 0;
    float scale = 1;  // output pixels per design point
    bool operator==(const Letterbox& o) const {
        return x == o.x && y == o.y && w == o.w && h == o.h && scale == o.scale;
    }
};
Letterbox FitPicture(int outW, int outH, int designW, int designH);
// An output pixel position as design points (origin bottom left); nothing in
// the bars.
std::optional<Vec2> PicturePoint(float x, float y, const Letterbox& box, int designW, int designH);

// SDL's own messages go to the engine log (not to stderr).
void RouteSdlLog();

// How a window draws its frames: Gpu through SDL's accelerated renderer,
// Software by the engine's renderer at the window's pixel size; Auto takes
// the GPU where the renderer is a hardware one.
enum class RenderPath { Auto, Gpu, Software };

class DesktopWindow {
  public:
    // A window for a design of designW x designH points, sized to fit the
    // display. nullptr (and *error) when there is no display, SDL would only
    // give an invisible (offscreen or dummy) one, or there is no SDL2.
    static std::unique_ptr<DesktopWindow> Open(int designW, int designH, const std::string& title,
                                               RenderPath path = RenderPath::Auto,
                                               std::string* error = nullptr);
    // A modal error box with one button, shown before (or after) any window
    // exists (it returns when the player closes it). False when it could not
    // be shown.
    static bool ShowError(const std::string& title, const std::string& text);
    virtual ~DesktopWindow() = default;

    // Input since the last call.
    virtual std::vector<WindowEvent> poll() = 0;
    // Draws the scene when what it shows changed since the last frame drawn
    // or the window needs it again (uncovered, resized, back from minimised);
    // nothing while the window is hidden or minimised. True when it drew.
    virtual bool showFrame(Node* scene) = 0;
    // Not hidden, not minimised.
    virtual bool shown() const = 0;
    // What the window shows of the game (the picture, bars left out) with
    // the scene as it stands.
    virtual Image capture(Node* scene) = 0;
    // A modal box over the window; returns when the player closed it.
    virtual void showMessage(const std::string& title, const std::string& text) = 0;
    // "gpu" or "software", and what SDL's renderer said it was.
    virtual std::string describePath() const = 0;
    virtual RenderPath path() const = 0;
    // Window size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
};

}  // namespace engine
