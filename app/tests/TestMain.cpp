/*
 * Starts the GUI tests with the program's modules, except the main program's own.
 */
#include "GuiTestMain.h"
#include "KeepLibPqDependencies.h"
#include "PgAccessModule.h"
#include "RtlModule.h"
#include "Unit1.h"

int main(int argc, char** argv)
{
    KeepLibPqDependencies();
    return RunGuiTests(argc, argv, {FormsModule(), RtlModule(), PgAccessModule(), Unit1Module()});
}
