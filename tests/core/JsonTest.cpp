/*
 * Checks the engine's JSON reader and printer by moving values between text and ObjectDict trees:
 * ParseDict builds a tree, PrintDict and PrintDictCompact turn it back into text, and several
 * tests parse that text once more and compare. Malformed or too deeply nested text has to give a
 * null pointer and, where asked for, an error string. ParseStringMembers fills a plain map instead
 * and is held to whatever ParseDict gives for the same text. The tests never release the objects
 * they get; the fixture drains the shared autorelease pool after each test, so no pointer may be
 * kept beyond one.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/Ref.h"
#include "platform/core/Values.h"

namespace {

using namespace engine;

class JsonTest : public ::testing::Test {
  protected:
    void TearDown() override { AutoreleasePool::instance().drain(); }
};

// The brackets wrap a single 1, so Nested(2, "[", "]") gives [[1]]. An opener may be longer than
// one character: with {"a": and } each level becomes an object whose member holds the next level.
std::string Nested(int levels, const char* open, const char* close) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += "1";
    for (int i = 0; i < levels; ++i) s += close;
    return s;
}

TEST_F(JsonTest, RoundTripKeepsKindsValuesAndOrder) {
    ObjectDict* d = ObjectDict::create();
    d->setObject(NumberObject::create(3), "nCash");
    d->setObject(NumberObject::create(1234567.5), "nCoin");
    d->setObject(BoolObject::create(true), "bSound");
    d->setObject(StringObject::create("quote \" back\\slash \n tab\t \xC3\xA9"), "strUserId");
    ObjectArray* arr = ObjectArray::create();
    ObjectDict* item = ObjectDict::create();
    item->setObject(NumberObject::create(-7), "level_id");
    item->setObject(BoolObject::create(false), "is_open");
    arr->addObject(item);
    arr->addObject(StringObject::create(""));
    d->setObject(arr, "arHeroList");
    d->setObject(NumberObject::create(9), "nCash");  // set again: keeps its first place

    std::string text = Json::PrintDict(d);
    // Starts non-empty so that the check below proves a successful parse clears an old error.
    std::string error = "x";
    ObjectDict* back = Json::ParseDict(text, &error);
    ASSERT_NE(back, nullptr) << text;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(back->allKeys(),
              (std::vector<std::string>{"nCash", "nCoin", "bSound", "strUserId", "arHeroList"}));
    EXPECT_EQ(back->get<NumberObject>("nCash")->getIntValue(), 9);
    EXPECT_EQ(back->get<NumberObject>("nCoin")->getDoubleValue(), 1234567.5);
    EXPECT_TRUE(back->get<BoolObject>("bSound")->getValue());
    EXPECT_EQ(back->get<StringObject>("strUserId")->getString(),
              d->get<StringObject>("strUserId")->getString());
    ObjectArray* arrBack = back->get<ObjectArray>("arHeroList");
    ASSERT_NE(arrBack, nullptr);
    ASSERT_EQ(arrBack->count(), 2u);
    EXPECT_EQ(arrBack->at<ObjectDict>(0)->get<NumberObject>("level_id")->getIntValue(), -7);
    EXPECT_FALSE(arrBack->at<ObjectDict>(0)->get<BoolObject>("is_open")->getValue());
    // Printing the parsed copy must give the very same text, which also catches a lost member, a
    // changed order or a number written differently.
    EXPECT_EQ(Json::PrintDict(back), text);
    EXPECT_EQ(Json::PrintDictCompact(back), Json::PrintDictCompact(d));
}

TEST_F(JsonTest, FormattedPrintIsOneMemberPerLineWithTabs) {
    ObjectDict* d = ObjectDict::create();
    d->setObject(NumberObject::create(1000.0), "nCoin");
    ObjectDict* inner = ObjectDict::create();
    inner->setObject(StringObject::create("x"), "s");
    d->setObject(inner, "in");
    // The formatted form puts a tab after each colon as well as one tab of indent per level. The
    // double 1000.0 prints as 1000, with no fraction.
    EXPECT_EQ(Json::PrintDict(d), "{\n\t\"nCoin\":\t1000,\n\t\"in\":\t{\n\t\t\"s\":\t\"x\"\n\t}\n}");
    EXPECT_EQ(Json::PrintDictCompact(d), "{\"nCoin\":1000,\"in\":{\"s\":\"x\"}}");
    // A null dictionary prints as an empty object, so the output still parses.
    EXPECT_EQ(Json::PrintDict(nullptr), "{}");
}

// The int view cuts toward zero, so -0.5 gives 0 and -3.99 gives -3, and it stops at INT_MIN or
// INT_MAX when the value does not fit. The double view keeps the value: 2147483648 reads as
// INT_MAX but still as 2147483648.0.
TEST_F(JsonTest, NumbersGiveTheDoubleAsWrittenAndTheIntTruncated) {
    struct {
        const char* text;
        int i;
        double d;
    } cases[] = {
        {"1", 1, 1.0},
        {"3.99", 3, 3.99},
        {"-3.99", -3, -3.99},
        {"-0.5", 0, -0.5},
        {"1e3", 1000, 1000.0},
        {"2147483647", INT_MAX, 2147483647.0},
        {"2147483648", INT_MAX, 2147483648.0},  // saturated
        {"-2147483649", INT_MIN, -2147483649.0},
        {"1e20", INT_MAX, 1e20},
        {"99999999999999999999", INT_MAX, 1e20},
    };
    for (const auto& c : cases) {
        ObjectDict* d = Json::ParseDict(std::string("{\"n\":") + c.text + "}");
        ASSERT_NE(d, nullptr) << c.text;
        NumberObject* n = d->get<NumberObject>("n");
        ASSERT_NE(n, nullptr) << c.text;
        EXPECT_EQ(n->getIntValue(), c.i) << c.text;
        EXPECT_DOUBLE_EQ(n->getDoubleValue(), c.d) << c.text;
    }
}

TEST_F(JsonTest, MalformedEmptyOrNonObjectTextGivesNoDictionary) {
    const char* cases[] = {
        "",           "   \n",    "not json", "[1, 2]",  "\"text\"",           "42",
        "null",       "{\"a\":1", "{\"a\":}", "{'a':1}", "{\"a\":1} trailing", "{\"a\":1}{\"b\":2}",
        "\xff\xfe{}",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_EQ(Json::ParseDict(text, &error), nullptr) << text;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test; what follows the prefix may differ by case.
        EXPECT_EQ(error.rfind("no dictionary", 0), 0u) << text << " -> " << error;
    }
    // White space around an object is fine; null members are dropped.
    ObjectDict* d = Json::ParseDict("\n { \"a\": null, \"b\": [null, 1] } \n");
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->hasKey("a"));
    // The null element is dropped rather than kept as a gap, so [null, 1] has one element and
    // later indexes move down.
    EXPECT_EQ(d->get<ObjectArray>("b")->count(), 1u);
    // Text with a NUL inside is not JSON.
    EXPECT_EQ(Json::ParseDict(std::string("{}\0{}", 5)), nullptr);
}

TEST_F(JsonTest, DeepNestingIsBoundedWithoutOverflow) {
    // The outer object is level 1.
    EXPECT_NE(Json::ParseDict("{\"a\":" + Nested(Json::kMaxDepth - 1, "[", "]") + "}"), nullptr);
    std::string error;
    EXPECT_EQ(Json::ParseDict("{\"a\":" + Nested(Json::kMaxDepth, "[", "]") + "}", &error), nullptr);
    EXPECT_EQ(error, "no dictionary: nested too deep");
    EXPECT_EQ(Json::ParseDict("{\"a\":" + Nested(Json::kMaxDepth, "{\"a\":", "}") + "}"), nullptr);
    // Far deeper than any stack would take.
    EXPECT_EQ(Json::ParseDict("{\"a\":" + Nested(200000, "[", "]") + "}"), nullptr);
    EXPECT_EQ(Json::ParseDict(Nested(200000, "{\"a\":", "}")), nullptr);

    // Printing a deeper tree built in code stops at the bound too.
    ObjectDict* root = ObjectDict::create();
    ObjectDict* cur = root;
    // Builds a chain of 200 dictionaries below the root, each the only member of the one above,
    // ending in an empty one.
    for (int i = 0; i < 200; ++i) {
        ObjectDict* next = ObjectDict::create();
        cur->setObject(next, "a");
        cur = next;
    }
    std::string text = Json::PrintDictCompact(root);
    // The tree holds no null itself, so the word can only come from the printer writing it in
    // place of what lies past the bound. The cut text must also parse, so the printer may not go
    // deeper than the parser accepts.
    EXPECT_NE(text.find("null"), std::string::npos);
    EXPECT_NE(Json::ParseDict(text), nullptr);
}

// The string members without objects: the same as ParseDict's dictionary
// holds and the same failures, also with repeated names, nulls and NULs.
TEST_F(JsonTest, StringMembersAreTheDictionarysStrings) {
    // ParseDict serves as the reference, so no expected result is written out here. Strings inside
    // nested arrays or objects, such as "y" and "z" in the first case, are not members of the
    // outer object and must not appear. The case nested past the bound has already passed a good
    // string when it fails.
    const std::string cases[] = {
        "{\"a\":\"x\",\"b\":1,\"c\":true,\"d\":[\"y\"],\"e\":{\"f\":\"z\"}}",
        "{\"a\":\"first\",\"a\":\"second\"}",
        "{\"a\":\"text\",\"a\":2}",
        "{\"a\":2,\"a\":\"text\"}",
        "{\"a\":\"text\",\"a\":null}",
        "{\"n\\u0000ame\":\"v\\u0000al\",\"\":\"\"}",
        "{}",
        "",
        "[\"a\"]",
        "{\"a\":\"x\"} trailing",
        "{\"a\":\"x\",\"b\":" + Nested(Json::kMaxDepth, "[", "]") + "}",
        "{\"a\":\"x\",\"b\":" + Nested(Json::kMaxDepth - 1, "[", "]") + "}",
        std::string("{\"a\":\"x\0\"}", 10),
    };
    for (const std::string& text : cases) {
        std::string dictError, membersError = "stale";
        ObjectDict* d = Json::ParseDict(text, &dictError);
        // Map and error both start with stale content. Since a failed parse leaves the expected
        // map empty, the call has to clear the old entries and hand over no partial result even
        // when it fails.
        std::map<std::string, std::string> members = {{"stale", "stale"}};
        const bool parsed = Json::ParseStringMembers(text, &members, &membersError);
        EXPECT_EQ(parsed, d != nullptr) << text;
        EXPECT_EQ(membersError, dictError) << text;
        std::map<std::string, std::string> expected;
        if (d)
            for (const auto& [key, value] : d->entries())
                if (auto* str = dynamic_cast<StringObject*>(value)) expected[key] = str->getString();
        EXPECT_EQ(members, expected) << text;
    }
}

TEST_F(JsonTest, LargeInputParses) {
    std::string text = "{";
    for (int i = 0; i < 50000; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    ObjectDict* d = Json::ParseDict(text);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->count(), 50000u);
    EXPECT_EQ(d->get<NumberObject>("k49999")->getIntValue(), 49999);
}

}  // namespace

namespace {

// Print then parse gives the same values back, member by member: numbers in
// the fewest digits that read back exactly, numbers past the double range,
// NUL and control characters in keys and strings.
TEST_F(JsonTest, PrintThenParseKeepsEveryValue) {
    struct Case {
        const char* name;
        std::string text;     // parsed first
        std::string key;      // the member read back
        double number;        // when the member is a number
        std::string str;      // when it is a string
        std::string printed;  // compact print, when checked
    };
    // From 2^53 on, a double can no longer hold every integer, and this one needs all 16 digits
    // printed to read back the same.
    const double big = 9007199254740992.0;  // 2^53
    const Case cases[] = {
        {"2^53", "{\"k\":9007199254740992}", "k", big, "", "{\"k\":9007199254740992}"},
        {"coins past 10^15", "{\"k\":1234567890123456.5}", "k", 1234567890123456.5, "", ""},
        {"a third", "{\"k\":0.3333333333333333}", "k", 0.3333333333333333, "", ""},
        {"plain integer keeps its form", "{\"k\":100000}", "k", 100000, "", "{\"k\":100000}"},
        {"tenth", "{\"k\":0.1}", "k", 0.1, "", "{\"k\":0.1}"},
        {"past the range", "{\"k\":1e999}", "k", DBL_MAX, "", ""},
        {"past the range, negative", "{\"k\":-1e999}", "k", -DBL_MAX, "", ""},
        {"NUL in a key", "{\"k\\u0000z\":\"v\"}", std::string("k\0z", 3), 0, "v", "{\"k\\u0000z\":\"v\"}"},
        {"NUL in a string", "{\"k\":\"a\\u0000b\"}", "k", 0, std::string("a\0b", 3), "{\"k\":\"a\\u0000b\"}"},
        {"escapes and UTF-8", "{\"k\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0001\\u00e9\\ud83d\\ude00\"}", "k", 0,
         "\"\\/\b\f\n\r\t\x01\xc3\xa9\xf0\x9f\x98\x80", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectDict* d = Json::ParseDict(c.text);
        ASSERT_NE(d, nullptr);
        // Round 0 checks the dictionary parsed from the case's text, round 1 the one read back
        // from its formatted print. The compact print is compared as text where the case gives
        // one, and must parse again.
        for (int round = 0; round < 2; ++round) {
            // An empty str marks a number case, so a string case needs a non-empty value.
            if (c.str.empty()) {
                ASSERT_NE(d->get<NumberObject>(c.key), nullptr);
                // Compared exactly, not within a tolerance: one digit too few in the print would
                // show. 1e999 exceeds the double range and must arrive as DBL_MAX, then survive
                // printing as that value.
                EXPECT_EQ(d->get<NumberObject>(c.key)->getDoubleValue(), c.number);
            } else {
                ASSERT_NE(d->get<StringObject>(c.key), nullptr);
                EXPECT_EQ(d->get<StringObject>(c.key)->getString(), c.str);
            }
            if (!c.printed.empty()) {
                EXPECT_EQ(Json::PrintDictCompact(d), c.printed);
            }
            d = Json::ParseDict(round == 0 ? Json::PrintDict(d) : Json::PrintDictCompact(d));
            ASSERT_NE(d, nullptr);
        }
    }

    // Values set in code that JSON cannot write keep their member.
    ObjectDict* d = ObjectDict::create();
    d->setObject(NumberObject::create(std::numeric_limits<double>::infinity()), "inf");
    d->setObject(NumberObject::create(std::nan("")), "nan");
    ObjectDict* back = Json::ParseDict(Json::PrintDict(d));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get<NumberObject>("inf")->getDoubleValue(), DBL_MAX);
    EXPECT_EQ(back->get<NumberObject>("nan")->getDoubleValue(), 0);
    // A raw NUL or a lone surrogate is still not JSON.
    EXPECT_EQ(Json::ParseDict(std::string("{\"k\":\"a\0b\"}", 11)), nullptr);
    EXPECT_EQ(Json::ParseDict("{\"k\":\"\\udc00\"}"), nullptr);
    EXPECT_EQ(Json::ParseDict("{\"k\":\"\\ud800x\"}"), nullptr);
}

}  // namespace
