#pragma once
// Sprites and sprite frames. A sprite's content size follows its displayed
// frame. Creating a sprite from an image that is missing or unreadable gives
// nullptr (never a crash), so callers can fall back.

#include <map>
#include <string>

#include "platform/scene/Node.h"
#include "platform/visuals/Texture.h"

namespace engine {

class SpriteFrame : public RefObject {
  public:
    // The whole texture; rect in points.
    static SpriteFrame* create(Texture2D* texture, const std::string& name);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, const std::string& name);
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    const std::string& getName() const { return name_; }

  private:
    SpriteFrame() = default;
    Texture2D* texture_ = nullptr;
    Rect rect_;
    std::string name_;
};

class SpriteFrameCache {
  public:
    static SpriteFrameCache& instance();
    // Releases what it still holds (at program end).
    ~SpriteFrameCache();
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // A cached frame, or a frame made from the image file of that name
    // (cached then); nullptr when the image is missing.
    SpriteFrame* spriteFrameByName(const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    void removeUnusedSpriteFrames();
    void purge();
    std::size_t count() const { return frames_.size(); }

  private:
    std::map<std::string, SpriteFrame*> frames_;
};

class Sprite : public Node {
  public:
    // Anchor (0.5, 0.5) by default.
    static Sprite* create();  // empty, size 0 x 0
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    void setTexture(Texture2D* texture);  // whole texture; resizes
    Texture2D* getTexture() const;
    void setDisplayFrame(SpriteFrame* frame);  // resizes to the frame
    SpriteFrame* displayFrame() const { return frame_; }
    bool isFrameDisplayed(SpriteFrame* frame) const { return frame_ == frame; }
    // File or frame name of what is shown ("" for an empty sprite).
    std::string getImageName() const;
    // Shows nothing under the given name, keeping the content size (a frame
    // animation's missing image).
    void setBlankFrame(const std::string& name);

    const char* kindName() const override { return "Sprite"; }
    std::string describeContent() const override { return getImageName(); }
    void draw(RenderContext& ctx, const AffineTransform& nodeToWorld) override;

  protected:
    Sprite();

  private:
    SpriteFrame* frame_ = nullptr;
    std::string blankName_;
};

}  // namespace engine
