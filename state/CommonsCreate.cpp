/*
 * Builds sprites, labels and menu items that stay usable when an image is missing. A creator tries
 * the requested image, then the blank one, and last an empty sprite. Labels take their size from
 * the director's window height and a host offset at creation, so the design resolution must be set
 * before the first label is made.
 */
#include "platform/core/Log.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "state/Commons.h"

namespace {

constexpr char kBlankImage[] = "blank.png";

// nullptr when the cache gives no texture, which sends CreateSprite on to its next choice.
engine::Sprite* SpriteFromCache(const std::string& file) {
    engine::Texture2D* texture = engine::TextureCache::instance().addImage(file);
    return texture ? engine::Sprite::createWithTexture(texture) : nullptr;
}

}  // namespace

engine::Sprite* Commons::CreateSprite(const std::string& file) {
    if (engine::Sprite* sprite = SpriteFromCache(file)) return sprite;
    // Asking for the blank image itself skips a second try of the same file.
    if (file != kBlankImage) {
        if (engine::Sprite* blank = SpriteFromCache(kBlankImage)) return blank;
    }
    engine::Log("CreateSprite: neither %s nor %s can be loaded; empty sprite", file.c_str(), kBlankImage);
    return engine::Sprite::create();
}

float Commons::LabelFontSize(const std::string& fontName, float size) {
    const char* key =
        (fontName == kDefaultFont || fontName == "NotoSans-Bold.ttf") ? "font_adjust" : "font_adjust2";
    // With no host the text is empty, which StringToInt reads as 0, so only the scaling remains.
    const int offset = StringToInt(GetStringFromKey(key, "0"));
    const float height = engine::Director::getInstance()->getWinSize().height;
    // The offset is added after scaling: size 20 at height 1050 with offset "2" gives 30 + 2 = 32.
    return size * height / 700.0f + static_cast<float>(offset);
}

engine::LabelTTF* Commons::CreateTextLabel(const std::string& text, const std::string& fontName, float size) {
    return engine::LabelTTF::create(text, fontName, LabelFontSize(fontName, size));
}

engine::LabelTTF* Commons::CreateTextLabel(const std::string& text, const std::string& fontName, float size,
                                           const engine::Size& box, engine::TextHAlignment h,
                                           engine::TextVAlignment v) {
    return engine::LabelTTF::create(text, fontName, LabelFontSize(fontName, size), box, h, v);
}

engine::MenuItemImage* Commons::CreateImageMenuItem(const std::string& normal, const std::string& selected,
                                                    MenuCallback callback) {
    if (engine::MenuItemImage* item = engine::MenuItemImage::create(normal, selected, callback)) return item;
    // The callback is not moved into the first attempt, because both fallbacks still need it.
    if (engine::MenuItemImage* item = engine::MenuItemImage::create(kBlankImage, kBlankImage, callback))
        return item;
    engine::Log("CreateImageMenuItem: neither %s/%s nor %s can be loaded; empty item", normal.c_str(),
                selected.c_str(), kBlankImage);
    return engine::MenuItemImage::createWithSprites(engine::Sprite::create(), nullptr, nullptr, callback);
}
