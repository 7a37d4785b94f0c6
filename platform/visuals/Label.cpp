/*
 * Turns text into alpha bitmaps in device pixels and draws them as tinted masks, the outline first
 * and the fill over it. The setters store their value and call relayout, which takes the bitmaps
 * from a cache shared by all labels or has them made, then sets the content size. Each label keeps
 * its own copies, so draw needs neither the cache nor the font. The scale is read in relayout
 * alone, so a changed content scale shows only after the next one. The cache takes no lock, so
 * labels must not be laid out on two threads at once.
 */
#include "platform/visuals/Label.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/scene/Director.h"
#include "platform/visuals/Renderer.h"

namespace engine {
namespace {

// Text bitmaps by everything that makes them (font file, pixel size, text,
// box and alignment; the stroke radius for an outline): labels made again
// and again with the same text (damage numbers, counters) are laid out,
// rasterized and outlined once. Emptied when it grows past a bound (entries
// or bytes), so it never holds more than 2 MB of bitmaps.
class BitmapCache {
  public:
    static BitmapCache& instance() {
        static BitmapCache cache;
        return cache;
    }
    // The sizes go in as their bits: no number formatting (a label is laid
    // out several times as it is made).
    static std::string Key(const std::string& path, float px, const std::string& text, const TextLayout& p,
                           float stroke) {
        std::string key;
        key.reserve(path.size() + text.size() + 64);
        key.append(path);
        for (float f : {px, stroke}) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            key += '|';
            // Eight hex digits of the float's bits: 24 becomes 41c00000. Sizes that differ in the
            // last bit get separate entries.
            for (int shift = 28; shift >= 0; shift -= 4) key += "0123456789abcdef"[(bits >> shift) & 15];
        }
        for (int n : {p.wrapWidth, p.boxWidth, p.boxHeight, p.hAlign, p.vAlign})
            key.append("|").append(std::to_string(n));
        // The text goes last, so a '|' inside it can't be taken for the start of another field.
        key += '|';
        key.append(text);
        return key;
    }
    // The pointer is good only until a put empties the map or replaces the entry, so copy the
    // bitmap at once, as relayout does.
    const TextBitmap* find(const std::string& key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second;
    }
    const TextBitmap& put(const std::string& key, TextBitmap bitmap) {
        constexpr std::size_t kMaxEntries = 512, kMaxBytes = 2u << 20;
        if (map_.size() >= kMaxEntries || bytes_ + bitmap.alpha.size() > kMaxBytes) {
            // Everything goes at once, with no order of use kept. Labels hold copies, so the cost
            // is only making a bitmap again when it is next asked for.
            map_.clear();
            bytes_ = 0;
        }
        bytes_ += bitmap.alpha.size();
        TextBitmap& slot = map_[key];
        // Takes off what the slot held before: 0 for a new key, the old bitmap for a known one.
        // Replacing 300 bytes by 500 at a total of 1000 gives 1500, then 1200.
        bytes_ -= slot.alpha.size();
        slot = std::move(bitmap);
        return slot;
    }

  private:
    std::unordered_map<std::string, TextBitmap> map_;
    std::size_t bytes_ = 0;
};

}  // namespace

LabelTTF::LabelTTF() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextHAlignment::LEFT, TextVAlignment::TOP);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    // The fields are set directly rather than through the setters, so the text is laid out once
    // and not once per field.
    auto* l = new LabelTTF();
    l->text_ = text;
    l->fontName_ = fontName;
    l->fontPath_ = FontLibrary::instance().resolve(fontName);
    l->fontSize_ = fontSize;
    l->dimensions_ = dimensions;
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->relayout();
    return autoreleased(l);
}

void LabelTTF::setString(const std::string& text) {
    // Spares a counter set to the same text again the key building and bitmap copies of a
    // relayout.
    if (text == text_) return;
    text_ = text;
    relayout();
}

void LabelTTF::setFontName(const std::string& name) {
    fontName_ = name;
    fontPath_ = FontLibrary::instance().resolve(name);
    relayout();
}

void LabelTTF::setFontSize(float size) {
    fontSize_ = size;
    relayout();
}

void LabelTTF::setDimensions(const Size& box) {
    dimensions_ = box;
    relayout();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment h) {
    hAlign_ = h;
    relayout();
}

void LabelTTF::setVerticalAlignment(TextVAlignment v) {
    vAlign_ = v;
    relayout();
}

void LabelTTF::enableStroke(const Color3B& color, float width) {
    strokeColor_ = color;
    // A width that is negative or not a number becomes 0, which means no outline. The colour is
    // not part of the cache key, as the bitmaps hold only alpha and draw adds the colour.
    strokeWidth_ = width > 0 ? width : 0;
    relayout();
}

void LabelTTF::disableStroke() {
    strokeWidth_ = 0;
    relayout();
}

void LabelTTF::relayout() {
    float s = Director::getInstance()->getContentScaleFactor();
    rasterScale_ = s > 0 ? s : 1.0f;
    TextLayout p;
    if (dimensions_.width > 0) {
        // The box is in label units, the layout in pixels: a width of 100 at scale 1.5 wraps at
        // 150.
        p.boxWidth = static_cast<int>(std::lround(dimensions_.width * rasterScale_));
        p.wrapWidth = p.boxWidth;
    }
    if (dimensions_.height > 0)
        p.boxHeight = static_cast<int>(std::lround(dimensions_.height * rasterScale_));
    p.hAlign = hAlign_ == TextHAlignment::LEFT ? 0 : hAlign_ == TextHAlignment::CENTER ? 1 : 2;
    p.vAlign = vAlign_ == TextVAlignment::TOP ? 0 : vAlign_ == TextVAlignment::CENTER ? 1 : 2;
    text_bitmap_ = TextBitmap();
    // Has to be emptied here: without a stroke or any text nothing below fills it, and draw would
    // go on showing the old outline.
    stroke_bitmap_ = TextBitmap();
    BitmapCache& cache = BitmapCache::instance();
    const float px = fontSize_ * rasterScale_;
    const std::string key = BitmapCache::Key(fontPath_, px, text_, p, 0);
    if (const TextBitmap* hit = cache.find(key)) {
        text_bitmap_ = *hit;
    } else {
        FontLibrary::instance().layout(fontPath_, px, text_, p, true, text_bitmap_);
        cache.put(key, text_bitmap_);
    }
    // Back to label units: 90 pixels at scale 1.5 are 60. A dimension that was given replaces the
    // measured one as it stands, without the rounding to pixels. The outline is not counted, so it
    // reaches past the content box.
    Size cs(text_bitmap_.textWidth / rasterScale_, text_bitmap_.textHeight / rasterScale_);
    if (dimensions_.width > 0) cs.width = dimensions_.width;
    if (dimensions_.height > 0) cs.height = dimensions_.height;
    setContentSize(cs);
    if (strokeWidth_ > 0 && !text_bitmap_.alpha.empty()) {
        const std::string strokeKey = BitmapCache::Key(fontPath_, px, text_, p, strokeWidth_ * rasterScale_);
        // The outline is grown from the finished fill bitmap, so it has to come after it; the
        // radius is in pixels like the bitmap.
        if (const TextBitmap* hit = cache.find(strokeKey))
            stroke_bitmap_ = *hit;
        else
            stroke_bitmap_ =
                cache.put(strokeKey, FontLibrary::Dilate(text_bitmap_, strokeWidth_ * rasterScale_));
    }
}

void LabelTTF::draw(RenderContext& ctx, const AffineTransform& nodeToWorld) {
    // Any other kind of context gives null, and the label draws nothing.
    auto* vc = dynamic_cast<VisualContext*>(&ctx);
    if (!vc || getOpacity() == 0 || text_bitmap_.alpha.empty()) return;
    const float k = 1.0f / rasterScale_;
    // The bitmap's top edge sits on the content box's top edge.
    const float h = text_bitmap_.height * k;
    // Content height 40 and a bitmap 30 high give 10; a bitmap higher than the box gives a
    // negative value and hangs out below it.
    const float bottom = getContentSize().height - h;
    if (!stroke_bitmap_.alpha.empty()) {
        // The margin the outline adds on each side: widths 106 and 100 at scale 2 give 3 * 0.5 =
        // 1.5. It is used for the height too, so the outline bitmap must have grown equally on
        // both axes to stay centred on the fill.
        float pad = (stroke_bitmap_.width - text_bitmap_.width) / 2.0f * k;
        vc->drawAlphaMask(nodeToWorld,
                          Rect(-pad, bottom - pad, stroke_bitmap_.width * k, stroke_bitmap_.height * k),
                          PixelView{stroke_bitmap_.alpha.data(), stroke_bitmap_.width, stroke_bitmap_.height},
                          Color4B(strokeColor_.r, strokeColor_.g, strokeColor_.b, getOpacity()));
    }
    const Color3B& c = getColor();
    vc->drawAlphaMask(nodeToWorld, Rect(0, bottom, text_bitmap_.width * k, h),
                      PixelView{text_bitmap_.alpha.data(), text_bitmap_.width, text_bitmap_.height},
                      Color4B(c.r, c.g, c.b, getOpacity()));
}

}  // namespace engine
