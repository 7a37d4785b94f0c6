#pragma once
// TrueType labels, measured and drawn with FreeType. A font name resolves to
// a TTF of that name under the search paths, else to the default font. The
// content size comes from the real metrics (box labels: the box) and follows
// every setString at once. Text is UTF-8.

#include <string>

#include "platform/scene/Node.h"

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
};

}  // namespace engine
