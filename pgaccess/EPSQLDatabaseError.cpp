/*
 * Builds the exception's message once, in the constructor, from the text, the native code and the
 * result code, and keeps those three for callers that need them separately. Server fields are no
 * part of the message: they are added after construction, one by one, and read back by their code.
 */
#include "EPSQLDatabaseError.h"


namespace {

std::string BuildMessage(const std::string& text, int nativeCode, DbiResult result)
{
    if (!text.empty() && nativeCode > 0)
        return text + "\r\nPostgreSQL Error Code: (" + std::to_string(nativeCode) + ")";
    // Reached without a text or without a positive native code. An empty text with EmptyQuery
    // gives "DBI Error Code: (11886)", an empty line holding one space, then "Query string is
    // empty."
    const auto code = static_cast<uint16_t>(result);
    return "DBI Error Code: (" + std::to_string(code) + ")\r\n" + text + " \r\n" +
           EPSQLDatabaseError::ResultCodeDescription(code);
}

} // namespace

EPSQLDatabaseError::EPSQLDatabaseError(const std::string& text, int nativeCode, DbiResult resultCode)
    : EDatabaseError(BuildMessage(text, nativeCode, resultCode)), text_(text), nativeCode_(nativeCode),
      resultCode_(static_cast<uint16_t>(resultCode))
{
}

std::string EPSQLDatabaseError::ServerField(char code) const
{
    // Looked up with find, since operator[] would insert an entry and isn't allowed on a const
    // map. A field that was not set and one set to an empty string look the same to the caller.
    const auto found = fields_.find(code);
    return found == fields_.end() ? std::string() : found->second;
}

void EPSQLDatabaseError::SetServerField(char code, std::string value)
{
    // A second value for the same code replaces the first.
    fields_[code] = std::move(value);
}

const char* EPSQLDatabaseError::ResultCodeDescription(uint16_t code)
{
    // No default: a code added to DbiResult without a description is a compiler warning.
    switch (static_cast<DbiResult>(code)) {
    case DbiResult::LibPqFailure: return "";
    case DbiResult::AtBeginningOfTable: return "At beginning of table.";
    case DbiResult::AtEndOfTable: return "At end of table.";
    case DbiResult::NoCurrentRecord: return "No current record.";
    case DbiResult::RecordNotFound: return "Could not find record.";
    case DbiResult::EndOfBlob: return "End of BLOB.";
    case DbiResult::InvalidParameter: return "Invalid parameter.";
    case DbiResult::InvalidHandle: return "Invalid handle to the function.";
    case DbiResult::IndexDoesNotExist: return "Index does not exist.";
    case DbiResult::InvalidBlobOffset: return "Invalid offset into the BLOB.";
    case DbiResult::InvalidRecordStructure: return "Invalid record structure.";
    case DbiResult::TableDoesNotExist: return "Table does not exist.";
    case DbiResult::InvalidFilterHandle: return "Filter handle is invalid.";
    case DbiResult::InsufficientTableRights: return "Insufficient table rights for operation. Password required.";
    case DbiResult::NotABlob: return "Field is not a BLOB.";
    case DbiResult::TableReadOnly: return "Table is read only.";
    case DbiResult::NoAssociatedIndex: return "No associated index.";
    case DbiResult::EmptyQuery: return "Query string is empty.";
    case DbiResult::NotSupported: return "Capability not supported.";
    case DbiResult::UpdateAborted: return "Update aborted.";
    }
    // Reached for numbers without an enumerator, such as 1; the cast above is valid for them
    // because the enum has a fixed underlying type.
    return "";
}
