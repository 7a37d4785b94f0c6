/*
 * Passes engine calls to whichever host backend is installed, and implements a registry-based
 * backend and a recording one on top of it. A caller first looks a method up, which fills a
 * HostMethodInfo, then gets the host object's handle from a static getter, then calls the method
 * with both. Lookup and call are separate steps, so the registry checks the class path and the
 * (name, signature) key again at call time. The recording host puts scripted answers in front of
 * the registry and logs calls before answering them.
 */
#include "platform/core/HostBridge.h"

namespace engine {
namespace {
// Whoever destroys an installed backend must first set another one or nullptr here, since bridge
// calls go straight through this raw pointer.
HostBackend* g_backend = nullptr;

// Assigned member by member: an info used before keeps its texts' memory.
void Fill(HostMethodInfo& out, const std::string& classPath, const std::string& name,
          const std::string& signature, bool isStatic) {
    out.classPath = classPath;
    out.name = name;
    out.signature = signature;
    out.isStatic = isStatic;
}
}  // namespace

void HostBridge::setBackend(HostBackend* backend) {
    g_backend = backend;
}
HostBackend* HostBridge::backend() {
    return g_backend;
}

// On failure out is left untouched, so an info reused from an earlier lookup still names the
// earlier method; callers must go by the returned bool.
bool HostBridge::getStaticMethodInfo(HostMethodInfo& out, const std::string& classPath,
                                     const std::string& name, const std::string& signature) {
    if (!g_backend || !g_backend->hasStaticMethod(classPath, name, signature)) return false;
    Fill(out, classPath, name, signature, true);
    return true;
}

bool HostBridge::getMethodInfo(HostMethodInfo& out, const std::string& classPath, const std::string& name,
                               const std::string& signature) {
    if (!g_backend || !g_backend->hasMethod(classPath, name, signature)) return false;
    Fill(out, classPath, name, signature, false);
    return true;
}

// With no backend this gives 0, the same null object a backend may answer with, so callers need
// only one check.
HostHandle HostBridge::callStaticObjectMethod(const HostMethodInfo& m) {
    return g_backend ? g_backend->callStaticObject(m) : 0;
}

std::optional<std::string> HostBridge::callStringMethod(HostHandle self, const HostMethodInfo& m,
                                                        const std::vector<std::string>& args) {
    if (!g_backend) return std::nullopt;
    return g_backend->callMethod(self, m, args);
}

std::optional<std::string> HostBridge::callStringMethodWithText(HostHandle self, const HostMethodInfo& m,
                                                                const std::string& text) {
    if (!g_backend) return std::nullopt;
    return g_backend->callMethodWithText(self, m, text);
}

void HostBridge::callVoidMethod(HostHandle self, const HostMethodInfo& m,
                                const std::vector<std::string>& args) {
    if (g_backend) g_backend->callMethod(self, m, args);
}

namespace HostSig {
int ArgumentCount(const std::string& sig) {
    int count = 0;
    size_t i = sig.find('(');
    if (i == std::string::npos) return 0;
    for (++i; i < sig.size() && sig[i] != ')'; ++i) {
        char c = sig[i];
        while (c == '[' && i + 1 < sig.size()) c = sig[++i];
        if (c == 'L') {
            size_t end = sig.find(';', i);
            // A class name without its closing ';' ends the walk and is not counted.
            if (end == std::string::npos) break;
            i = end;
        }
        ++count;
    }
    return count;
}

bool ReturnsVoid(const std::string& sig) {
    size_t i = sig.find(')');
    // The whole rest after ')' must be "V": "()V" is void, while a signature without ')' is not.
    return i != std::string::npos && sig.compare(i + 1, std::string::npos, "V") == 0;
}
}  // namespace HostSig

RegistryHost::RegistryHost(std::string classPath, std::string getterName)
    : classPath_(std::move(classPath)), getterName_(std::move(getterName)) {}

void RegistryHost::registerMethod(const std::string& name, const std::string& signature, Method fn) {
    // Registering the same key again replaces the whole entry, so a former TextMethod does not
    // survive beside a new Method. The map node stays in place, which keeps lastFound_ valid.
    methods_[{name, signature}] = Entry{std::move(fn), nullptr};
}

void RegistryHost::registerMethod(const std::string& name, const std::string& signature, TextMethod fn) {
    methods_[{name, signature}] = Entry{nullptr, std::move(fn)};
}

void RegistryHost::unregisterMethod(const std::string& name, const std::string& signature) {
    auto it = methods_.find(KeyView{name, signature});
    if (it == methods_.end()) return;
    // Must come before the erase: find reads through this pointer and would otherwise touch a
    // freed node.
    if (lastFound_.at == &*it) lastFound_.at = nullptr;
    methods_.erase(it);
}

// The remembered entry is compared by name and signature before use. Keeping a pointer into the
// map works because std::map nodes do not move when others are added or erased. Misses are not
// remembered, and the memory is updated even though the method is const.
const RegistryHost::Entry* RegistryHost::find(const std::string& name, const std::string& signature) const {
    const Methods::value_type* last = lastFound_.at;
    if (last && last->first.first == name && last->first.second == signature) return &last->second;
    auto it = methods_.find(KeyView{name, signature});
    if (it == methods_.end()) return nullptr;
    lastFound_.at = &*it;
    return &it->second;
}

bool RegistryHost::isRegistered(const std::string& name, const std::string& signature) const {
    return find(name, signature) != nullptr;
}

std::vector<std::pair<std::string, std::string>> RegistryHost::methods() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& m : methods_) out.push_back(m.first);
    return out;
}

bool RegistryHost::hasStaticMethod(const std::string& classPath, const std::string& name,
                                   const std::string& signature) {
    return classPath == classPath_ && name == getterName_ && signature == "()Ljava/lang/Object;";
}

bool RegistryHost::hasMethod(const std::string& classPath, const std::string& name,
                             const std::string& signature) {
    return classPath == classPath_ && isRegistered(name, signature);
}

HostHandle RegistryHost::callStaticObject(const HostMethodInfo& m) {
    if (!hasStaticMethod(m.classPath, m.name, m.signature)) return 0;
    // Availability is checked here and not in hasStaticMethod, so the getter is still found while
    // the activity is away and then answers the null object.
    return activity_ ? kActivity : 0;
}

std::optional<std::string> RegistryHost::callMethod(HostHandle self, const HostMethodInfo& m,
                                                    const std::vector<std::string>& args) {
    if (self != kActivity || m.classPath != classPath_) return std::nullopt;  // null object: nothing happens
    const Entry* e = find(m.name, m.signature);
    if (!e) return std::nullopt;
    // A text method takes the first argument, or an empty text when there is none; further
    // arguments are ignored.
    if (e->textFn) return e->textFn(args.empty() ? std::string() : args[0]);
    // Calling an empty std::function would throw, so an entry registered with one answers nullopt.
    if (!e->fn) return std::nullopt;
    return e->fn(args);
}

std::optional<std::string> RegistryHost::callMethodWithText(HostHandle self, const HostMethodInfo& m,
                                                            const std::string& text) {
    if (self != kActivity || m.classPath != classPath_) return std::nullopt;
    const Entry* e = find(m.name, m.signature);
    if (!e) return std::nullopt;
    if (e->textFn) return e->textFn(text);
    if (!e->fn) return std::nullopt;
    return e->fn(std::vector<std::string>{text});
}

RecordingHost::RecordingHost(std::string classPath, std::string getterName)
    : RegistryHost(std::move(classPath), std::move(getterName)) {}

void RecordingHost::setAnswer(const std::string& name, std::optional<std::string> answer) {
    // A nullopt answer is stored as an entry too, so the method exists and returns a null string,
    // unlike a name with no entry.
    answers_[name] = std::move(answer);
}
void RecordingHost::removeAnswer(const std::string& name) {
    answers_.erase(name);
}
void RecordingHost::clearAnswers() {
    answers_.clear();
}

std::vector<HostCall> RecordingHost::callsTo(const std::string& name) const {
    std::vector<HostCall> out;
    for (const auto& c : calls_)
        if (c.name == name) out.push_back(c);
    return out;
}

bool RecordingHost::hasMethod(const std::string& classPath, const std::string& name,
                              const std::string& signature) {
    if (classPath != this->classPath()) return false;
    // A scripted name matches whatever the signature; other names fall back to the registry, which
    // needs both to match.
    return answers_.count(name) != 0 || RegistryHost::hasMethod(classPath, name, signature);
}

std::optional<std::string> RecordingHost::callMethod(HostHandle self, const HostMethodInfo& m,
                                                     const std::vector<std::string>& args) {
    if (self != kActivity) return std::nullopt;
    // Logged before the answer is chosen, so calls to unknown methods appear as well; calls on a
    // null handle do not.
    calls_.push_back({m.name, m.signature, args});
    auto it = answers_.find(m.name);
    // A scripted answer wins over a registered method of the same name, whose function then does
    // not run. Void signatures give nullopt even when a text was scripted.
    if (it != answers_.end()) return HostSig::ReturnsVoid(m.signature) ? std::nullopt : it->second;
    return RegistryHost::callMethod(self, m, args);
}

}  // namespace engine
