/*
 * Turns database text into UTF-8 and back through two iconv descriptors that the constructor opens
 * and the conversion methods share. Decoding replaces what it can't read and goes on, while
 * encoding gives up at the first character that doesn't fit and reports it through the Refusal.
 * Pure ASCII skips iconv in both directions. Each conversion resets its descriptor before use,
 * because an earlier call may have stopped in the middle of a text.
 */
#include "ClientCodec.h"
#include "TextUtils.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass for
// ASCII.
bool IsAscii(const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

const char kReplacement[] = "\xEF\xBF\xBD";

} // namespace

// The initialisers run in the header's member order, so encoding_ must stay declared before
// iconvName_ and bytesAreUtf8_, which read it. If iconv can't open a pair, that handle stays
// invalid and the methods take their no-converter paths.
ClientCodec::ClientCodec(const std::string& encoding)
    : encoding_(AsciiUpper(encoding)),
      iconvName_(IconvName(encoding_)),
      bytesAreUtf8_(encoding_ == "UTF8" || encoding_ == "UNICODE" || encoding_ == "SQL_ASCII")
{
    if (iconvName_ && !bytesAreUtf8_) {
        toUtf8_ = IconvHandle("UTF-8", iconvName_);
        fromUtf8_ = IconvHandle(iconvName_, "UTF-8");
    }
}

const char* ClientCodec::IconvName(const std::string& encoding)
{
    // The LATIN numbers aren't ISO part numbers: LATIN5 is ISO-8859-9. The values are string
    // literals, so a returned pointer stays good after the codec is gone.
    static const std::pair<const char*, const char*> names[] = {
        {"WIN1250", "CP1250"}, {"WIN1251", "CP1251"}, {"WIN1252", "CP1252"}, {"WIN1253", "CP1253"},
        {"WIN1254", "CP1254"}, {"WIN1255", "CP1255"}, {"WIN1256", "CP1256"}, {"WIN1257", "CP1257"},
        {"WIN1258", "CP1258"}, {"WIN866", "CP866"}, {"WIN874", "CP874"},
        {"LATIN1", "ISO-8859-1"}, {"LATIN2", "ISO-8859-2"}, {"LATIN3", "ISO-8859-3"},
        {"LATIN4", "ISO-8859-4"}, {"LATIN5", "ISO-8859-9"}, {"LATIN6", "ISO-8859-10"},
        {"LATIN7", "ISO-8859-13"}, {"LATIN8", "ISO-8859-14"}, {"LATIN9", "ISO-8859-15"},
        {"LATIN10", "ISO-8859-16"}, {"ISO_8859_5", "ISO-8859-5"}, {"ISO_8859_6", "ISO-8859-6"},
        {"ISO_8859_7", "ISO-8859-7"}, {"ISO_8859_8", "ISO-8859-8"},
        {"KOI8R", "KOI8-R"}, {"KOI8U", "KOI8-U"},
        // PostgreSQL's SJIS keeps 0x5C as a backslash, as CP932 does.
        {"SJIS", "CP932"}, {"SHIFT_JIS_2004", "SHIFT_JISX0213"}, {"EUC_JP", "EUC-JP"},
        {"EUC_JIS_2004", "EUC-JISX0213"}, {"EUC_CN", "EUC-CN"}, {"EUC_KR", "EUC-KR"},
        {"EUC_TW", "EUC-TW"}, {"GBK", "GBK"}, {"GB18030", "GB18030"}, {"BIG5", "BIG5"},
        {"UHC", "CP949"}, {"JOHAB", "JOHAB"},
    };
    const std::string upper = AsciiUpper(encoding);
    for (const auto& [pg, ic] : names)
        if (upper == pg)
            return ic;
    return nullptr;
}

bool ClientCodec::IsValidUtf8(const char* bytes, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    char32_t cp;
    for (size_t i = 0; i < length;) {
        const size_t n = Utf8Sequence(p + i, length - i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string ClientCodec::RepairUtf8(const char* bytes, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve(length);
    char32_t cp;
    for (size_t i = 0; i < length;) {
        const size_t n = Utf8Sequence(p + i, length - i, cp);
        if (n == 0) {
            // Only one byte is skipped, so a valid sequence right after it is still found: 41 FF
            // 42 gives A, U+FFFD, B, five bytes from three.
            out += kReplacement;
            ++i;
        } else {
            out.append(bytes + i, n);
            i += n;
        }
    }
    return out;
}

std::string ClientCodec::ToUtf8(const char* bytes, size_t length) const
{
    if (!bytes || length == 0)
        return {};
    if (IsAscii(bytes, length))
        return std::string(bytes, length);
    if (!toUtf8_.Valid())
        return RepairUtf8(bytes, length);
    toUtf8_.Reset();

    std::string out;
    // Room for three output bytes per input byte, as WIN1252's 0x80 needs for the euro sign (E2 82
    // AC). Longer output is caught by the E2BIG branch.
    out.resize(length * 3 + 16);
    auto replacement = [&](size_t& at) {
        if (out.size() - at < 3)
            out.resize(out.size() * 2);
        out.replace(at, 3, kReplacement, 3);
        at += 3;
    };
    char* in = const_cast<char*>(bytes);
    size_t inLeft = length;
    size_t used = 0;
    while (inLeft > 0) {
        // Recomputed each round because a resize may move the buffer; only the offset `used` stays
        // valid.
        char* outPos = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t r = toUtf8_.Convert(&in, &inLeft, &outPos, &outLeft);
        used = out.size() - outLeft;
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if (errno == EILSEQ) {
            replacement(used);
            // iconv stops at the start of the bad sequence without consuming it, so this step is
            // what keeps the loop moving.
            ++in;
            --inLeft;
            toUtf8_.Reset();
        } else {
            // An incomplete sequence at the end.
            replacement(used);
            break;
        }
    }
    out.resize(used);
    return out;
}

std::string ClientCodec::MessageToUtf8(const char* text) const
{
    if (!text)
        return {};
    const size_t length = std::strlen(text);
    // Checked before any decoding: a text that is already UTF-8 would be garbled by a second
    // conversion, C3 A9 read as WIN1252 becoming two characters instead of one.
    if (IsValidUtf8(text, length))
        return std::string(text, length);
    return ToUtf8(text, length);
}

std::optional<std::string> ClientCodec::FromUtf8(const std::string& text, Refusal* refusal) const
{
    if (bytesAreUtf8_ || IsAscii(text.data(), text.size()))
        return text;

    auto refuse = [&](const char* at, size_t left) -> std::optional<std::string> {
        if (refusal) {
            char32_t cp = 0;
            // iconv's failure doesn't tell the two reasons apart here, so the character is decoded
            // again: 0 means broken UTF-8, otherwise cp is what the encoding lacks.
            const size_t n = Utf8Sequence(reinterpret_cast<const unsigned char*>(at), left, cp);
            refusal->invalidUtf8 = n == 0;
            refusal->codePoint = n == 0 ? 0 : cp;
        }
        return std::nullopt;
    };

    if (!fromUtf8_.Valid()) {
        // No converter: only ASCII can be sent safely, and the text is not all ASCII.
        size_t i = 0;
        // Needs no bound: the ASCII test above has already returned for texts without a byte of
        // 0x80 or more.
        while (static_cast<unsigned char>(text[i]) < 0x80)
            ++i;
        return refuse(text.data() + i, text.size() - i);
    }
    fromUtf8_.Reset();

    std::string out;
    out.resize(text.size() * 2 + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    size_t used = 0;
    for (;;) {
        char* outPos = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t r = fromUtf8_.Convert(&in, &inLeft, &outPos, &outLeft);
        used = out.size() - outLeft;
        if (r != static_cast<size_t>(-1)) {
            // Flush a stateful encoding's return to its initial state.
            outPos = out.data() + used;
            outLeft = out.size() - used;
            if (fromUtf8_.Convert(nullptr, nullptr, &outPos, &outLeft) == static_cast<size_t>(-1) && errno == E2BIG) {
                // The next round has no input left to convert, so it only repeats the flush with
                // more room.
                out.resize(out.size() + 16);
                continue;
            }
            used = out.size() - outLeft;
            break;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        return refuse(in, inLeft);
    }
    out.resize(used);
    return out;
}
