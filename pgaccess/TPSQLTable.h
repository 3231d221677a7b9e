#pragma once

#include "PgResult.h"
#include "TDataSet.h"

#include <string>
#include <vector>

class TPSQLDatabase;

enum TPSQLDatasetOption : unsigned { dsoUseGUIDField = 1 };
using TPSQLDatasetOptions = unsigned;

// Reads one table of the connection in full; the rows stay in libpq's result while open.
class TPSQLTable : public TDataSet {
public:
    explicit TPSQLTable(TComponent* owner);
    ~TPSQLTable() override;

    const char* ClassName() const override { return "TPSQLTable"; }

    TPSQLDatabase* Database() const { return database_; }
    // Registers the table with the connection; refused while the table is open.
    void SetDatabase(TPSQLDatabase* database);
    // The connection is going away: the table closes without its events and forgets it. Never throws.
    void ForgetDatabase() noexcept;
    const std::string& TableName() const { return tableName_; }
    // Stored as a quoted name (unchanged while loading); refused while the table is open.
    void SetTableName(const std::string& name);
    TPSQLDatasetOptions Options() const { return options_; }
    void SetOptions(TPSQLDatasetOptions options) { options_ = options; }
    int Limit() const { return limit_; }
    void SetLimit(int limit) { limit_ = limit; }
    int Offset() const { return offset_; }
    void SetOffset(int offset) { offset_ = offset; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int InternalRecordCount() const override;
    std::string InternalFieldText(int fieldNo, int record) const override;

private:
    // How a column's values are read.
    struct ColumnRead {
        int limit = 0; // characters a value keeps
        bool guid = false;
    };
    struct ColumnDesc;
    struct IndexDesc;

    std::vector<ColumnDesc> ReadTable();
    void ReadColumnDetails(std::vector<ColumnDesc>& columns);
    std::vector<IndexDesc> ReadIndexes(const std::vector<ColumnDesc>& columns);
    std::string FullReadText(const std::vector<ColumnDesc>& columns, const std::vector<IndexDesc>& indexes) const;
    void QueryTableProperties() noexcept;
    bool IsEnumType(unsigned typeOid);
    void BuildFieldDefs(const std::vector<ColumnDesc>& columns);
    void ReleaseRows() noexcept;
    void DropIdleConnection() noexcept;
    // The first `limit` characters of a value, converting no more of it than they can take.
    std::string ValueText(const char* bytes, size_t length, size_t limit) const;

    TPSQLDatabase* database_ = nullptr;
    std::string tableName_;
    TPSQLDatasetOptions options_ = 0;
    int limit_ = 0;
    int offset_ = 0;
    bool counted_ = false;
    PgResult rows_;
    std::vector<ColumnRead> reads_; // per column of rows_
};
