/*
 * Supplies the module entry that registers the runtime library's classes at start.
 */
#include "RtlModule.h"

#include "RegisterRtlClasses.h"

const TModule& RtlModule()
{
    static const TModule module{"Rtl", &RegisterRtlClasses, nullptr};
    return module;
}
