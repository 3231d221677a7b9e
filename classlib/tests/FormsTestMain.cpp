/*
 * Runs the tests with the forms module initialised before them and finalised after them. A hook
 * set for that time adds message boxes to the list behind ShownBoxes(), which the FormsTest
 * fixture empties around each test.
 */
#include "FormsTestSupport.h"

#include "ModuleTable.h"

#include <QtGlobal>

#include <gtest/gtest.h>

std::vector<MessageBoxRequest>& ShownBoxes()
{
    static std::vector<MessageBoxRequest> boxes;
    return boxes;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests runs this too, without the test's environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ModuleTable modules({FormsModule()});
    modules.InitializeAll();
    SetMessageBoxHook([](const MessageBoxRequest& request) { ShownBoxes().push_back(request); });
    const int result = RUN_ALL_TESTS();
    SetMessageBoxHook({});
    modules.FinalizeAll();
    return result;
}
