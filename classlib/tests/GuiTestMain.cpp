/*
 * Gives widget test programs a shared main body: the modules passed in are moved into a table,
 * initialised before the tests and finalised after them, while a hook adds message boxes to the
 * list that ShownBoxes() returns.
 */
#include "GuiTestMain.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

std::vector<MessageBoxRequest>& ShownBoxes()
{
    static std::vector<MessageBoxRequest> boxes;
    return boxes;
}

int RunGuiTests(int argc, char** argv, std::vector<TModule> modules)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests runs this too, without the test's environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ModuleTable table(std::move(modules));
    table.InitializeAll();
    SetMessageBoxHook([](const MessageBoxRequest& request) { ShownBoxes().push_back(request); });
    const int result = RUN_ALL_TESTS();
    SetMessageBoxHook({});
    table.FinalizeAll();
    return result;
}
