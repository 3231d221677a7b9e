/*
 * Checks the conversion between a session's client encoding and UTF-8, in both directions.
 * Table-driven cases cover the mapping of encoding names to iconv names, decoding, which replaces
 * what it cannot read with U+FFFD, and encoding, which refuses the text and reports why. Single
 * tests then cover messages of unknown encoding, reuse of one codec for several values, and the
 * ownership of the iconv descriptor when a handle is moved.
 */
#include "ClientCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

struct NameCase {
    const char* pg;
    const char* iconv; // nullptr: bytes taken as UTF-8 or no converter
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.pg;
}

class IconvNames : public testing::TestWithParam<NameCase> {};

TEST_P(IconvNames, Maps)
{
    const char* got = ClientCodec::IconvName(GetParam().pg);
    // The names are compared as text; a null expectation means that the encoding has no iconv name
    // at all.
    if (GetParam().iconv)
        EXPECT_STREQ(got, GetParam().iconv);
    else
        EXPECT_EQ(got, nullptr);
}

// "win1250" shows that the case of the name does not matter. The last three names have no iconv
// counterpart, yet the decoding cases below show that codecs for them still work.
INSTANTIATE_TEST_SUITE_P(Names, IconvNames, testing::Values(
    NameCase{"WIN1252", "CP1252"}, NameCase{"win1250", "CP1250"}, NameCase{"LATIN1", "ISO-8859-1"},
    NameCase{"LATIN5", "ISO-8859-9"}, NameCase{"LATIN9", "ISO-8859-15"}, NameCase{"LATIN10", "ISO-8859-16"},
    NameCase{"KOI8R", "KOI8-R"}, NameCase{"EUC_JP", "EUC-JP"}, NameCase{"SJIS", "CP932"},
    NameCase{"GBK", "GBK"}, NameCase{"BIG5", "BIG5"}, NameCase{"UHC", "CP949"},
    NameCase{"UTF8", nullptr}, NameCase{"SQL_ASCII", nullptr}, NameCase{"MULE_INTERNAL", nullptr}));

struct DecodeCase {
    const char* name;
    const char* encoding;
    const char* bytes;
    const char* utf8;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, NeverFails)
{
    const ClientCodec codec(GetParam().encoding);
    // The length comes from strlen, so a case cannot contain a NUL byte.
    EXPECT_EQ(codec.ToUtf8(GetParam().bytes, std::strlen(GetParam().bytes)), GetParam().utf8);
}

// Bad input costs only the bad bytes: 0x81 is undefined in CP1252 and becomes one U+FFFD, and the
// "z" after it survives. The overlong pair C0 AF gives two replacements, one for each byte. In
// SJIS the second byte 0x5C belongs to the character and must not be read as a backslash.
INSTANTIATE_TEST_SUITE_P(Values, Decoding, testing::Values(
    DecodeCase{"Win1252", "WIN1252", "M\xFCller \x80", "M\u00fcller \u20ac"},
    DecodeCase{"Win1252Undefined", "WIN1252", "a\x81z", "a\uFFFDz"},
    DecodeCase{"Latin1", "LATIN1", "caf\xE9", "caf\u00e9"},
    DecodeCase{"Koi8r", "KOI8R", "\xC1", "\u0430"},
    DecodeCase{"EucJp", "EUC_JP", "\xA4\xA2", "\u3042"},
    DecodeCase{"EucJpCutShort", "EUC_JP", "x\xA4", "x\uFFFD"},
    DecodeCase{"SjisBackslashTrail", "SJIS", "\x95\x5C", "\u8868"},
    DecodeCase{"Utf8", "UTF8", "caf\xC3\xA9", "caf\u00e9"},
    DecodeCase{"Utf8Broken", "UTF8", "bad\xE9!", "bad\uFFFD!"},
    DecodeCase{"Utf8Overlong", "UTF8", "\xC0\xAF", "\uFFFD\uFFFD"},
    DecodeCase{"SqlAscii", "SQL_ASCII", "\xFF", "\uFFFD"},
    DecodeCase{"NoConverter", "MULE_INTERNAL", "a\xE9", "a\uFFFD"},
    DecodeCase{"Ascii", "WIN1252", "plain", "plain"}),
    [](const testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

TEST(ClientCodec, MessagesKeepValidUtf8AndDecodeTheRest)
{
    const ClientCodec codec("WIN1252");
    // Omega does not exist in WIN1252, so this text comes through intact only if valid UTF-8 is
    // recognised first.
    EXPECT_EQ(codec.MessageToUtf8("FATAL:  Passwort f\u00fcr \u03a9\n"), "FATAL:  Passwort f\u00fcr \u03a9\n");
    // A lone FC byte is not valid UTF-8, so the text is decoded from WIN1252 and FC becomes "ü".
    EXPECT_EQ(codec.MessageToUtf8("FATAL:  Passwort f\xFCr\n"), "FATAL:  Passwort f\u00fcr\n");
    EXPECT_EQ(codec.MessageToUtf8(nullptr), "");
}

struct EncodeCase {
    const char* name;
    const char* encoding;
    const char* utf8;
    const char* bytes;    // nullptr: refused
    char32_t refusedChar; // 0 with a refusal: not UTF-8
};

void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Encoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encoding, ConvertsOrRefuses)
{
    const ClientCodec codec(GetParam().encoding);
    ClientCodec::Refusal refusal;
    const std::optional<std::string> got = codec.FromUtf8(GetParam().utf8, &refusal);
    if (GetParam().bytes) {
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, GetParam().bytes);
    } else {
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(refusal.codePoint, GetParam().refusedChar);
        // Two kinds of refusal are told apart: a character the encoding lacks is reported by its
        // code point, while input that is not UTF-8 sets the flag and leaves the code point 0.
        EXPECT_EQ(refusal.invalidUtf8, GetParam().refusedChar == 0);
    }
}

// Without a converter, plain ASCII still passes unchanged and the first character beyond it is
// refused.
INSTANTIATE_TEST_SUITE_P(Statements, Encoding, testing::Values(
    EncodeCase{"Win1252", "WIN1252", "SELECT 'M\u00fcller \u20ac'", "SELECT 'M\xFCller \x80'", 0},
    EncodeCase{"Win1252Omega", "WIN1252", "SELECT '\u03a9'", nullptr, U'\u03a9'},
    EncodeCase{"Latin1Euro", "LATIN1", "x\u20ac", nullptr, U'\u20ac'},
    EncodeCase{"Sjis", "SJIS", "\u8868", "\x95\x5C", 0},
    EncodeCase{"Utf8AsIs", "UTF8", "\u03a9", "\u03a9", 0},
    EncodeCase{"NotUtf8", "WIN1252", "a\xFF", nullptr, 0},
    EncodeCase{"NoConverter", "MULE_INTERNAL", "\u00e9", nullptr, U'\u00e9'},
    EncodeCase{"Ascii", "MULE_INTERNAL", "SELECT 1", "SELECT 1", 0}),
    [](const testing::TestParamInfo<EncodeCase>& p) { return std::string(p.param.name); });

TEST(ClientCodec, ReusesItsConverterAcrossValues)
{
    const ClientCodec codec("EUC_JP");
    // The first byte of a two-byte character alone; the next call brings the complete pair and
    // must not see this leftover.
    EXPECT_EQ(codec.ToUtf8("\xA4", 1), "\uFFFD");
    // A conversion left half-way must not spoil the next one.
    EXPECT_EQ(codec.ToUtf8("\xA4\xA2", 2), "\u3042");
    EXPECT_EQ(*codec.FromUtf8("\u3042"), "\xA4\xA2");
    EXPECT_EQ(*codec.FromUtf8("\u3044"), "\xA4\xA4");
}

// Moving hands the descriptor on: the source no longer closes it, the target closes it once
// (a second close is a double free that the sanitizer build reports).
TEST(IconvHandle, MovesItsDescriptorOn)
{
    IconvHandle first("UTF-8", "CP1252");
    ASSERT_TRUE(first.Valid());
    IconvHandle second(std::move(first));
    EXPECT_FALSE(first.Valid());
    ASSERT_TRUE(second.Valid());

    IconvHandle third("UTF-8", "LATIN1");
    third = std::move(second); // closes LATIN1's descriptor, takes CP1252's
    EXPECT_FALSE(second.Valid());
    // Byte 0x80 is the euro sign in CP1252 but a control character in LATIN1, so the result shows
    // which descriptor the handle now holds.
    char in[] = "\x80";
    char* from = in;
    size_t inLeft = 1;
    // Filled with zeros, so the three converted bytes are already terminated for the string
    // comparison.
    char out[8] = {};
    char* to = out;
    size_t outLeft = sizeof out;
    ASSERT_NE(third.Convert(&from, &inLeft, &to, &outLeft), static_cast<size_t>(-1));
    EXPECT_STREQ(out, "\u20ac") << "still the CP1252 conversion";

    EXPECT_FALSE(IconvHandle("UTF-8", "NO-SUCH-CHARSET").Valid());
}

} // namespace
