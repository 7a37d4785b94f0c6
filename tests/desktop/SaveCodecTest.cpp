// The save encoding: every text comes back, damage never decodes to a text.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/desktop/SaveCodec.h"

using namespace engine;

namespace {

std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

const std::string kSamples[] = {
    "",
    "NODATA",
    "a",
    "ab",
    "abc",
    "{\"nCoin\":1234567,\"TIME_FLAG\":1700000000,\"strUserId\":\"desk-1\"}",
    "{\n\t\"name\":\t\"\xED\x95\x9C\xEA\xB8\x80 \xE2\x98\x85 caf\xC3\xA9\"\n}",
    std::string("nul\0inside", 10),
    AllBytes(),
    std::string(100000, 'x') + "end",
};

TEST(SaveCodec, EveryTextRoundTripsAsPrintableDeterministicText) {
    for (const auto& text : kSamples) {
        SCOPED_TRACE(text.substr(0, 40));
        std::string enc = SaveCodec::Encode(text);
        EXPECT_EQ(SaveCodec::Decode(enc), text);
        EXPECT_TRUE(SaveCodec::IsValid(enc));
        EXPECT_EQ(SaveCodec::Encode(text), enc) << "equal texts encode equally";
        for (char c : enc) ASSERT_TRUE(c > ' ' && c < 0x7f) << "not printable: " << int(c);
    }
    EXPECT_NE(SaveCodec::Encode("a"), SaveCodec::Encode("b"));
    EXPECT_NE(SaveCodec::Encode(""), SaveCodec::Encode(std::string(1, '\0')));
}

TEST(SaveCodec, EverySingleCharacterChangeOrCutIsRejected) {
    const std::string text = "{\"nCash\":25,\"arList\":[1,2,3],\"TIME_FLAG\":1700000000}";
    const std::string enc = SaveCodec::Encode(text);
    const std::string replacements = "A/+=*:0aZ9 \x01";
    for (std::size_t i = 0; i < enc.size(); ++i) {
        for (char r : replacements) {
            if (r == enc[i]) continue;
            std::string bad = enc;
            bad[i] = r;
            ASSERT_EQ(SaveCodec::Decode(bad), "") << "position " << i << " -> " << r;
        }
    }
    for (std::size_t len = 0; len < enc.size(); ++len)
        ASSERT_EQ(SaveCodec::Decode(enc.substr(0, len)), "") << "cut at " << len;
    EXPECT_EQ(SaveCodec::Decode(enc + "0"), "");
    EXPECT_EQ(SaveCodec::Decode(" " + enc), "");
}

TEST(SaveCodec, ForeignTextsDecodeToEmpty) {
    const std::string foreign[] = {
        "hello",
        "{\"nCoin\":5}",
        "EFS1:",
        "EFS1:aGVsbG8=",            // no check
        "EFS1:aGVsbG8=*3610a686x",  // check too long
        "EFS1:aGVsbG9=*3610a686",   // non-canonical base64
        "EFS1:aGVsbG8*3610a686",    // bad length
        "EFS2:aGVsbG8=*3610a686",   // other version
        "efs1:aGVsbG8=*3610a686",
    };
    for (const auto& f : foreign) {
        SCOPED_TRACE(f);
        EXPECT_EQ(SaveCodec::Decode(f), "");
        EXPECT_FALSE(SaveCodec::IsValid(f));
    }
    // The well-formed neighbour of the cases above does decode.
    EXPECT_EQ(SaveCodec::Decode("EFS1:aGVsbG8=*3610a686"), "hello");
}

}  // namespace

// The encoding stays the one the stored saves hold: fixed texts encode as
// they always have, and the check is the standard CRC-32.
TEST(SaveCodec, StoredEncodingsStayAsTheyAre) {
    EXPECT_EQ(SaveCodec::Crc32("123456789"), 0xcbf43926u);
    const std::pair<std::string, std::string> cases[] = {
        {"", "EFS1:*00000000"},
        {"a", "EFS1:YQ==*e8b7be43"},
        {"ab", "EFS1:YWI=*9e83486d"},
        {"{\n\t\"nCoin\":\t12\n}", "EFS1:ewoJIm5Db2luIjoJMTIKfQ==*a3099054"},
        {std::string("\0\xff\x80z", 4), "EFS1:AP+Aeg==*148feb98"},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(SaveCodec::Encode(text), encoded);
        EXPECT_EQ(SaveCodec::Decode(encoded), text);
    }
}
