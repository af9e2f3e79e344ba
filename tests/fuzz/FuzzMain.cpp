// libFuzzer entry of one target: TT_FUZZ_BODY names its body (see FuzzEntries.h).
#include <cstdlib>

#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (!fuzzing::TT_FUZZ_BODY(data, size).held) std::abort();
    return 0;
}
