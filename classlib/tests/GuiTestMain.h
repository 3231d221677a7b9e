#pragma once

#include "ModuleTable.h"
#include "TApplication.h"

#include <vector>

// Every message box shown since the test began; the hook never blocks.
std::vector<MessageBoxRequest>& ShownBoxes();

// The main of a widget test program: the offscreen platform unless another is set, the modules
// initialised around the tests, and message boxes collected in ShownBoxes().
int RunGuiTests(int argc, char** argv, std::vector<TModule> modules);
