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
// Further groups live in their own files of the same class (random numbers,
// countdown text, the safe creators and the safe formatter).

#include <string>
#include <vector>

#include "platform/core/Values.h"

class Commons {
  public:
    Commons() = delete;
    virtual ~Commons() = default;

    // --- Host application ---------------------------------------------------
    static std::string GetStringFromKey(const std::string& key, const std::string& defaultText);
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
};
