#pragma once
// Render-to-texture: an off-screen framebuffer of width x height points at
// the director's content scale.
//
//   RenderTexture* rt = RenderTexture::create(394, 700);
//   rt->begin();  rt->visit(scene);  rt->end();
//   bool written = rt->saveToFile("ScreenShot.jpg", ImageFormat::JPEG);
//
// begin() clears to opaque black (beginWithClear for another colour); visit
// draws a node and its subtree in world coordinates (point (0, 0) is the
// texture's bottom-left corner) and works only between begin and end.
// saveToFile writes into the writable folder and answers whether the file was
// written; the name must be a plain file name (no folders).

#include <memory>
#include <string>
#include <thread>

#include "platform/scene/Node.h"
#include "platform/visuals/Image.h"
#include "platform/visuals/Renderer.h"
#include "platform/visuals/Texture.h"

namespace engine {

class RenderTexture : public Node {
  public:
    // nullptr for an empty size.
    static RenderTexture* create(int widthPoints, int heightPoints);
    ~RenderTexture() override;

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void visit(Node* node);
    void end();
    bool isDrawing() const { return drawing_; }

    const Image& getImage() const { return renderer_.image(); }
    // A texture of the current picture (a new one after each end()).
    Texture2D* getTexture();
    bool saveToFile(const std::string& fileName, ImageFormat format);
    // The same on the file worker thread: the answer comes later; encoding
    // and writing never run on the calling thread. The worker reads the
    // picture in place: the next begin() and the destructor wait for it.
    class PendingSave {
      public:
        // The worker is done with it.
        bool done() const;
        // Blocks until it is done; whether the file was written.
        bool wait() const;
        // Only once done(): whether the file was written.
        bool written() const;
        // The thread that wrote the file (for tests).
        std::thread::id writer() const;

      private:
        friend class RenderTexture;
        struct State;
        std::shared_ptr<State> state_;
    };
    PendingSave saveToFileInBackground(const std::string& fileName, ImageFormat format);
    // Blocks until every background save has finished.
    static void WaitForBackgroundSaves();
    // The path saveToFile writes to.
    static std::string PathInWritableFolder(const std::string& fileName);

    // Shows the picture when the texture itself is added to a tree.
    void draw(RenderContext& ctx, const AffineTransform& nodeToWorld) override;
    const char* kindName() const override { return "RenderTexture"; }

  protected:
    RenderTexture(int widthPx, int heightPx, float scale, const Size& points);

  private:
    SoftwareRenderer renderer_;
    bool drawing_ = false;
    Texture2D* texture_ = nullptr;                // retained
    std::shared_ptr<PendingSave::State> saving_;  // the worker is reading the picture
    void waitForSave();
};

}  // namespace engine
