/*
 * Tells the class registry how to build the database and table components from a stored
 * description. Each register function fills a TClassInfo with a class name, a factory and setters
 * keyed by stored property name, then moves it into RegisterClass. The setters convert the stored
 * value with a Prop helper and pass it to the component's own setter, so checks made there also
 * apply while a description is read.
 */
#include "RegisterPgAccessClasses.h"

#include "ClassRegistry.h"
#include "DescriptionReader.h"
#include "TPSQLDatabase.h"
#include "TPSQLTable.h"

#include <cstdint>

namespace {

constexpr TIdentValue<TDesignOption> kDesignOptions[] = {
    {"ddoStoreConnected", ddoStoreConnected}, {"ddoStorePassword", ddoStorePassword}};

constexpr TIdentValue<TSSLMode> kSSLModes[] = {
    {"sslDisable", sslDisable}, {"sslAllow", sslAllow},       {"sslPrefer", sslPrefer},
    {"sslRequire", sslRequire}, {"sslVerifyCA", sslVerifyCA}, {"sslVerifyFull", sslVerifyFull},
};

constexpr TIdentValue<TErrorVerbosity> kErrorVerbosities[] = {
    {"evTERSE", evTERSE}, {"evDEFAULT", evDEFAULT}, {"evVERBOSE", evVERBOSE}};

constexpr TIdentValue<TPSQLDatasetOption> kDatasetOptions[] = {{"dsoUseGUIDField", dsoUseGUIDField}};

// The range is tested on the wider signed value before the cast, which would otherwise wrap: -1
// would become 4294967295 and 4294967296 would become 0. Both ends of the range are accepted.
uint32_t PropUnsigned(const TPropValue& v)
{
    if (v.kind != TPropValue::Kind::Integer || v.integer < 0 || v.integer > 0xFFFFFFFFLL)
        throw EReadError("Zahl zwischen 0 und 4294967295 erwartet");
    return static_cast<uint32_t>(v.integer);
}

void RegisterDatabase()
{
    using Db = TPSQLDatabase;
    TClassInfo info{.name = "TPSQLDatabase", .create = &CreateOwned<Db>};
    info.props["CharSet"] = Setter<Db>([](Db& d, const TPropValue& v) { d.SetCharSet(PropString(v)); });
    info.props["KeepConnection"] = Setter<Db>([](Db& d, const TPropValue& v) { d.SetKeepConnection(PropBoolean(v)); });
    info.props["LoginPrompt"] = Setter<Db>([](Db& d, const TPropValue& v) { d.SetLoginPrompt(PropBoolean(v)); });
    info.props["CommandTimeout"] = Setter<Db>([](Db& d, const TPropValue& v) { d.SetCommandTimeout(PropUnsigned(v)); });
    // The lines may carry older names such as UID or PWD; TPSQLDatabase::Loaded turns them into
    // libpq keywords.
    info.props["Params.Strings"] = Setter<Db>([](Db& d, const TPropValue& v) { d.SetParams(PropStrings(v)); });
    info.props["DesignOptions"] = Setter<Db>([](Db& d, const TPropValue& v) {
        d.SetDesignOptions(PropSet(v, kDesignOptions));
    });
    info.props["SSLMode"] = Setter<Db>([](Db& d, const TPropValue& v) { d.SetSSLMode(PropEnum(v, kSSLModes)); });
    info.props["ErrorVerbosity"] = Setter<Db>([](Db& d, const TPropValue& v) {
        d.SetErrorVerbosity(PropEnum(v, kErrorVerbosities));
    });
    AddDesignPosition(info);
    RegisterClass(std::move(info));
}

void RegisterTable()
{
    TClassInfo info{.name = "TPSQLTable", .create = &CreateOwned<TPSQLTable>};
    // The value refers to another component, so this setter also receives the root to resolve it
    // against.
    info.props["Database"] = ReferenceSetter<TPSQLTable>([](TPSQLTable& t, const TPropValue& v, TComponent& root) {
        t.SetDatabase(&PropComponentOf<TPSQLDatabase>(v, root, "keine PSQLDatabase"));
    });
    info.props["TableName"] = Setter<TPSQLTable>([](TPSQLTable& t, const TPropValue& v) {
        t.SetTableName(PropString(v));
    });
    info.props["Options"] = Setter<TPSQLTable>([](TPSQLTable& t, const TPropValue& v) {
        t.SetOptions(PropSet(v, kDatasetOptions));
    });
    AddDesignPosition(info);
    RegisterClass(std::move(info));
}

} // namespace

void RegisterPgAccessClasses()
{
    RegisterDatabase();
    RegisterTable();
}
