#include <dlfcn.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Each game ends with SDL_Quit, which would unload Mesa's driver and leave its
    // leaks without a library name to suppress them by: kept loaded for the whole run.
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    dlopen(MIRVO_MESA_DRIVER, RTLD_NOW | RTLD_NODELETE);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
