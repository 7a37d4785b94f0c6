// Host wrappers, text conversions and dictionary accessors of Commons.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

#include "state/Commons.h"
#include "state/Constants.h"
#include "support/FakeHost.h"

using engine::HostCall;
using testsupport::StoreFixture;

namespace {

// One row pairs a wrapper call, with its result turned into text, and the value that call must
// give when the host cannot be reached.
struct TextCase {
    const char* label;
    std::function<std::string()> call;
    std::string whenUnreachable;
};

// The calls are lambdas, so the caller can run the whole table again under each backend it
// installs. Numeric results pass through std::to_string, which lets one string comparison serve
// every row.
std::vector<TextCase> TextCalls() {
    return {
        {"GetStringFromKey", [] { return Commons::GetStringFromKey("font_name", "Thonburi"); }, ""},
        {"GetLanguage", [] { return Commons::GetLanguage(); }, "en"},
        {"GetLanguageDetail", [] { return Commons::GetLanguageDetail(); }, "en"},
        {"GetISOCountry", [] { return Commons::GetISOCountry(); }, "US"},
        {"Encode_data", [] { return Commons::Encode_data("{}"); }, ""},
        {"Decode_data", [] { return Commons::Decode_data("x"); }, ""},
        {"GetMyRank", [] { return Commons::GetMyRank("D"); }, ""},
        {"isPackageExisted", [] { return std::to_string(Commons::isPackageExisted("a.b")); }, "0"},
        {"getDayMMdd", [] { return std::to_string(Commons::getDayMMdd()); }, "0"},
        {"getTimeHHMM", [] { return std::to_string(Commons::getTimeHHMM()); }, "0"},
    };
}

// These wrappers return nothing to compare. They are run to show that they come back without a
// host, and the caller then checks that no host recorded a call.
void CallAllVoids() {
    Commons::OpenURL("u");
    Commons::HideSystemLoadingUI();
    Commons::RemoveLocalPush();
    Commons::LocalPush(1, "t");
    Commons::LogEvent("e", "v");
    Commons::ShareSNS("s", "p");
}

}  // namespace

class CommonsHostTest : public StoreFixture {};

// Without a reachable host every wrapper keeps its default and nothing is invoked.
TEST_F(CommonsHostTest, UnreachableHostGivesDefaults) {
    // The answer "ko" differs from the "en" and "" defaults, so a wrapper that reached this host
    // in spite of its class path would show up in the comparison.
    engine::RecordingHost otherClass("com/other/App", HOST_GETTER_NAME);
    otherClass.setAnswer("GetPreferredLanguage", "ko");
    // Class path and getter are the right ones here; the missing activity alone has to stop the
    // call.
    engine::RecordingHost noActivity(HOST_CLASS_PATH, HOST_GETTER_NAME);
    noActivity.setAnswer("GetPreferredLanguage", "ko");
    noActivity.setActivityAvailable(false);

    struct Setup {
        const char* label;
        engine::HostBackend* backend;
    };
    // The regular host comes last, so it is the installed backend again when the loop ends and the
    // two local hosts go out of scope.
    for (const Setup& s : {Setup{"no host", nullptr}, Setup{"other class", &otherClass},
                           Setup{"null activity", &noActivity}, Setup{"methods missing", &host()}}) {
        SCOPED_TRACE(s.label);
        engine::HostBridge::setBackend(s.backend);
        // In this setup class and activity are in order, so the two text codecs are taken away to
        // make Encode_data and Decode_data find no method and give "" as their rows expect.
        if (s.backend == &host()) {
            host().unregisterMethod("Encode_data", "(Ljava/lang/String;)Ljava/lang/String;");
            host().unregisterMethod("Decode_data", "(Ljava/lang/String;)Ljava/lang/String;");
        }
        for (const auto& c : TextCalls()) EXPECT_EQ(c.call(), c.whenUnreachable) << c.label;
        CallAllVoids();
        // The recorded calls are not cleared between setups, so these two checks cover all passes
        // so far, including the one in which the host was itself the backend.
        EXPECT_TRUE(noActivity.calls().empty());
        EXPECT_TRUE(otherClass.calls().empty());
    }
    // The regular host was the backend in the last pass, so this shows that looking for a method
    // it does not have leaves no recorded call.
    EXPECT_TRUE(host().calls().empty());
}

// A method replaced, removed or put back between calls is answered as it
// stands at the call, and a copy of the host by its own methods.
TEST_F(CommonsHostTest, MethodsChangedBetweenCallsAnswerAsTheyStand) {
    // Registration, removal and lookup all use the name together with this signature, which stands
    // for one string in and one string out.
    const std::string sig = "(Ljava/lang/String;)Ljava/lang/String;";
    // The prefix is captured by value because the returned method outlives this call and runs
    // later, when a wrapper reaches the host.
    auto prefixing = [](std::string prefix) {
        return engine::RegistryHost::TextMethod(
            [prefix](const std::string& text) -> std::optional<std::string> { return prefix + text; });
    };
    engine::RegistryHost registry(HOST_CLASS_PATH, HOST_GETTER_NAME);
    engine::HostBridge::setBackend(&registry);
    registry.registerMethod("Encode_data", sig, prefixing("a:"));
    EXPECT_EQ(Commons::Encode_data("x"), "a:x");
    // Registering the same name and signature again replaces the method instead of keeping the
    // first: "x" now gives "b:x", not "a:x".
    registry.registerMethod("Encode_data", sig, prefixing("b:"));
    EXPECT_EQ(Commons::Encode_data("x"), "b:x");
    registry.unregisterMethod("Encode_data", sig);
    // A removed method reads like an unreachable host, so the wrapper falls back to its default
    // "".
    EXPECT_EQ(Commons::Encode_data("x"), "");
    EXPECT_FALSE(registry.isRegistered("Encode_data", sig));
    registry.registerMethod("Encode_data", sig, prefixing("c:"));
    EXPECT_EQ(Commons::Encode_data("x"), "c:x");

    // The copy is made while the "c:" method is registered. Removing the method from the source
    // afterwards must not reach the copy, which still turns "y" into "c:y".
    engine::RegistryHost copy = registry;
    registry.unregisterMethod("Encode_data", sig);
    engine::HostBridge::setBackend(&copy);
    EXPECT_EQ(Commons::Encode_data("y"), "c:y");
    EXPECT_TRUE(copy.isRegistered("Encode_data", sig));
    // Both registry hosts are locals, so the fixture's host is put back before they are destroyed
    // and the bridge is not left pointing at one of them.
    engine::HostBridge::setBackend(&host());
}

// Answers, argument order, signatures and the int conversion of the answers.
TEST_F(CommonsHostTest, CallsSendArgumentsInOrderAndConvertAnswers) {
    const std::string s1 = "(Ljava/lang/String;)Ljava/lang/String;";
    const std::string s0 = "()Ljava/lang/String;";
    const std::string v2 = "(Ljava/lang/String;Ljava/lang/String;)V";
    // The method name is the one sent to the host, compared letter for letter. It can differ from
    // the wrapper's own name: GetLanguage asks for GetPreferredLanguage.
    struct Case {
        const char* method;
        // Without a value the method is still found but hands back no text. GetLanguage then gives
        // "", not the "en" it gives when the method cannot be found.
        std::optional<std::string> answer;
        // Wrappers without a result return an empty string from their lambda, so they share the
        // table and its comparison.
        std::function<std::string()> call;
        std::string expected;
        std::string signature;
        std::vector<std::string> args;
    };
    // Number answers are parsed as decimal text: "0930" becomes 930, while "yes" and a missing
    // answer become 0. A method may appear in several rows, once for each kind of answer.
    const std::vector<Case> cases = {
        {"getStringFromKey",
         "Noto",
         [] { return Commons::GetStringFromKey("font_name", "Thonburi"); },
         "Noto",
         "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
         {"font_name", "Thonburi"}},
        {"GetPreferredLanguage", "ko", [] { return Commons::GetLanguage(); }, "ko", s0, {}},
        {"GetPreferredLanguage", std::nullopt, [] { return Commons::GetLanguage(); }, "", s0, {}},
        {"GetPreferredLanguageDteail", "ko-KR", [] { return Commons::GetLanguageDetail(); }, "ko-KR", s0, {}},
        {"GetISOCountry", "GB", [] { return Commons::GetISOCountry(); }, "GB", s0, {}},
        {"GetMyRank", "17", [] { return Commons::GetMyRank("D"); }, "17", s1, {"D"}},
        {"isPackageExisted",
         "1",
         [] { return std::to_string(Commons::isPackageExisted("p.q")); },
         "1",
         s1,
         {"p.q"}},
        {"isPackageExisted",
         "yes",
         [] { return std::to_string(Commons::isPackageExisted("p.q")); },
         "0",
         s1,
         {"p.q"}},
        {"isPackageExisted",
         std::nullopt,
         [] { return std::to_string(Commons::isPackageExisted("p")); },
         "0",
         s1,
         {"p"}},
        {"getDayMMdd", "1221", [] { return std::to_string(Commons::getDayMMdd()); }, "1221", s0, {}},
        {"getTimeHHMM", "0930", [] { return std::to_string(Commons::getTimeHHMM()); }, "930", s0, {}},
        {"localpush",
         std::nullopt,
         [] {
             // The number travels as text: 90 is sent as "90", which is why the signature has two
             // strings and no int.
             Commons::LocalPush(90, "chest");
             return std::string();
         },
         "",
         v2,
         {"90", "chest"}},
        {"localpush",
         std::nullopt,
         [] {
             // A negative delay is passed on as it is, "-5", and is neither raised to zero nor
             // dropped.
             Commons::LocalPush(-5, "x");
             return std::string();
         },
         "",
         v2,
         {"-5", "x"}},
        {"LogEvent",
         std::nullopt,
         [] {
             Commons::LogEvent("DAY_COUNT", "3");
             return std::string();
         },
         "",
         v2,
         {"DAY_COUNT", "3"}},
        {"ShareSNS",
         std::nullopt,
         [] {
             Commons::ShareSNS("txt", "/shot.png");
             return std::string();
         },
         "",
         v2,
         {"txt", "/shot.png"}},
        {"OpenURL",
         std::nullopt,
         [] {
             Commons::OpenURL("https://a.example");
             return std::string();
         },
         "",
         "(Ljava/lang/String;)V",
         {"https://a.example"}},
        {"hideLoading",
         std::nullopt,
         [] {
             Commons::HideSystemLoadingUI();
             return std::string();
         },
         "",
         "()V",
         {}},
        {"RemoveLocalPush",
         std::nullopt,
         [] {
             Commons::RemoveLocalPush();
             return std::string();
         },
         "",
         "()V",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Answers and calls are cleared for each row, so that an answer left by an earlier row
        // cannot satisfy this one and the count below starts at zero.
        host().clearAnswers();
        host().clearCalls();
        host().setAnswer(c.method, c.answer);
        EXPECT_EQ(c.call(), c.expected);
        // This has to be an ASSERT, because the next line reads the first entry. It also proves
        // that one wrapper call makes exactly one host call.
        ASSERT_EQ(host().calls().size(), 1u);
        const HostCall& call = host().calls()[0];
        EXPECT_EQ(call.name, c.method);
        EXPECT_EQ(call.signature, c.signature);
        EXPECT_EQ(call.args, c.args);
    }
}

// Nothing is cached: a host that appears, or a method that disappears, counts at once.
TEST_F(CommonsHostTest, EveryCallLooksTheHostUpAgain) {
    host().uninstall();
    EXPECT_EQ(Commons::GetLanguage(), "en");
    // The answer is set while the host is not installed; it must be kept and show up as soon as
    // the host is installed.
    host().setAnswer("GetPreferredLanguage", "ko");
    host().install();
    EXPECT_EQ(Commons::GetLanguage(), "ko");
    // Removing the answer takes the method away, so the default "en" returns. An empty answer
    // would have given "" instead.
    host().removeAnswer("GetPreferredLanguage");
    EXPECT_EQ(Commons::GetLanguage(), "en");
    host().setActivityAvailable(false);
    // The answer is back but the activity is not, so the default still holds. Once the activity
    // returns, "ko" is read without installing the host again.
    host().setAnswer("GetPreferredLanguage", "ko");
    EXPECT_EQ(Commons::GetLanguage(), "en");
    host().setActivityAvailable(true);
    EXPECT_EQ(Commons::GetLanguage(), "ko");
}

TEST(CommonsText, Conversions) {
    EXPECT_EQ(Commons::IntToString(-5), "-5");
    EXPECT_EQ(Commons::IntToString(0), "0");
    // INT_MIN has no positive counterpart in an int, so a conversion that negated the value first
    // would overflow here.
    EXPECT_EQ(Commons::IntToString(INT_MIN), "-2147483648");

    // The text is the value rounded to a whole number: 2.4 gives "2" and 2.6 gives "3". A small
    // negative keeps its sign as "-0", and 1e21, too big for 64 bits, is still written out in full
    // without an exponent.
    const std::pair<double, const char*> doubles[] = {
        {1234567.0, "1234567"}, {2.4, "2"}, {2.6, "3"}, {-0.4, "-0"}, {1e21, "1000000000000000000000"},
    };
    for (const auto& [v, text] : doubles) EXPECT_EQ(Commons::DoubleToString(v), text) << v;

    // Leading blanks and one sign are accepted, then digits up to the first other character, so
    // "12ab" gives 12 and "- 4" gives 0 because a blank follows the sign. A leading zero does not
    // mean octal, and values beyond the int range stop at INT_MAX or INT_MIN.
    const std::pair<const char*, int> ints[] = {
        {"12ab", 12},
        {"", 0},
        {"  -7", -7},
        {"\t+3x", 3},
        {"yes", 0},
        {"- 4", 0},
        {"0930", 930},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& [text, v] : ints) EXPECT_EQ(Commons::StringToInt(text), v) << '"' << text << '"';
}

// Each getter has its own fallback: -1 for int, 0.0 for double, false for bool, "" for text and
// null for containers. A caller cannot tell a missing key from a value of another kind.
TEST(CommonsDictionary, MissingAndOtherKindsReadAsFallbacks) {
    engine::ObjectDict* d = engine::ObjectDict::create();
    Commons::SetBoolForDictionary("flag", true, d);
    Commons::SetStringForDictionary("text", "7", d);
    Commons::SetIntForDictionary("num", 3, d);

    // Values are not converted between kinds: the text "7" does not read as 7, nor the flag true
    // as 1.
    for (const char* key : {"missing", "flag", "text"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Commons::GetIntFromDictionary(key, d), -1);
        EXPECT_EQ(Commons::GetDoubleFromDictionary(key, d), 0.0);
    }
    // A nonzero number does not count as true; 3 reads as false here.
    for (const char* key : {"missing", "num", "text"})
        EXPECT_FALSE(Commons::GetBoolFromDictionary(key, d)) << key;
    for (const char* key : {"missing", "num", "flag"})
        EXPECT_EQ(Commons::GetStringFromDictionary(key, d), "") << key;
    // A value of the wrong kind gives null instead of a pointer cast to the wrong type.
    EXPECT_EQ(Commons::GetArrayFromDictionary("num", d), nullptr);
    EXPECT_EQ(Commons::GetDicFromDictionary("num", d), nullptr);
    // The key exists in the dictionary above, but a null dictionary is accepted too and gives the
    // same -1.
    EXPECT_EQ(Commons::GetIntFromDictionary("num", nullptr), -1);
    // Draining lets go of the objects made by create() in this test, so nothing may use the
    // dictionary after this line.
    engine::AutoreleasePool::instance().drain();
}

TEST(CommonsDictionary, SettersAndSaturatedNumbers) {
    engine::ObjectDict* d = engine::ObjectDict::create();
    struct Case {
        double value;
        int asInt;
    };
    // Reading as int cuts toward zero, so 2.9 gives 2 and -2.9 gives -2, and stops at the int
    // limits for 1e21 and -1e21. The stored double is unchanged and reads back exactly. Each row
    // overwrites the same key.
    for (const Case& c : {Case{2.9, 2}, Case{-2.9, -2}, Case{1e21, INT_MAX}, Case{-1e21, INT_MIN}}) {
        Commons::SetDoubleForDictionary("n", c.value, d);
        EXPECT_EQ(Commons::GetIntFromDictionary("n", d), c.asInt) << c.value;
        EXPECT_EQ(Commons::GetDoubleFromDictionary("n", d), c.value);
    }
    // Numbers are the exception to the rule that kinds do not mix: a stored int can be read as a
    // double, as a stored double can as an int.
    Commons::SetIntForDictionary("i", -4, d);
    EXPECT_EQ(Commons::GetDoubleFromDictionary("i", d), -4.0);

    engine::ObjectArray* a = engine::ObjectArray::create();
    Commons::SetArrayForDictionary("a", a, d);
    EXPECT_EQ(Commons::GetArrayFromDictionary("a", d), a);  // shared, not copied
    engine::ObjectDict* inner = engine::ObjectDict::create();
    // Called directly on the dictionary, the value comes first and the key second, the reverse of
    // the Commons setters.
    d->setObject(inner, "inner");
    EXPECT_EQ(Commons::GetDicFromDictionary("inner", d), inner);
    Commons::SetStringForDictionary("s", "x", d);
    Commons::SetStringForDictionary("s", "y", d);  // replaces
    EXPECT_EQ(Commons::GetStringFromDictionary("s", d), "y");
    engine::AutoreleasePool::instance().drain();
}
