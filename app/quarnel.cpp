#include "ModuleTable.h"
#include "PgAccessModule.h"
#include "RtlModule.h"
#include "TApplication.h"
#include "Unit1.h"

#include <exception>

namespace {

const TModule& QuarnelModule()
{
    static const TModule module{"quarnel", nullptr, nullptr};
    return module;
}

} // namespace

int main()
{
    ModuleTable modules({FormsModule(), RtlModule(), PgAccessModule(), Unit1Module(), QuarnelModule()});
    try {
        modules.InitializeAll();
    } catch (...) {
        // The started modules have been finalised by now, the application object with them.
        ShowRuntimeError(ExceptionAddress(std::current_exception()));
        return 217;
    }

    // When the display goes away while the window is open, the application ends the program by itself
    // without the steps that need the display; the modules still end in reverse order.
    Application->SetRemainingEndingSteps([&modules] { modules.FinalizeAll(); });

    int exitCode = 0;
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (...) {
        Application->ShowApplicationError(std::current_exception());
        exitCode = 1;
    }

    try {
        Application->RunExitProcedure();
    } catch (...) {
        Application->ShowApplicationError(std::current_exception());
        exitCode = 1;
    }

    try {
        modules.FinalizeAll();
    } catch (...) {
        ShowRuntimeError(ExceptionAddress(std::current_exception()));
        return 217;
    }
    return exitCode;
}
