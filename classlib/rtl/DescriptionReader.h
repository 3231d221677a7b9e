#pragma once

#include "ClassRegistry.h"
#include "Exceptions.h"

#include <string>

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
// The component of `root` named by an identifier value.
TComponent& PropComponent(const TPropValue& value, TComponent& root);
