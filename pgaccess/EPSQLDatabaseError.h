#pragma once

#include "Exceptions.h"

#include <cstdint>
#include <map>
#include <string>

// A failure of the connection layer, of libpq or of the server.
// With a text and a native code above 0 the message is the text, CR LF and
// "PostgreSQL Error Code: (<native>)"; otherwise "DBI Error Code: (%s)\r\n%s \r\n%s".
class EPSQLDatabaseError : public EDatabaseError {
public:
    // `text` is already UTF-8 (decoded tolerantly at the libpq boundary).
    EPSQLDatabaseError(const std::string& text, int nativeCode, uint16_t resultCode);

    const char* ClassName() const override { return "EPSQLDatabaseError"; }

    int NativeCode() const { return nativeCode_; }
    uint16_t ResultCode() const { return resultCode_; }
    const std::string& ErrorText() const { return text_; }

    // Fields the server sent with a refused statement (severity, SQLSTATE, ...), by libpq's field code.
    std::string ServerField(char code) const;
    void SetServerField(char code, std::string value);

    // Description of a result code of the layer's own; empty when the code has none.
    static const char* ResultCodeDescription(uint16_t code);

private:
    std::string text_;
    int nativeCode_;
    uint16_t resultCode_;
    std::map<char, std::string> fields_;
};
