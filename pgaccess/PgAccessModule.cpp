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
