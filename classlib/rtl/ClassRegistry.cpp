#include "ClassRegistry.h"

namespace {

std::map<std::string, TClassInfo>& Registry()
{
    static std::map<std::string, TClassInfo> classes;
    return classes;
}

} // namespace

void RegisterClass(TClassInfo info)
{
    // Registering again replaces the entry, so set-up code may run more than once.
    std::string name = info.name;
    Registry().insert_or_assign(std::move(name), std::move(info));
}

const TClassInfo* FindClass(const std::string& name)
{
    const auto& classes = Registry();
    const auto it = classes.find(name);
    return it == classes.end() ? nullptr : &it->second;
}

const TPropInfo* FindProperty(const std::string& className, const std::string& property)
{
    // Bounded walk: a mistaken parent entry that loops back must not hang the reader.
    std::string current = className;
    for (size_t depth = 0; depth <= Registry().size() && !current.empty(); ++depth) {
        const TClassInfo* info = FindClass(current);
        if (!info)
            return nullptr;
        const auto it = info->props.find(property);
        if (it != info->props.end())
            return &it->second;
        current = info->parent;
    }
    return nullptr;
}
