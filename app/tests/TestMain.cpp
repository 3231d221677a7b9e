#include "GuiTestMain.h"
#include "PgAccessModule.h"
#include "RtlModule.h"
#include "Unit1.h"

#include <dlfcn.h>

int main(int argc, char** argv)
{
    // The program unloads libpq when its modules finish. The SSL and Kerberos libraries that libpq
    // brought in stay mapped here, so that the leak checker can still name their per-process state
    // (suppressed in scripts/sanitizers/lsan.supp). libpq itself is not loaded: its loading stays real.
    for (const char* library : {"libssl.so.3", "libcrypto.so.3", "libgssapi_krb5.so.2", "libkrb5.so.3",
                                "libkrb5support.so.0"})
        dlopen(library, RTLD_LAZY | RTLD_NODELETE);
    return RunGuiTests(argc, argv, {FormsModule(), RtlModule(), PgAccessModule(), Unit1Module()});
}
