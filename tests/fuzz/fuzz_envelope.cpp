// libFuzzer entry: see FuzzEntries.h.
#include <cstdlib>

#include "FuzzEntries.h"

// Aborting turns a broken property into a crash that libFuzzer reports.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (!fuzzing::FuzzEnvelope(data, size).held) std::abort();
    return 0;
}
