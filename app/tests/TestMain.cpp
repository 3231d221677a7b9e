#include "ModuleTable.h"
#include "PgAccessModule.h"
#include "RtlModule.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <vector>

std::vector<MessageBoxRequest>& ShownBoxes()
{
    static std::vector<MessageBoxRequest> boxes;
    return boxes;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ModuleTable modules({FormsModule(), RtlModule(), PgAccessModule(), Unit1Module()});
    modules.InitializeAll();
    SetMessageBoxHook([](const MessageBoxRequest& request) { ShownBoxes().push_back(request); });
    const int result = RUN_ALL_TESTS();
    SetMessageBoxHook({});
    modules.FinalizeAll();
    return result;
}
