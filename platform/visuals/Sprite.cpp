/*
 * Shows rectangles of textures as scene nodes and shares them by name. A sprite holds one
 * reference to a frame, the frame holds one to its texture, and the cache holds one to each frame
 * it lists, so pixels stay alive while a sprite shows them. The creation paths for an image, a
 * texture or a frame name end in createWithSpriteFrame, which passes null on when something is
 * missing. Drawing turns the frame's rectangle from points to pixels and gives the render context
 * a view of the texture's pixels.
 */
#include "platform/visuals/Sprite.h"

#include "platform/visuals/Renderer.h"

namespace engine {

// --- SpriteFrame ---

SpriteFrame* SpriteFrame::create(Texture2D* texture, const std::string& name) {
    if (!texture) return nullptr;
    Size s = texture->getContentSize();
    return create(texture, Rect(0, 0, s.width, s.height), name);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, const std::string& name) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    texture->retain();
    f->rect_ = rect;
    f->name_ = name;
    return autoreleased(f);
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

// --- SpriteFrameCache ---

SpriteFrameCache::~SpriteFrameCache() {
    purge();
}

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old entry is released: adding the same frame again under its name could
    // otherwise drop its last reference before it is stored.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    Texture2D* tex = TextureCache::instance().addImage(name);
    if (!tex) return nullptr;
    // The frame covers the whole image. The cache's reference is the one that lasts, so a caller
    // that wants to keep the result past a removal must retain it.
    SpriteFrame* f = SpriteFrame::create(tex, name);
    addSpriteFrame(f, name);
    return f;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    SpriteFrame* f = it->second;
    frames_.erase(it);
    f->release();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the cache's own reference, so no sprite shows the frame.
        if (it->second->getReferenceCount() <= 1) {
            it->second->release();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::purge() {
    // The map is emptied before the frames are released, so nothing run by a release finds a
    // half-purged cache. A moved-from map has no promised content, hence the clear.
    auto all = std::move(frames_);
    frames_.clear();
    for (auto& [name, f] : all) f->release();
}

// --- Sprite ---

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Sprite::~Sprite() {
    if (frame_) frame_->release();
}

Sprite* Sprite::create() {
    return autoreleased(new Sprite());
}

Sprite* Sprite::create(const std::string& file) {
    Texture2D* tex = TextureCache::instance().addImage(file);
    if (!tex) return nullptr;
    return createWithSpriteFrame(SpriteFrame::create(tex, file));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithSpriteFrame(SpriteFrame::create(texture, texture->getName()));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* s = new Sprite();
    s->setDisplayFrame(frame);
    return autoreleased(s);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::instance().spriteFrameByName(name));
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) {
        setDisplayFrame(nullptr);
        return;
    }
    setDisplayFrame(SpriteFrame::create(texture, texture->getName()));
}

Texture2D* Sprite::getTexture() const {
    return frame_ ? frame_->getTexture() : nullptr;
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    // The new frame is retained before the old one is released, so setting the frame already shown
    // cannot destroy it.
    if (frame) frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    blankName_.clear();
    setContentSize(frame ? frame->getRect().size : Size());
}

void Sprite::setBlankFrame(const std::string& name) {
    if (frame_) frame_->release();
    frame_ = nullptr;
    blankName_ = name;
}

std::string Sprite::getImageName() const {
    return frame_ ? frame_->getName() : blankName_;
}

void Sprite::draw(RenderContext& ctx, const AffineTransform& nodeToWorld) {
    auto* vc = dynamic_cast<VisualContext*>(&ctx);
    Texture2D* tex = getTexture();
    // Draws only into a VisualContext; any other context is skipped. A texture here also means
    // frame_ is set, which the lines below rely on.
    if (!vc || !tex || getOpacity() == 0) return;
    const Size& cs = getContentSize();
    const Rect& fr = frame_->getRect();
    float s = tex->getScale();
    // Frame rectangles are in points and the pixels are not: at scale 2 a frame at (10, 0) sized
    // 20 x 20 reads from pixel (20, 0), 40 x 40.
    Rect srcPx(fr.origin.x * s, fr.origin.y * s, fr.size.width * s, fr.size.height * s);
    const Color3B& c = getColor();
    const AlphaBox& box = tex->alphaBox();
    // The view points into the texture's own pixels and copies none, so it is good only while the
    // texture lives.
    PixelView view{tex->pixels().data(),
                   tex->getPixelsWide(),
                   tex->getPixelsHigh(),
                   tex->isOpaque(),
                   box.x0,
                   box.y0,
                   box.x1,
                   box.y1,
                   tex->alphaRuns()};
    vc->drawImage(nodeToWorld, Rect(0, 0, cs.width, cs.height), view, srcPx,
                  Color4B(c.r, c.g, c.b, getOpacity()), isFlipX(), isFlipY(), BlendMode::Normal);
}

}  // namespace engine
