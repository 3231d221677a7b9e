#include "PgAccessModule.h"

#include "LibPq.h"
#include "RegisterPgAccessClasses.h"

namespace {

void Initialize()
{
    RegisterPgAccessClasses();
}

void Finalize()
{
    LibPq::Unload();
}

} // namespace

const TModule& PgAccessModule()
{
    static const TModule module{"PgAccess", &Initialize, &Finalize};
    return module;
}
