/*
 * Describes a string field and a data source to the class registry, each as a creation function
 * plus a table of property setters. The description reader later creates the objects and applies
 * the setters through these entries. The module at the end runs the registration as its start
 * step.
 */
#include "RegisterDataClasses.h"

#include "ClassRegistry.h"
#include "DescriptionReader.h"
#include "TDataSet.h"
#include "TDataSource.h"
#include "TStringField.h"

void RegisterDataClasses()
{
    TClassInfo field;
    field.name = "TStringField";
    // A field described inside a dataset belongs to that dataset.
    field.create = [](TComponent* owner, TComponent* parent) -> TComponent* {
        // The owner controls the lifetime; the parent only decides the dataset, and a parent of
        // another kind leaves the field without one.
        auto* f = new TStringField(owner);
        if (auto* dataSet = dynamic_cast<TDataSet*>(parent))
            f->SetDataSet(dataSet);
        return f;
    };
    field.props["FieldName"] = {[](TComponent& self, const TPropValue& v, TComponent&) {
        static_cast<TField&>(self).SetFieldName(PropString(v));
    }};
    field.props["Size"] = {[](TComponent& self, const TPropValue& v, TComponent&) {
        // Zero is accepted; only a negative size stops the reading.
        const int size = PropInteger(v);
        if (size < 0)
            throw EReadError("Ungültige Größe " + std::to_string(size));
        static_cast<TField&>(self).SetSize(size);
    }};
    RegisterClass(std::move(field));

    TClassInfo source;
    source.name = "TDataSource";
    source.create = [](TComponent* owner, TComponent*) -> TComponent* { return new TDataSource(owner); };
    // The trailing true delays this setter until all components exist, so the dataset may be
    // described after the source that names it.
    source.props["DataSet"] = {[](TComponent& self, const TPropValue& v, TComponent& root) {
        auto* dataSet = dynamic_cast<TDataSet*>(&PropComponent(v, root));
        if (!dataSet)
            throw EReadError(PropIdent(v) + " ist keine Datenmenge");
        static_cast<TDataSource&>(self).SetDataSet(dataSet);
    }, true};
    // Its place in the form designer; nothing at run time.
    for (const char* name : {"Left", "Top"})
        source.props[name] = {[](TComponent&, const TPropValue& v, TComponent&) { PropInteger(v); }};
    RegisterClass(std::move(source));
}

const TModule& DataClassesModule()
{
    // Built on the first call and then shared; the null entry means there is no end step.
    static const TModule module{"DataClasses", &RegisterDataClasses, nullptr};
    return module;
}
