#include "PgAccessModule.h"

#include "ClassRegistry.h"
#include "DescriptionReader.h"
#include "LibPq.h"
#include "TPSQLDatabase.h"
#include "TPSQLTable.h"

namespace {

TPSQLDatabase& Db(TComponent& c)
{
    return static_cast<TPSQLDatabase&>(c);
}

TPSQLTable& Table(TComponent& c)
{
    return static_cast<TPSQLTable&>(c);
}

uint32_t PropUnsigned(const TPropValue& v)
{
    if (v.kind != TPropValue::Kind::Integer || v.integer < 0 || v.integer > 0xFFFFFFFFLL)
        throw EReadError("Zahl zwischen 0 und 4294967295 erwartet");
    return static_cast<uint32_t>(v.integer);
}

// The design position of a non-visual component: read and ignored.
void DesignPosition(TClassInfo& info)
{
    for (const char* name : {"Left", "Top"})
        info.props[name] = {[](TComponent&, const TPropValue& v, TComponent&) { PropInteger(v); }};
}

void RegisterDatabase()
{
    TClassInfo info;
    info.name = "TPSQLDatabase";
    info.create = [](TComponent* owner, TComponent*) -> TComponent* { return new TPSQLDatabase(owner); };
    info.props["CharSet"] = {[](TComponent& c, const TPropValue& v, TComponent&) { Db(c).SetCharSet(PropString(v)); }};
    info.props["KeepConnection"] = {
        [](TComponent& c, const TPropValue& v, TComponent&) { Db(c).SetKeepConnection(PropBoolean(v)); }};
    info.props["LoginPrompt"] = {
        [](TComponent& c, const TPropValue& v, TComponent&) { Db(c).SetLoginPrompt(PropBoolean(v)); }};
    info.props["CommandTimeout"] = {
        [](TComponent& c, const TPropValue& v, TComponent&) { Db(c).SetCommandTimeout(PropUnsigned(v)); }};
    info.props["Params.Strings"] = {[](TComponent& c, const TPropValue& v, TComponent&) {
        if (v.kind != TPropValue::Kind::Strings)
            throw EReadError("Zeichenkettenliste erwartet");
        Db(c).SetParams(v.items);
    }};
    info.props["DesignOptions"] = {[](TComponent& c, const TPropValue& v, TComponent&) {
        if (v.kind != TPropValue::Kind::Set)
            throw EReadError("Menge erwartet");
        TDesignOptions options = 0;
        for (const std::string& item : v.items) {
            if (item == "ddoStoreConnected")
                options |= ddoStoreConnected;
            else if (item == "ddoStorePassword")
                options |= ddoStorePassword;
            else
                throw EReadError("Ungültiger Wert " + item);
        }
        Db(c).SetDesignOptions(options);
    }};
    info.props["SSLMode"] = {[](TComponent& c, const TPropValue& v, TComponent&) {
        const std::string& name = PropIdent(v);
        static const std::pair<const char*, TSSLMode> modes[] = {
            {"sslDisable", sslDisable}, {"sslAllow", sslAllow},       {"sslPrefer", sslPrefer},
            {"sslRequire", sslRequire}, {"sslVerifyCA", sslVerifyCA}, {"sslVerifyFull", sslVerifyFull},
        };
        for (const auto& [text, mode] : modes) {
            if (name == text) {
                Db(c).SetSSLMode(mode);
                return;
            }
        }
        throw EReadError("Ungültiger Wert " + name);
    }};
    info.props["ErrorVerbosity"] = {[](TComponent& c, const TPropValue& v, TComponent&) {
        const std::string& name = PropIdent(v);
        if (name == "evTERSE")
            Db(c).SetErrorVerbosity(evTERSE);
        else if (name == "evDEFAULT")
            Db(c).SetErrorVerbosity(evDEFAULT);
        else if (name == "evVERBOSE")
            Db(c).SetErrorVerbosity(evVERBOSE);
        else
            throw EReadError("Ungültiger Wert " + name);
    }};
    DesignPosition(info);
    RegisterClass(std::move(info));
}

void RegisterTable()
{
    TClassInfo info;
    info.name = "TPSQLTable";
    info.create = [](TComponent* owner, TComponent*) -> TComponent* { return new TPSQLTable(owner); };
    info.props["Database"] = {[](TComponent& c, const TPropValue& v, TComponent& root) {
        auto* database = dynamic_cast<TPSQLDatabase*>(&PropComponent(v, root));
        if (!database)
            throw EReadError(PropIdent(v) + " ist keine PSQLDatabase");
        Table(c).SetDatabase(database);
    }, true};
    info.props["TableName"] = {
        [](TComponent& c, const TPropValue& v, TComponent&) { Table(c).SetTableName(PropString(v)); }};
    info.props["Options"] = {[](TComponent& c, const TPropValue& v, TComponent&) {
        if (v.kind != TPropValue::Kind::Set)
            throw EReadError("Menge erwartet");
        TPSQLDatasetOptions options = 0;
        for (const std::string& item : v.items) {
            if (item != "dsoUseGUIDField")
                throw EReadError("Ungültiger Wert " + item);
            options |= dsoUseGUIDField;
        }
        Table(c).SetOptions(options);
    }};
    DesignPosition(info);
    RegisterClass(std::move(info));
}

void Initialize()
{
    RegisterDatabase();
    RegisterTable();
}

void Finalize()
{
    // Refused while a connection or result still lives: the library then stays mapped until the
    // process ends, so that handle can still be freed safely by whoever holds it.
    LibPq::Unload();
}

} // namespace

const TModule& PgAccessModule()
{
    static const TModule module{"PgAccess", &Initialize, &Finalize};
    return module;
}
