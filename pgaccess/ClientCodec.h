#pragma once

#include "IconvHandle.h"

#include <cstddef>
#include <optional>
#include <string>

// Converts texts between UTF-8 and one PostgreSQL client encoding, with its two iconv
// descriptors opened once, with the codec. Private to the database-access layer; not thread-safe
// (one session, one thread).
class ClientCodec {
public:
    // `encoding` is PostgreSQL's name for it ("WIN1252", "UTF8", "SQL_ASCII", ...), any letter case.
    explicit ClientCodec(const std::string& encoding);
    ClientCodec(const ClientCodec&) = delete;
    ClientCodec& operator=(const ClientCodec&) = delete;

    // The PostgreSQL name, upper-cased.
    const std::string& Encoding() const { return encoding_; }

    // Client-encoded bytes as UTF-8. Never fails: bytes that do not decode become U+FFFD.
    std::string ToUtf8(const char* bytes, size_t length) const;
    // A libpq or server message: kept as it is when it is valid UTF-8 (libpq's own texts follow the
    // process locale), otherwise decoded from the client encoding as ToUtf8 does.
    std::string MessageToUtf8(const char* text) const;

    // Why FromUtf8 refused a text: the first character the encoding cannot hold, or a text
    // that is not UTF-8 at all.
    struct Refusal {
        char32_t codePoint = 0;
        bool invalidUtf8 = false;
    };
    // A UTF-8 text in the client encoding; nullopt when it cannot be represented there.
    std::optional<std::string> FromUtf8(const std::string& text, Refusal* refusal = nullptr) const;

    // iconv's name for a PostgreSQL encoding; nullptr for the encodings whose bytes are taken as
    // UTF-8 (UTF8, SQL_ASCII) and for those iconv has no counterpart for.
    static const char* IconvName(const std::string& encoding);
    static bool IsValidUtf8(const char* bytes, size_t length);
    // UTF-8 with every byte that starts no valid sequence replaced by U+FFFD.
    static std::string RepairUtf8(const char* bytes, size_t length);

private:
    std::string encoding_;
    const char* iconvName_ = nullptr;
    bool bytesAreUtf8_ = false; // UTF8 and SQL_ASCII: no conversion either way
    // Not valid for those, and where iconv lacks the encoding: then only ASCII and UTF-8 pass.
    IconvHandle toUtf8_;
    IconvHandle fromUtf8_;
};
