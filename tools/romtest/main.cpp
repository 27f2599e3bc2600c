#include <iostream>

#include "tools/romtest/runner.h"
#ifdef MIRVO_ROMTEST_GL
#include "tools/romtest/glPicture.h"
#endif

int main(int argc, char** argv) {
#ifdef MIRVO_ROMTEST_GL
    // The OpenGL picture maker is passed only when the build defines MIRVO_ROMTEST_GL; otherwise
    // the runner gets none.
    return romTestMain(argc, argv, std::cout, std::cerr, makeGlPicture);
#else
    return romTestMain(argc, argv, std::cout, std::cerr);
#endif
}
