#include "GuiTestMain.h"
#include "PgAccessModule.h"
#include "RegisterDataClasses.h"
#include "Unit1.h"

int main(int argc, char** argv)
{
    return RunGuiTests(argc, argv, {FormsModule(), DataClassesModule(), PgAccessModule(), Unit1Module()});
}
