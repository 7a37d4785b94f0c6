#pragma once
// Static utilities used everywhere in the game.
//
// Host wrappers (CommonsHost.cpp): each one starts from its default result and
// keeps it when the host class, its getter, the activity object or the method
// cannot be reached. Nothing is cached, so a host installed later is used at
// once. A method that answers a null string gives the empty text.
//
// Text conversions (CommonsText.cpp) and typed dictionary accessors
// (CommonsDict.cpp). A member that is missing, or holds a value of another
// kind than the accessor reads, reads as: int -1, double 0, bool false,
// text "", array or dictionary none.
//
// Further groups live in their own files of the same class: random numbers
// (CommonsRandom.cpp), countdown text (CommonsTime.cpp), the safe creators
// (CommonsCreate.cpp), the safe formatter (CommonsFormat.cpp) and a few more
// host calls (CommonsHostCalls.cpp).

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Values.h"

namespace engine {
class Sprite;
class LabelTTF;
class MenuItemImage;
struct Size;
enum class TextHAlignment;
enum class TextVAlignment;
}  // namespace engine

class Commons {
  public:
    Commons() = delete;
    virtual ~Commons() = default;

    // --- Host application ---------------------------------------------------
    static std::string GetStringFromKey(const std::string& key, const std::string& defaultText);
    // The label fonts of the host's text table: "font_name" (Main) and
    // "font_name2" (Second), kDefaultFont where the table has none.
    enum class FontKey { Main, Second };
    static constexpr const char* kDefaultFont = "Thonburi";
    static std::string GetFontName(FontKey key = FontKey::Main);
    static std::string GetLanguage();
    static std::string GetLanguageDetail();
    static std::string GetISOCountry();
    static void OpenURL(const std::string& url);
    static void HideSystemLoadingUI();
    static void RemoveLocalPush();
    static void LocalPush(int seconds, const std::string& text);
    static std::string Encode_data(const std::string& text);
    static std::string Decode_data(const std::string& text);
    static int isPackageExisted(const std::string& packageId);
    static int getDayMMdd();
    static int getTimeHHMM();
    static void LogEvent(const std::string& name, const std::string& value);
    static std::string GetMyRank(const std::string& boardId);
    static void ShareSNS(const std::string& text, const std::string& imagePath);
    // The fixed download link (no host call).
    static std::string GetDownLink();

    // The call pattern of the wrappers above, for host methods that other
    // classes call themselves. CallHostText returns defaultText when the
    // method cannot be reached and "" when it answers null.
    static std::string CallHostText(const std::string& name, const std::string& signature,
                                    const std::vector<std::string>& args, const std::string& defaultText);
    static void CallHostVoid(const std::string& name, const std::string& signature,
                             const std::vector<std::string>& args);
    // True when the getter and the method can be looked up right now.
    static bool IsHostMethodAvailable(const std::string& name, const std::string& signature);

    // --- Text conversions ---------------------------------------------------
    static std::string IntToString(int value);
    // "%.0lf": rounded to a whole number, no decimal point.
    static std::string DoubleToString(double value);
    // Leading blanks, an optional sign, then the leading decimal digits; 0 when
    // there are none. Saturates at the int range.
    static int StringToInt(const std::string& text);

    // --- Dictionary accessors -----------------------------------------------
    static int GetIntFromDictionary(const std::string& key, const engine::ObjectDict* dict);
    static void SetIntForDictionary(const std::string& key, int value, engine::ObjectDict* dict);
    static double GetDoubleFromDictionary(const std::string& key, const engine::ObjectDict* dict);
    static void SetDoubleForDictionary(const std::string& key, double value, engine::ObjectDict* dict);
    static std::string GetStringFromDictionary(const std::string& key, const engine::ObjectDict* dict);
    static void SetStringForDictionary(const std::string& key, const std::string& text,
                                       engine::ObjectDict* dict);
    static bool GetBoolFromDictionary(const std::string& key, const engine::ObjectDict* dict);
    static void SetBoolForDictionary(const std::string& key, bool value, engine::ObjectDict* dict);
    // The array or dictionary itself, not a copy.
    static engine::ObjectArray* GetArrayFromDictionary(const std::string& key,
                                                       const engine::ObjectDict* dict);
    // Stores the array itself (shared); a null array removes the key.
    static void SetArrayForDictionary(const std::string& key, engine::ObjectArray* array,
                                      engine::ObjectDict* dict);
    static engine::ObjectDict* GetDicFromDictionary(const std::string& key, const engine::ObjectDict* dict);

    // --- More host calls ----------------------------------------------------
    static void goKakao(const std::string& text);
    // The host's busy indicator.
    static void ShowSystemLoadingUI();

    // --- Random numbers -----------------------------------------------------
    // 1..n when zeroBased is false, 0..n-1 when true. An n of 0 or below gives
    // the low end (1, or 0). Draws from engine::Random and reads
    // engine::WallClock, so a seeded source repeats its numbers.
    static int GetRandom(bool zeroBased, int n);
    // Advanced by 0..6 on every draw; back to 0 once above 1,000,000,000.
    static long long nRandomCounter;

    // --- Countdown text -----------------------------------------------------
    // Two-digit minutes within the hour, ":", two-digit seconds; "OK" when
    // both are 0 or the time has run out (0 or below).
    static std::string GetTimeStr(int seconds);

    // --- Screen layout ------------------------------------------------------
    // Whether an alternative layout applies: never.
    static bool IsX();

    // --- Safe creators ------------------------------------------------------
    // None of them hands back nullptr: a missing image falls back to
    // "blank.png", and when that is missing too, to an empty sprite of zero
    // size (logged).
    using MenuCallback = std::function<void(engine::RefObject* sender)>;
    // Through the texture cache.
    static engine::Sprite* CreateSprite(const std::string& file);
    // Font size: size x design height / 700 plus the host offset "font_adjust"
    // (fonts kDefaultFont and "NotoSans-Bold.ttf") or "font_adjust2".
    static engine::LabelTTF* CreateTextLabel(const std::string& text, const std::string& fontName,
                                             float size);
    static engine::LabelTTF* CreateTextLabel(const std::string& text, const std::string& fontName, float size,
                                             const engine::Size& box, engine::TextHAlignment h,
                                             engine::TextVAlignment v);
    static engine::MenuItemImage* CreateImageMenuItem(const std::string& normal, const std::string& selected,
                                                      MenuCallback callback);
    template <class T>
    static engine::MenuItemImage* CreateImageMenuItem(const std::string& normal, const std::string& selected,
                                                      T* target, void (T::*fn)(engine::RefObject*)) {
        return CreateImageMenuItem(normal, selected,
                                   MenuCallback([target, fn](engine::RefObject* s) { (target->*fn)(s); }));
    }
    // The font size the labels get (see CreateTextLabel).
    static float LabelFontSize(const std::string& fontName, float size);

    // --- Safe formatter -----------------------------------------------------
    // For host texts that hold printf placeholders. The values go into the
    // placeholders in order (%d %i %u %x %o %s %f %e %g with their flags,
    // width, precision and length letters); "%%" gives "%"; every other
    // character, and every placeholder beyond the values or not understood
    // (%n, %p, %c, "*" widths, ...), is copied as it stands. A number goes
    // into %s as its shortest text, a text into a number placeholder as the
    // number it starts with. Width and precision above 99 are not honoured
    // (the placeholder is copied).
    class FormatArg {
      public:
        FormatArg(int v) : number_(v) {}                                  // NOLINT: implicit by design
        FormatArg(long v) : number_(double(v)) {}                         // NOLINT
        FormatArg(long long v) : number_(double(v)) {}                    // NOLINT
        FormatArg(double v) : number_(v) {}                               // NOLINT
        FormatArg(const char* v) : text_(v ? v : ""), isText_(true) {}    // NOLINT
        FormatArg(std::string v) : text_(std::move(v)), isText_(true) {}  // NOLINT
        bool isText() const { return isText_; }
        double number() const { return number_; }
        const std::string& text() const { return text_; }

      private:
        double number_ = 0;
        std::string text_;
        bool isText_ = false;
    };
    // One value into the first placeholder.
    static std::string FormatText(const std::string& format, const FormatArg& value);
    static std::string FormatText(const std::string& format, const std::vector<FormatArg>& values);
};
