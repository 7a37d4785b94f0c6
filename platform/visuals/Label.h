#pragma once
// TrueType labels, measured and drawn with FreeType. A font name resolves to
// a TTF of that name under the search paths, else to the default font (see
// Font.h). The content size comes from the real metrics (box labels: the box)
// and follows every setString at once. Text is UTF-8.
//
// - Plain label: width = widest line, height = lines x the face's line
//   spacing, measured at font size x content scale pixels, in points.
// - Box label: the text wraps at the box width and is aligned in the box; the
//   content size is the box (a box height of 0 takes the text's height);
//   text beyond the box is cut off.
// - The stroke is drawn around the glyphs and does not change the size.
// - The node's colour is the text colour; anchor (0.5, 0.5) by default.

#include <string>

#include "platform/scene/Node.h"
#include "platform/visuals/Font.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class LabelTTF : public Node {
  public:
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& box);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    void enableStroke(const Color3B& color, float width);
    void disableStroke();
    bool hasStroke() const { return strokeWidth_ > 0; }
    const Color3B& getStrokeColor() const { return strokeColor_; }
    float getStrokeWidth() const { return strokeWidth_; }

    // The TTF file in use ("" when no font could be found).
    const std::string& getFontPath() const { return fontPath_; }
    // The rasterized text (row 0 at the top; its top edge on the content
    // box's top edge) and its pixels per point.
    const TextBitmap& textBitmap() const { return text_bitmap_; }
    float rasterScale() const { return rasterScale_; }

    const char* kindName() const override { return "Label"; }
    std::string describeContent() const override { return text_; }
    void draw(RenderContext& ctx, const AffineTransform& nodeToWorld) override;

  protected:
    LabelTTF();
    void relayout();

  private:
    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color3B strokeColor_;
    float strokeWidth_ = 0;
    std::string fontPath_;
    float rasterScale_ = 1;
    TextBitmap text_bitmap_;
    TextBitmap stroke_bitmap_;
};

}  // namespace engine
