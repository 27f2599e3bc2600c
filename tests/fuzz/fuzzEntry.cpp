// The libFuzzer entry of one harness; MIRVO_FUZZ_TARGET names its target.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = MIRVO_FUZZ_TARGET(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "mirvo fuzz: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
