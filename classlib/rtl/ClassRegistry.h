#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class TComponent;

// One property value as the stored description writes it.
struct TPropValue {
    enum class Kind { Integer, String, Ident, Set, Strings };
    Kind kind = Kind::Integer;
    long long integer = 0;
    std::string text;               // String and Ident (True, False, clBtnFace, a component or method name)
    std::vector<std::string> items; // Set members and Strings lines
};

// Sets one property. Setters marked as references run after every component of the description
// exists; `root` is the component the description belongs to (the form), for looking names up.
using TPropSetter = std::function<void(TComponent& self, const TPropValue& value, TComponent& root)>;

struct TPropInfo {
    TPropSetter set;
    bool reference = false;
};

// Every member has an initialiser so a registration names only what it sets: {.name = ..., .create = ...}.
struct TClassInfo {
    std::string name{};
    std::string parent{}; // properties not found here are looked up in the parent class
    // Creates an instance owned by `owner`; `parent` is the control it sits in (nullptr if none).
    std::function<TComponent*(TComponent* owner, TComponent* parent)> create{};
    std::map<std::string, TPropInfo> props{}; // property names compared as written in the description
};

// Creates a T owned by `owner`, for classes whose instances sit in no parent.
template <class T> TComponent* CreateOwned(TComponent* owner, TComponent*)
{
    return new T(owner);
}

void RegisterClass(TClassInfo info);
const TClassInfo* FindClass(const std::string& name);
// The setter for a property of a class or of its ancestors; nullptr when none.
const TPropInfo* FindProperty(const std::string& className, const std::string& property);
