#pragma once

#include "ClassRegistry.h"
#include "Exceptions.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

class TComponent;

// A stored description that cannot be read: bad syntax, an unknown class or property, or a
// value its property refuses. The message names the line.
class EReadError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EReadError"; }
};

// Reads a stored description into `root`:
//
//   object Form1: TForm1
//     Caption = 'It''s a form'
//     BorderIcons = [biSystemMenu]
//     object Memo1: TMemo
//       Lines.Strings = (
//         'first'
//         'second')
//     end
//   end
//
// The outer object is `root` itself and must be of the class it names; every inner object is
// created through its registered class with owner `root` and parent the enclosing object, and
// takes its name before its properties are set. All components are marked as loading while the
// text is read. Plain properties are set as read; reference properties once every component
// exists, in the order read. Last, Loaded() runs on the root and then on each created component
// in creation order. Throws EReadError; components created before the failure stay owned by root.
void ReadDescription(TComponent& root, const std::string& text);

// Helpers for property setters: each returns the value in the asked form or throws EReadError.
const std::string& PropString(const TPropValue& value);
int PropInteger(const TPropValue& value);
bool PropBoolean(const TPropValue& value);      // the identifiers True and False
const std::string& PropIdent(const TPropValue& value);
const std::vector<std::string>& PropSetItems(const TPropValue& value); // [a, b]
const std::vector<std::string>& PropStrings(const TPropValue& value);  // ('line' 'line')
// The component of `root` named by an identifier value.
TComponent& PropComponent(const TPropValue& value, TComponent& root);

// The same, and of class T; otherwise "<name> ist <notA>", e.g. notA = "keine Datenmenge".
template <class T> T& PropComponentOf(const TPropValue& value, TComponent& root, const char* notA)
{
    auto* component = dynamic_cast<T*>(&PropComponent(value, root));
    if (!component)
        throw EReadError(PropIdent(value) + " ist " + notA);
    return *component;
}

// An identifier the description writes for one value of an enumeration.
template <class E> struct TIdentValue {
    const char* ident;
    E value;
};

// Throws EReadError "Ungültiger Eigenschaftswert: <ident>".
[[noreturn]] void FailUnknownIdent(const std::string& ident);

// Compared as written, like property names.
template <class E, std::size_t N> E IdentToValue(const std::string& ident, const TIdentValue<E> (&idents)[N])
{
    for (const TIdentValue<E>& entry : idents)
        if (ident == entry.ident)
            return entry.value;
    FailUnknownIdent(ident);
}

// An enumeration property: one identifier of `idents`.
template <class E, std::size_t N> E PropEnum(const TPropValue& value, const TIdentValue<E> (&idents)[N])
{
    return IdentToValue(PropIdent(value), idents);
}

// A set property: the members' bits joined; [] is the empty set.
template <class E, std::size_t N>
std::underlying_type_t<E> PropSet(const TPropValue& value, const TIdentValue<E> (&idents)[N])
{
    std::underlying_type_t<E> set = 0;
    for (const std::string& item : PropSetItems(value))
        set |= static_cast<std::underlying_type_t<E>>(IdentToValue(item, idents));
    return set;
}

// Each layer registers its classes in Register<Layer>Classes() (in Register<Layer>Classes.cpp), which
// the layer's module runs at start, and every class the same way:
//
//   TClassInfo info{.name = "TPSQLTable", .create = &CreateOwned<TPSQLTable>};
//   info.props["TableName"] = Setter<TPSQLTable>([](TPSQLTable& t, const TPropValue& v) {
//       t.SetTableName(PropString(v));
//   });
//   RegisterClass(std::move(info));
//
// A setter of a plain property of class T.
template <class T, class F> TPropInfo Setter(F apply)
{
    return {[apply](TComponent& self, const TPropValue& value, TComponent&) { apply(static_cast<T&>(self), value); },
            false};
}

// A setter of a property naming another component: it runs once all of them exist.
template <class T, class F> TPropInfo ReferenceSetter(F apply)
{
    return {[apply](TComponent& self, const TPropValue& value, TComponent& root) {
                apply(static_cast<T&>(self), value, root);
            },
            true};
}

// Design-time values that have no effect at run time.
TPropInfo IgnoredSetter();

// Left and Top of a component the form designer shows as an icon: checked as numbers, no effect.
void AddDesignPosition(TClassInfo& info);
