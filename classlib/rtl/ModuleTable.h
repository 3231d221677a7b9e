#pragma once

#include <vector>

// A module's start and end steps; either may be empty.
struct TModule {
    const char* name;
    void (*initialize)();
    void (*finalize)();
};

// Runs the modules' steps: initialisation in table order, finalisation in reverse.
class ModuleTable {
public:
    explicit ModuleTable(std::vector<TModule> modules) : modules_(std::move(modules)) {}

    // A module counts as started before its step runs. When a step throws, the started
    // modules are finalised in reverse (the failing one included) and the exception goes on.
    void InitializeAll();
    // Finalises every started module in reverse order, each once. When a step throws, the
    // remaining steps still run and the first exception goes on afterwards.
    void FinalizeAll();

    int Started() const { return started_; }

private:
    std::vector<TModule> modules_;
    int started_ = 0;
};
