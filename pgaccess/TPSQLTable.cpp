/*
 * Opens a table by reading it in full through its connection and serves field texts out of the
 * libpq result it keeps. An open runs a one-row probe for the column metadata, asks the catalog
 * for defaults and indexes, sends the ordered full SELECT and turns the column descriptions into
 * field definitions. The descriptions last for the open alone; rows_ and reads_ stay behind,
 * addressed by the same column number. The table counts as a user of the connection once its read
 * has succeeded, and ReleaseRows takes that back after a close and after a failed open alike.
 */
#include "TPSQLTable.h"

#include "Exceptions.h"
#include "LibPq.h"
#include "PgTypes.h"
#include "QuoteTableName.h"
#include "TextUtils.h"
#include "TPSQLDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

struct TPSQLTable::ColumnDesc {
    std::string name;
    Oid type = 0;
    int mod = -1;
    Oid table = 0;
    int tableCol = 0;
    bool notNull = false;
    std::string defaultExpr;
    bool isEnum = false;
    int firstLength = 0; // characters of the first read's value; 0 for none, null or empty
};

struct TPSQLTable::IndexDesc {
    std::string name;
    // Positions in the column list counted from 0, in the index's key order, which becomes the
    // ORDER BY order.
    std::vector<int> keys; // result columns
    bool unique = false;
    bool primary = false;
};

namespace {

const char kOpenDataSet[] = "Operation bei ge\u00f6ffneter Datenmenge nicht ausf\u00fchrbar";

// A null result, as a failed ignored statement gives, counts as no rows, so callers need no check
// of their own.
bool HasRows(const PgResult& result)
{
    const LibPq& pq = LibPq::Load();
    return result && pq.PQresultStatus(result.get()) == PGRES_TUPLES_OK && pq.PQntuples(result.get()) > 0;
}

// Schema and table for lookups by name: quotes removed, split at the first "."; any schema without one.
std::pair<std::string, std::string> SplitForLookup(const std::string& stored)
{
    std::string bare;
    for (char c : stored)
        if (c != '"')
            bare += c;
    const size_t dot = bare.find('.');
    // "%" is the LIKE pattern that matches any schema: "orders" gives {"%", "orders"}, while
    // "public"."orders" with its quotes gives {"public", "orders"}.
    if (dot == std::string::npos)
        return {"%", bare};
    return {bare.substr(0, dot), bare.substr(dot + 1)};
}

} // namespace

TPSQLTable::TPSQLTable(TComponent* owner) : TDataSet(owner) {}

TPSQLTable::~TPSQLTable()
{
    // Like a table destroyed with its owner: no BeforeClose/AfterClose from a dying table.
    BeginDestroy();
    // Must come before SetDatabase, which refuses an open table, and while database_ is still set,
    // because ReleaseRows gives its use of the connection back through it.
    Close();
    SetDatabase(nullptr);
}

void TPSQLTable::SetDatabase(TPSQLDatabase* database)
{
    // Tested before the open check, so assigning the connection the table already has is accepted
    // even while it is open.
    if (database == database_)
        return;
    if (Active())
        DatabaseError(kOpenDataSet, this);
    if (database_)
        database_->UnregisterDataSet(this);
    database_ = database;
    if (database_)
        database_->RegisterDataSet(this);
}

void TPSQLTable::ForgetDatabase() noexcept
{
    try {
        CloseWithoutEvents();
    } catch (...) {
        // Closing reports nothing.
    }
    // Cleared last, since the close above still needs the pointer for ReleaseUser. The
    // connection's own list of datasets is not touched here.
    database_ = nullptr;
}

void TPSQLTable::SetTableName(const std::string& name)
{
    if (Loading()) {
        tableName_ = name;
        return;
    }
    // Compares with the stored, quoted form, so handing TableName() back changes nothing, is not
    // quoted again and is allowed while open.
    if (name == tableName_)
        return;
    if (Active())
        DatabaseError(kOpenDataSet, this);
    tableName_ = QuoteTableName(name);
}

void TPSQLTable::InternalOpen()
{
    if (tableName_.empty())
        DatabaseError("Missing TableName property", this);
    if (!database_)
        DatabaseError("Missing Database property", this);
    // Remembered so that a failed open ends a session it started itself, but leaves one that was
    // already there.
    const bool connectedBefore = database_->Connected();
    try {
        database_->SetConnected(true);
        const std::vector<ColumnDesc> columns = ReadTable();
        // Counted only after the read has succeeded. counted_ tells ReleaseRows whether there is a
        // use to give back, so a failure inside ReadTable does not lower the count for other
        // tables.
        database_->AddUser();
        counted_ = true;
        BuildFieldDefs(columns);
        BindFields();
    } catch (...) {
        // If the use was already counted, this may itself disconnect; DropIdleConnection then
        // finds no session and returns. It matters for failures before AddUser, where no
        // ReleaseUser runs.
        ReleaseRows();
        if (!connectedBefore)
            DropIdleConnection();
        throw;
    }
}

std::vector<TPSQLTable::ColumnDesc> TPSQLTable::ReadTable()
{
    const LibPq& pq = LibPq::Load();
    std::vector<ColumnDesc> columns;
    try {
        // One row is enough: the result describes its columns even when the table is empty, and a
        // row, if present, supplies the first value lengths that ClassifyColumn takes.
        PgResult first = database_->Execute("SELECT * FROM " + tableName_ + "\r\nLIMIT 1\r\n");
        const int count = pq.PQnfields(first.get());
        const bool hasRow = pq.PQntuples(first.get()) > 0;
        for (int i = 0; i < count; ++i) {
            ColumnDesc c;
            const char* name = pq.PQfname(first.get(), i);
            c.name = database_->ToUtf8(name, std::strlen(name));
            c.type = pq.PQftype(first.get(), i);
            c.mod = pq.PQfmod(first.get(), i);
            c.table = pq.PQftable(first.get(), i);
            c.tableCol = pq.PQftablecol(first.get(), i);
            if (hasRow && !pq.PQgetisnull(first.get(), 0, i))
                c.firstLength = static_cast<int>(CountCharacters(
                    ValueText(pq.PQgetvalue(first.get(), 0, i),
                              static_cast<size_t>(pq.PQgetlength(first.get(), 0, i)), kMaxStringChars)));
            columns.push_back(std::move(c));
        }
        // Built-in types, up to LastFixedBuiltin, cannot be user-defined enums, so they cost no
        // catalog query.
        for (ColumnDesc& c : columns)
            if (c.type > pgoid::LastFixedBuiltin)
                c.isEnum = IsEnumType(c.type);
        std::vector<IndexDesc> indexes;
        // Both lookups use columns.front(), which must not be called on an empty list.
        if (!columns.empty()) {
            ReadColumnDetails(columns);
            indexes = ReadIndexes(columns);
        }
        // The descriptions hold copies of all they need, so the probe's result is freed before the
        // full read instead of being held beside it.
        first.reset();
        rows_ = database_->Execute(FullReadText(columns, indexes));
    } catch (...) {
        // Runs on the failure path as well as after success. It is noexcept, so the exception
        // being handled still reaches the caller unchanged.
        QueryTableProperties();
        throw;
    }
    QueryTableProperties();
    return columns;
}

// A failed lookup or an unknown OID counts as "not an enum" and does not stop the open.
bool TPSQLTable::IsEnumType(unsigned typeOid)
{
    const PgResult r =
        database_->ExecuteIgnoringFailure("SELECT typtype FROM pg_catalog.pg_type WHERE oid = " + std::to_string(typeOid));
    return HasRows(r) && std::strcmp(LibPq::Load().PQgetvalue(r.get(), 0, 0), "e") == 0;
}

void TPSQLTable::ReadColumnDetails(std::vector<ColumnDesc>& columns)
{
    const LibPq& pq = LibPq::Load();
    // pg_get_expr came with 7.4; older servers keep the text in adsrc (gone since 12).
    const char* defaultExpr = database_->ServerVersionNumber() >= 70400 ? "pg_catalog.pg_get_expr(d.adbin, d.adrelid)"
                                                                         : "d.adsrc";
    // A column is not nullable when it is declared NOT NULL itself or when its type is a domain
    // declared NOT NULL. Dropped columns and system columns (attnum below 1) are left out.
    const PgResult r = database_->Execute(
        std::string("SELECT a.attnum, a.attrelid, NOT (a.attnotnull OR (t.typtype = 'd' AND t.typnotnull)) AS nullable, ") +
        defaultExpr +
        " AS default_value FROM pg_catalog.pg_attribute a"
        " JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
        " JOIN pg_catalog.pg_type t ON t.oid = a.atttypid"
        " LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
        " WHERE a.attrelid = " +
        std::to_string(columns.front().table) + " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
    if (!HasRows(r))
        return;
    for (int row = 0; row < pq.PQntuples(r.get()); ++row) {
        const int attnum = std::atoi(pq.PQgetvalue(r.get(), row, 0));
        const Oid table = static_cast<Oid>(std::strtoul(pq.PQgetvalue(r.get(), row, 1), nullptr, 10));
        for (ColumnDesc& c : columns) {
            // Matched by table and attribute number, not by position, because dropped columns
            // leave gaps: with column 2 of 3 dropped, the remaining columns sit at positions 0 and
            // 1 but have the numbers 1 and 3.
            if (c.table != table || c.tableCol != attnum)
                continue;
            // The query's third value is "nullable" in text form, so "f" means the column refuses
            // nulls.
            c.notNull = std::strcmp(pq.PQgetvalue(r.get(), row, 2), "f") == 0;
            if (!pq.PQgetisnull(r.get(), row, 3))
                c.defaultExpr = database_->ToUtf8(pq.PQgetvalue(r.get(), row, 3),
                                                  static_cast<size_t>(pq.PQgetlength(r.get(), row, 3)));
        }
    }
}

std::vector<TPSQLTable::IndexDesc> TPSQLTable::ReadIndexes(const std::vector<ColumnDesc>& columns)
{
    const LibPq& pq = LibPq::Load();
    const int version = database_->ServerVersionNumber();
    const std::string select = "SELECT ic.relname, i.indisunique, i.indkey, i.indisprimary"
                               " FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid";
    PgResult r;
    if (version > 70400) {
        // Expression indexes are left out, as their keys are not all plain columns. The order by
        // OID makes the choice of the first index in FullReadText repeatable.
        r = database_->Execute(select + " WHERE i.indrelid = " + std::to_string(columns.front().table) +
                               " AND i.indexprs IS NULL ORDER BY i.indexrelid");
    } else {
        const auto [schema, table] = SplitForLookup(tableName_);
        try {
            r = database_->ExecuteIgnoringFailure(
                select +
                " JOIN pg_catalog.pg_class tc ON tc.oid = i.indrelid"
                " JOIN pg_catalog.pg_namespace n ON n.oid = tc.relnamespace"
                " WHERE tc.relname = '" +
                database_->EscapeString(table) + "' AND n.nspname LIKE '" + database_->EscapeString(schema) +
                "' ORDER BY i.indexrelid");
        } catch (const Exception&) {
            // On these servers a failed lookup means a table without indexes.
        }
    }
    std::vector<IndexDesc> indexes;
    if (!HasRows(r))
        return indexes;
    for (int row = 0; row < pq.PQntuples(r.get()); ++row) {
        IndexDesc index;
        index.name = database_->ToUtf8(pq.PQgetvalue(r.get(), row, 0),
                                       static_cast<size_t>(pq.PQgetlength(r.get(), row, 0)));
        index.unique = std::strcmp(pq.PQgetvalue(r.get(), row, 1), "t") == 0;
        index.primary = std::strcmp(pq.PQgetvalue(r.get(), row, 3), "t") == 0;
        std::istringstream keys(pq.PQgetvalue(r.get(), row, 2));
        bool complete = true;
        // indkey arrives as numbers separated by spaces. With result columns numbered 1 and 3, "3
        // 1" becomes the positions {1, 0}. One number without a result column ends the loop and
        // discards the whole index, so no ordering is built from part of a key.
        for (int number; complete && keys >> number;) {
            int position = -1;
            if (version >= 70400) {
                for (size_t i = 0; i < columns.size(); ++i)
                    if (number > 0 && columns[i].tableCol == number) {
                        position = static_cast<int>(i);
                        break;
                    }
            } else if (number > 0 && number <= static_cast<int>(columns.size())) {
                // Here attribute numbers are taken as positions counted from 1, so key 2 means
                // position 1.
                position = number - 1;
            }
            if (position < 0)
                complete = false;
            else
                index.keys.push_back(position);
        }
        if (complete && !index.keys.empty())
            indexes.push_back(std::move(index));
    }
    return indexes;
}

std::string TPSQLTable::FullReadText(const std::vector<ColumnDesc>& columns,
                                     const std::vector<IndexDesc>& indexes) const
{
    std::string sql = "SELECT * FROM " + tableName_ + "\r\n";
    // The primary key decides the order; without one it is the first index in the list, and
    // without any index the statement has no ORDER BY.
    const IndexDesc* order = indexes.empty() ? nullptr : &indexes.front();
    for (const IndexDesc& index : indexes)
        if (index.primary) {
            order = &index;
            break;
        }
    if (order) {
        sql += "ORDER BY \r\n";
        // Keys are separated by a comma and a line break; the last one gets the line break alone.
        for (size_t k = 0; k < order->keys.size(); ++k)
            sql += QuoteIdentifier(columns[static_cast<size_t>(order->keys[k])].name) +
                   (k + 1 < order->keys.size() ? ",\r\n" : "\r\n");
    }
    // Zero or a negative value means no clause, for the limit and the offset alike. Limit 10 with
    // offset 20 adds "LIMIT 10" and "OFFSET 20", each ending in a line break.
    if (limit_ > 0)
        sql += "LIMIT " + std::to_string(limit_) + "\r\n";
    if (offset_ > 0)
        sql += "OFFSET " + std::to_string(offset_) + "\r\n";
    return sql;
}

void TPSQLTable::QueryTableProperties() noexcept
{
    try {
        const auto [schema, table] = SplitForLookup(tableName_);
        // Release 12 dropped relhasoids; asking for it would log an error on every open.
        const char* hasOids = database_->ServerVersionNumber() >= 120000 ? "false" : "c.relhasoids";
        database_->ExecuteIgnoringFailure(
            std::string("SELECT c.oid, ") + hasOids +
            " AS relhasoids, u.usename, d.description, t.spcname"
            " FROM pg_catalog.pg_class c"
            " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
            " JOIN pg_catalog.pg_user u ON u.usesysid = c.relowner"
            " LEFT JOIN pg_catalog.pg_tablespace t ON t.oid = c.reltablespace"
            " LEFT JOIN pg_catalog.pg_description d ON d.objoid = c.oid"
            " AND d.classoid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.objsubid = 0"
            " WHERE c.relkind IN ('r', 'v') AND c.relname = '" +
            database_->EscapeString(table) + "' AND n.nspname LIKE '" + database_->EscapeString(schema) + "'");
    } catch (...) {
        // Nothing reads its answer, so nothing of it may change the open's outcome.
    }
}

void TPSQLTable::BuildFieldDefs(const std::vector<ColumnDesc>& columns)
{
    TFieldDefs& defs = MutableFieldDefs();
    defs.Clear();
    reads_.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnDesc& c = columns[i];
        bool isEnum = c.isEnum;
        // Asked once more on purpose: the server must see this lookup again here, after the full read.
        if (c.type > pgoid::LastFixedBuiltin)
            isEnum = IsEnumType(c.type) || isEnum;
        const PgColumnType t = ClassifyColumn(c.type, c.mod, isEnum, c.defaultExpr, c.firstLength);
        // A size is passed on for string types only; other types get 0. The last argument ties the
        // field to its result column.
        defs.Add(c.name, t.type, IsStringType(t.type) ? t.size : 0, static_cast<int>(i));
        // Added in column order, so reads_[i] describes column i of rows_, as InternalFieldText
        // expects.
        reads_.push_back({t.readLimit, t.type == TFieldType::ftGuid});
    }
}

void TPSQLTable::ReleaseRows() noexcept
{
    UnbindFields();
    rows_.reset();
    reads_.clear();
    if (counted_) {
        // Cleared before the call, so the use is given back once even if ReleaseUser throws or its
        // disconnect leads back here.
        counted_ = false;
        try {
            database_->ReleaseUser();
        } catch (...) {
            // Closing reports nothing; the connection counts as closed either way.
        }
    }
}

// A failed open must not leave an unused session behind: the next open changes the settings,
// which a connected connection refuses.
void TPSQLTable::DropIdleConnection() noexcept
{
    // A session is dropped only when it has no users and the connection is not set to stay open.
    if (!database_ || !database_->Connected() || database_->UserCount() > 0 || database_->KeepConnection())
        return;
    try {
        database_->SetConnected(false);
    } catch (...) {
        // Disconnecting reports nothing.
    }
}

void TPSQLTable::InternalClose()
{
    ReleaseRows();
}

int TPSQLTable::InternalRecordCount() const
{
    return rows_ ? LibPq::Load().PQntuples(rows_.get()) : 0;
}

std::string TPSQLTable::InternalFieldText(int fieldNo, int record) const
{
    // A closed table or a field number out of range yields an empty text, just as a null value
    // does below.
    if (!rows_ || !database_ || fieldNo < 0 || static_cast<size_t>(fieldNo) >= reads_.size())
        return {};
    const LibPq& pq = LibPq::Load();
    pg_result* r = rows_.get();
    if (fieldNo >= pq.PQnfields(r) || pq.PQgetisnull(r, record, fieldNo))
        return {};
    const ColumnRead& read = reads_[static_cast<size_t>(fieldNo)];
    std::string text = ValueText(pq.PQgetvalue(r, record, fieldNo),
                                 static_cast<size_t>(pq.PQgetlength(r, record, fieldNo)),
                                 static_cast<size_t>(read.limit));
    if (read.guid) {
        text = FormatGuid(text);
        // Formatting may change the length, so the limit is applied again to the formatted text.
        CutToCharacters(text, static_cast<size_t>(read.limit));
    }
    return text;
}

std::string TPSQLTable::ValueText(const char* bytes, size_t length, size_t limit) const
{
    // No client encoding takes more than four bytes for a character.
    std::string text = database_->ToUtf8(bytes, std::min(length, limit * 4));
    CutToCharacters(text, limit);
    return text;
}
