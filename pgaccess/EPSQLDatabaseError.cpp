#include "EPSQLDatabaseError.h"

#include <iterator>

namespace {

std::string BuildMessage(const std::string& text, int nativeCode, uint16_t resultCode)
{
    if (!text.empty() && nativeCode > 0)
        return text + "\r\nPostgreSQL Error Code: (" + std::to_string(nativeCode) + ")";
    return "DBI Error Code: (" + std::to_string(resultCode) + ")\r\n" + text + " \r\n" +
           EPSQLDatabaseError::ResultCodeDescription(resultCode);
}

} // namespace

EPSQLDatabaseError::EPSQLDatabaseError(const std::string& text, int nativeCode, uint16_t resultCode)
    : EDatabaseError(BuildMessage(text, nativeCode, resultCode)), text_(text), nativeCode_(nativeCode),
      resultCode_(resultCode)
{
}

std::string EPSQLDatabaseError::ServerField(char code) const
{
    const auto found = fields_.find(code);
    return found == fields_.end() ? std::string() : found->second;
}

void EPSQLDatabaseError::SetServerField(char code, std::string value)
{
    fields_[code] = std::move(value);
}

const char* EPSQLDatabaseError::ResultCodeDescription(uint16_t code)
{
    switch (code) {
    case 8705: return "At beginning of table.";
    case 8706: return "At end of table.";
    case 8709: return "No current record.";
    case 8710: return "Could not find record.";
    case 8711: return "End of BLOB.";
    case 9986: return "Invalid parameter.";
    case 9990: return "Invalid handle to the function.";
    case 9997: return "Index does not exist.";
    case 9998: return "Invalid offset into the BLOB.";
    case 10003: return "Invalid record structure.";
    case 10024: return "Table does not exist.";
    case 10050: return "Filter handle is invalid.";
    case 10498: return "Insufficient table rights for operation. Password required.";
    case 10753: return "Field is not a BLOB.";
    case 10763: return "Table is read only.";
    case 10764: return "No associated index.";
    case 11886: return "Query string is empty.";
    case 12289: return "Capability not supported.";
    case 13062: return "Update aborted.";
    default: return "";
    }
}
