#pragma once
// The engine's bridge to the host application.
//
// Methods are looked up by class path, name and signature, then called with
// text arguments. A lookup that fails is a normal answer: callers keep their
// defaults. Nothing is cached, so a backend installed later is used at once.
//
// Three backends: none (every lookup fails), RegistryHost (methods registered
// by name and signature; the desktop host is one), and RecordingHost (a
// registry that also scripts answers and logs calls, for tests).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Opaque handle of a host object; 0 is the null object.
using HostHandle = std::uintptr_t;

struct HostMethodInfo {
    std::string classPath;
    std::string name;
    std::string signature;
    bool isStatic = false;
};

class HostBackend {
  public:
    virtual ~HostBackend() = default;
    virtual bool hasStaticMethod(const std::string& classPath, const std::string& name,
                                 const std::string& signature) = 0;
    virtual bool hasMethod(const std::string& classPath, const std::string& name,
                           const std::string& signature) = 0;
    // Calls a static method returning an object.
    virtual HostHandle callStaticObject(const HostMethodInfo& m) = 0;
    // Calls an instance method. The result is the returned text, nullopt for a
    // null string or a void method.
    virtual std::optional<std::string> callMethod(HostHandle self, const HostMethodInfo& m,
                                                  const std::vector<std::string>& args) = 0;
    // The same for a method of one text argument, the text handed by
    // reference (large texts: saved records). By default a callMethod.
    virtual std::optional<std::string> callMethodWithText(HostHandle self, const HostMethodInfo& m,
                                                          const std::string& text) {
        return callMethod(self, m, std::vector<std::string>{text});
    }
};

class HostBridge {
  public:
    // nullptr means "no host". The bridge does not own the backend.
    static void setBackend(HostBackend* backend);
    static HostBackend* backend();

    static bool getStaticMethodInfo(HostMethodInfo& out, const std::string& classPath,
                                    const std::string& name, const std::string& signature);
    static bool getMethodInfo(HostMethodInfo& out, const std::string& classPath, const std::string& name,
                              const std::string& signature);
    static HostHandle callStaticObjectMethod(const HostMethodInfo& m);
    static std::optional<std::string> callStringMethod(HostHandle self, const HostMethodInfo& m,
                                                       const std::vector<std::string>& args);
    // A method of one text argument, the text not copied on the way.
    static std::optional<std::string> callStringMethodWithText(HostHandle self, const HostMethodInfo& m,
                                                               const std::string& text);
    static void callVoidMethod(HostHandle self, const HostMethodInfo& m,
                               const std::vector<std::string>& args);
};

// Signature helpers: "(Ljava/lang/String;)V" style texts.
namespace HostSig {
// The signatures in use: N text arguments, a text or no result.
inline constexpr char kSigText0[] = "()Ljava/lang/String;";
inline constexpr char kSigText1[] = "(Ljava/lang/String;)Ljava/lang/String;";
inline constexpr char kSigText2[] = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";
inline constexpr char kSigVoid0[] = "()V";
inline constexpr char kSigVoid1[] = "(Ljava/lang/String;)V";
inline constexpr char kSigVoid2[] = "(Ljava/lang/String;Ljava/lang/String;)V";

// Number of text arguments in a signature ("(Ljava/lang/String;I)V" counts 2).
int ArgumentCount(const std::string& signature);
bool ReturnsVoid(const std::string& signature);
}  // namespace HostSig

// Host whose methods are registered by name and signature on one class.
class RegistryHost : public HostBackend {
  public:
    using Method = std::function<std::optional<std::string>(const std::vector<std::string>& args)>;
    // A method of one text argument, called without an argument list.
    using TextMethod = std::function<std::optional<std::string>(const std::string& text)>;

    RegistryHost(std::string classPath, std::string getterName);

    const std::string& classPath() const { return classPath_; }
    const std::string& getterName() const { return getterName_; }
    // The getter answers a null object while this is false.
    void setActivityAvailable(bool available) { activity_ = available; }

    void registerMethod(const std::string& name, const std::string& signature, Method fn);
    void registerMethod(const std::string& name, const std::string& signature, TextMethod fn);
    void unregisterMethod(const std::string& name, const std::string& signature);
    bool isRegistered(const std::string& name, const std::string& signature) const;
    // Every registered (name, signature), sorted.
    std::vector<std::pair<std::string, std::string>> methods() const;

    bool hasStaticMethod(const std::string& classPath, const std::string& name,
                         const std::string& signature) override;
    bool hasMethod(const std::string& classPath, const std::string& name,
                   const std::string& signature) override;
    HostHandle callStaticObject(const HostMethodInfo& m) override;
    std::optional<std::string> callMethod(HostHandle self, const HostMethodInfo& m,
                                          const std::vector<std::string>& args) override;
    std::optional<std::string> callMethodWithText(HostHandle self, const HostMethodInfo& m,
                                                  const std::string& text) override;

  protected:
    static constexpr HostHandle kActivity = 1;

  private:
    std::string classPath_;
    std::string getterName_;
    bool activity_ = true;
    struct Entry {
        Method fn;
        TextMethod textFn;  // set for a method of one text argument
    };
    // (name, signature), looked up without copying either.
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const std::string_view an = a.first, bn = b.first;
            return an != bn ? an < bn : std::string_view(a.second) < std::string_view(b.second);
        }
    };
    using KeyView = std::pair<std::string_view, std::string_view>;
    using Methods = std::map<std::pair<std::string, std::string>, Entry, KeyLess>;
    Methods methods_;
    // The entry of (name, signature), nullptr when none; the last one found
    // is looked at first (a call looks its method up three times).
    const Entry* find(const std::string& name, const std::string& signature) const;
    // A copy of the host starts without one (it would point into the other map).
    struct Found {
        const Methods::value_type* at = nullptr;
        Found() = default;
        Found(const Found&) {}
        Found& operator=(const Found&) {
            at = nullptr;
            return *this;
        }
    };
    mutable Found lastFound_;
};

struct HostCall {
    std::string name;
    std::string signature;
    std::vector<std::string> args;
};

// Test host: scripted answers by method name (any signature), an ordered
// call log, and methods that can be made to disappear.
class RecordingHost : public RegistryHost {
  public:
    RecordingHost(std::string classPath, std::string getterName);

    // Makes the method exist with this fixed answer (nullopt: a null string).
    void setAnswer(const std::string& name, std::optional<std::string> answer);
    // The method no longer exists (lookups fail).
    void removeAnswer(const std::string& name);
    void clearAnswers();

    const std::vector<HostCall>& calls() const { return calls_; }
    std::vector<HostCall> callsTo(const std::string& name) const;
    void clearCalls() { calls_.clear(); }

    bool hasMethod(const std::string& classPath, const std::string& name,
                   const std::string& signature) override;
    std::optional<std::string> callMethod(HostHandle self, const HostMethodInfo& m,
                                          const std::vector<std::string>& args) override;
    // Logged like any call.
    std::optional<std::string> callMethodWithText(HostHandle self, const HostMethodInfo& m,
                                                  const std::string& text) override {
        return callMethod(self, m, std::vector<std::string>{text});
    }

  private:
    std::map<std::string, std::optional<std::string>> answers_;
    std::vector<HostCall> calls_;
};

}  // namespace engine
