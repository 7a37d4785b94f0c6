// The save encoding: every text comes back, damage never decodes to a text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
        // Long enough for the wide steps of the encoder and the check.
        {"{\n\t\"arCrossList\":\t[{\n\t\t\t\"cross_id\":\t\"promo_0\",\n\t\t\t\"url\":\t\"https://"
         "store.example/app/"
         "0\",\n\t\t\t\"enable\":\ttrue,\n\t\t\t\"show_count\":\t0,\n\t\t\t\"click_count\":\t0\n\t\t}],"
         "\n\t\"TIME_"
         "FLAG\":\t1767225600\n}",
         "EFS1:"
         "ewoJImFyQ3Jvc3NMaXN0IjoJW3sKCQkJImNyb3NzX2lkIjoJInByb21vXzAiLAoJCQkidXJsIjoJImh0dHBzOi8vc3RvcmUuZXh"
         "h"
         "bXBsZS9hcHAvMCIsCgkJCSJlbmFibGUiOgl0cnVlLAoJCQkic2hvd19jb3VudCI6CTAsCgkJCSJjbGlja19jb3VudCI6CTAKCQl"
         "9XSwK"
         "CSJUSU1FX0ZMQUciOgkxNzY3MjI1NjAwCn0=*96c7193f"},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(SaveCodec::Encode(text), encoded);
        EXPECT_EQ(SaveCodec::EncodeByTables(text), encoded);
        EXPECT_EQ(SaveCodec::Decode(encoded), text);
    }
}

namespace {

// The encoding by its definition, a bit and a character at a time.
std::uint32_t BitwiseCrc32(const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

std::string PlainEncode(const std::string& text) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "EFS1:";
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::size_t have = std::min<std::size_t>(3, text.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < have ? static_cast<unsigned char>(text[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= have ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    char check[9];
    std::snprintf(check, sizeof check, "%08x", BitwiseCrc32(text));
    return out + "*" + check;
}

}  // namespace

// Texts of every length up to a few steps of the encoder's and the check's
// wide loops, at every start within a word, encode as the definition says,
// by the vector instructions (where the processor has them) and without.
TEST(SaveCodec, EveryLengthAndAlignmentEncodesAsTheDefinition) {
    std::string bytes;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 24);
    }
    for (std::size_t start = 0; start < 8; ++start) {
        for (std::size_t len = 0; start + len <= bytes.size(); len += start == 0 ? 1 : 7) {
            const std::string text = bytes.substr(start, len);
            ASSERT_EQ(SaveCodec::Crc32(text), BitwiseCrc32(text)) << "start " << start << " length " << len;
            ASSERT_EQ(SaveCodec::Crc32Sliced(text), BitwiseCrc32(text))
                << "start " << start << " length " << len;
            ASSERT_EQ(SaveCodec::Encode(text), PlainEncode(text)) << "start " << start << " length " << len;
            ASSERT_EQ(SaveCodec::EncodeByTables(text), PlainEncode(text))
                << "start " << start << " length " << len;
        }
    }
    // A long record-like text.
    std::string record = "{\n";
    for (int i = 0; i < 500; ++i)
        record += "\t\"key" + std::to_string(i) + "\":\t" + std::to_string(i * 7919) + ",\n";
    record += "}";
    EXPECT_EQ(SaveCodec::Encode(record), PlainEncode(record));
    EXPECT_EQ(SaveCodec::EncodeByTables(record), PlainEncode(record));
    EXPECT_EQ(SaveCodec::Decode(SaveCodec::Encode(record)), record);
}
