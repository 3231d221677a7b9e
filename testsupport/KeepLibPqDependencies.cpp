/*
 * Loads five shared libraries by name and marks them so that no later dlclose unmaps them.
 */
#include "KeepLibPqDependencies.h"

#include <dlfcn.h>

#include <initializer_list>

void KeepLibPqDependencies()
{
    for (const char* library : {"libssl.so.3", "libcrypto.so.3", "libgssapi_krb5.so.2", "libkrb5.so.3",
                                "libkrb5support.so.0"})
        dlopen(library, RTLD_LAZY | RTLD_NODELETE);
}
