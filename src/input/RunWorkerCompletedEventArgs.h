#pragma once
// The result of a piece of background work: whether it was cancelled, what it
// produced and what went wrong. Kept with the kit; the game has no background
// workers that report this way.

#include <any>
#include <exception>

namespace Trelvo::Threading {

struct RunWorkerCompletedEventArgs {
    RunWorkerCompletedEventArgs(std::any result, std::exception_ptr error, bool cancelled)
        : IsCanceled(cancelled), Result(std::move(result)), Error(std::move(error)) {}

    bool IsCanceled = false;
    std::any Result;
    std::exception_ptr Error;
};

}  // namespace Trelvo::Threading
