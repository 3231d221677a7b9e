#pragma once

#include "Exceptions.h"

#include <cstdint>
#include <map>
#include <string>

// The connection layer's result codes. All but LibPqFailure have a description.
enum class DbiResult : uint16_t {
    LibPqFailure = 1001, // libpq or the server reported the failure; its text is theirs
    AtBeginningOfTable = 8705,
    AtEndOfTable = 8706,
    NoCurrentRecord = 8709,
    RecordNotFound = 8710,
    EndOfBlob = 8711,
    InvalidParameter = 9986,
    InvalidHandle = 9990,
    IndexDoesNotExist = 9997,
    InvalidBlobOffset = 9998,
    InvalidRecordStructure = 10003,
    TableDoesNotExist = 10024,
    InvalidFilterHandle = 10050,
    InsufficientTableRights = 10498,
    NotABlob = 10753,
    TableReadOnly = 10763,
    NoAssociatedIndex = 10764,
    EmptyQuery = 11886,
    NotSupported = 12289,
    UpdateAborted = 13062,
};

// A failure of the connection layer, of libpq or of the server.
// With a text and a native code above 0 the message is the text, CR LF and
// "PostgreSQL Error Code: (<native>)"; otherwise "DBI Error Code: (%s)\r\n%s \r\n%s".
class EPSQLDatabaseError : public EDatabaseError {
public:
    // `text` is already UTF-8 (decoded tolerantly at the libpq boundary).
    EPSQLDatabaseError(const std::string& text, int nativeCode, DbiResult resultCode);

    const char* ClassName() const override { return "EPSQLDatabaseError"; }

    int NativeCode() const { return nativeCode_; }
    uint16_t ResultCode() const { return resultCode_; }
    const std::string& ErrorText() const { return text_; }

    // Fields the server sent with a refused statement (severity, SQLSTATE, ...), by libpq's field code.
    std::string ServerField(char code) const;
    void SetServerField(char code, std::string value);

    // Description of a result code; empty for LibPqFailure and for a code the layer does not have.
    static const char* ResultCodeDescription(uint16_t code);

private:
    std::string text_;
    int nativeCode_;
    uint16_t resultCode_;
    std::map<char, std::string> fields_;
};
