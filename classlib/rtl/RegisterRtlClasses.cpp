/*
 * Registers the string field and the data source through the shared setter helpers, which cast the
 * component to its class before the property code runs. Each class is filled in completely and
 * then moved into the registry.
 */
#include "RegisterRtlClasses.h"

#include "ClassRegistry.h"
#include "DescriptionReader.h"
#include "TDataSet.h"
#include "TDataSource.h"
#include "TStringField.h"

namespace {

void RegisterStringField()
{
    TClassInfo info{.name = "TStringField"};
    // A field described inside a dataset belongs to that dataset.
    info.create = [](TComponent* owner, TComponent* parent) -> TComponent* {
        // Created under the owner whatever the parent is; the dynamic_cast yields null for a
        // parent that is no dataset, and the field then stays unattached.
        auto* f = new TStringField(owner);
        if (auto* dataSet = dynamic_cast<TDataSet*>(parent))
            f->SetDataSet(dataSet);
        return f;
    };
    info.props["FieldName"] = Setter<TField>([](TField& f, const TPropValue& v) { f.SetFieldName(PropString(v)); });
    info.props["Size"] = Setter<TField>([](TField& f, const TPropValue& v) {
        const int size = PropInteger(v);
        if (size < 0)
            throw EReadError("Ungültige Größe " + std::to_string(size));
        f.SetSize(size);
    });
    RegisterClass(std::move(info));
}

void RegisterDataSource()
{
    TClassInfo info{.name = "TDataSource", .create = &CreateOwned<TDataSource>};
    // Runs after all components exist, so the name may refer to a dataset described further down.
    info.props["DataSet"] = ReferenceSetter<TDataSource>([](TDataSource& s, const TPropValue& v, TComponent& root) {
        s.SetDataSet(&PropComponentOf<TDataSet>(v, root, "keine Datenmenge"));
    });
    AddDesignPosition(info);
    RegisterClass(std::move(info));
}

} // namespace

void RegisterRtlClasses()
{
    RegisterStringField();
    RegisterDataSource();
}
