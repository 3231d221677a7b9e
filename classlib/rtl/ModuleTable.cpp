/*
 * Runs start steps forwards and end steps backwards, with started_ as the shared mark of how far
 * the start got.
 */
#include "ModuleTable.h"

#include <exception>

void ModuleTable::InitializeAll()
{
    for (const TModule& m : modules_) {
        ++started_;
        if (!m.initialize)
            continue;
        try {
            m.initialize();
        } catch (...) {
            // Kept before FinalizeAll() runs, whose own failure is dropped in favour of this one.
            const std::exception_ptr failure = std::current_exception();
            try {
                FinalizeAll();
            } catch (...) {
            }
            std::rethrow_exception(failure);
        }
    }
}

void ModuleTable::FinalizeAll()
{
    std::exception_ptr first;
    while (started_ > 0) {
        // Counted down before the call, so a step that throws is not run again.
        const TModule& m = modules_[static_cast<size_t>(--started_)];
        if (!m.finalize)
            continue;
        try {
            m.finalize();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}
