// Host wrappers of Commons: one lookup of the getter and the method per call.

#include <optional>
#include <utility>

#include "platform/core/HostBridge.h"
#include "state/Commons.h"
#include "state/Constants.h"

namespace {
using namespace engine::HostSig;

// Looks up the activity and the method (getter: room for the getter's
// lookup). False when any step fails (a null activity counts as a failure:
// nothing is invoked on it).
bool Resolve(const std::string& name, const std::string& signature, engine::HostHandle& activity,
             engine::HostMethodInfo& method, engine::HostMethodInfo& getter) {
    static const std::string kClassPath = HOST_CLASS_PATH, kGetter = HOST_GETTER_NAME,
                             kGetterSignature = HOST_GETTER_SIGNATURE;
    if (!engine::HostBridge::getStaticMethodInfo(getter, kClassPath, kGetter, kGetterSignature)) return false;
    activity = engine::HostBridge::callStaticObjectMethod(getter);
    if (activity == 0) return false;
    return engine::HostBridge::getMethodInfo(method, kClassPath, name, signature);
}

bool Resolve(const std::string& name, const std::string& signature, engine::HostHandle& activity,
             engine::HostMethodInfo& method) {
    engine::HostMethodInfo getter;
    return Resolve(name, signature, activity, method, getter);
}

// nullopt when the method could not be reached; "" for a null answer.
std::optional<std::string> CallText(const std::string& name, const std::string& signature,
                                    const std::vector<std::string>& args) {
    engine::HostHandle activity = 0;
    engine::HostMethodInfo method;
    if (!Resolve(name, signature, activity, method)) return std::nullopt;
    return engine::HostBridge::callStringMethod(activity, method, args).value_or("");
}

int CallInt(const std::string& name, const std::string& signature, const std::vector<std::string>& args) {
    return Commons::StringToInt(CallText(name, signature, args).value_or("0"));
}

// A method of one text argument, the text handed on by reference (the
// saved records are large); the default when it cannot be reached. The
// lookups' texts are kept for the next call on the thread (a call made from
// inside the host's method looks up with its own).
std::string CallHostText1(const std::string& name, const std::string& text, const std::string& defaultText) {
    static const std::string kSignature = kSigText1;
    thread_local engine::HostMethodInfo keptMethod, keptGetter;
    thread_local bool inUse = false;
    engine::HostMethodInfo ownMethod, ownGetter;
    const bool reuse = !inUse;
    engine::HostMethodInfo& method = reuse ? keptMethod : ownMethod;
    engine::HostMethodInfo& getter = reuse ? keptGetter : ownGetter;
    engine::HostHandle activity = 0;
    if (!Resolve(name, kSignature, activity, method, getter)) return defaultText;
    if (reuse) inUse = true;
    std::optional<std::string> answer = engine::HostBridge::callStringMethodWithText(activity, method, text);
    if (reuse) inUse = false;
    return std::move(answer).value_or("");
}

}  // namespace

std::string Commons::CallHostText(const std::string& name, const std::string& signature,
                                  const std::vector<std::string>& args, const std::string& defaultText) {
    return CallText(name, signature, args).value_or(defaultText);
}

void Commons::CallHostVoid(const std::string& name, const std::string& signature,
                           const std::vector<std::string>& args) {
    engine::HostHandle activity = 0;
    engine::HostMethodInfo method;
    if (!Resolve(name, signature, activity, method)) return;
    engine::HostBridge::callVoidMethod(activity, method, args);
}

bool Commons::IsHostMethodAvailable(const std::string& name, const std::string& signature) {
    engine::HostHandle activity = 0;
    engine::HostMethodInfo method;
    return Resolve(name, signature, activity, method);
}

std::string Commons::GetStringFromKey(const std::string& key, const std::string& defaultText) {
    // The default goes to the host; unreachable, the result is the empty text.
    return CallHostText("getStringFromKey", kSigText2, {key, defaultText}, "");
}

std::string Commons::GetFontName(FontKey key) {
    return GetStringFromKey(key == FontKey::Second ? "font_name2" : "font_name", kDefaultFont);
}

std::string Commons::GetLanguage() {
    return CallHostText("GetPreferredLanguage", kSigText0, {}, "en");
}

std::string Commons::GetLanguageDetail() {
    return CallHostText("GetPreferredLanguageDteail", kSigText0, {}, "en");
}

std::string Commons::GetISOCountry() {
    return CallHostText("GetISOCountry", kSigText0, {}, "US");
}

void Commons::OpenURL(const std::string& url) {
    CallHostVoid("OpenURL", kSigVoid1, {url});
}

void Commons::HideSystemLoadingUI() {
    CallHostVoid("hideLoading", kSigVoid0, {});
}

void Commons::RemoveLocalPush() {
    CallHostVoid("RemoveLocalPush", kSigVoid0, {});
}

void Commons::LocalPush(int seconds, const std::string& text) {
    CallHostVoid("localpush", kSigVoid2, {IntToString(seconds), text});
}

std::string Commons::Encode_data(const std::string& text) {
    return CallHostText1("Encode_data", text, "");
}

std::string Commons::Decode_data(const std::string& text) {
    return CallHostText1("Decode_data", text, "");
}

int Commons::isPackageExisted(const std::string& packageId) {
    return CallInt("isPackageExisted", kSigText1, {packageId});
}

int Commons::getDayMMdd() {
    return CallInt("getDayMMdd", kSigText0, {});
}

int Commons::getTimeHHMM() {
    return CallInt("getTimeHHMM", kSigText0, {});
}

void Commons::LogEvent(const std::string& name, const std::string& value) {
    CallHostVoid("LogEvent", kSigVoid2, {name, value});
}

std::string Commons::GetMyRank(const std::string& boardId) {
    return CallHostText("GetMyRank", kSigText1, {boardId}, "");
}

void Commons::ShareSNS(const std::string& text, const std::string& imagePath) {
    CallHostVoid("ShareSNS", kSigVoid2, {text, imagePath});
}

std::string Commons::GetDownLink() {
    return DOWN_LINK;
}
