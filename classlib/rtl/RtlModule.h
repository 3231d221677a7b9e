#pragma once

#include "ModuleTable.h"

// The runtime library's module: its start runs RegisterRtlClasses().
const TModule& RtlModule();
