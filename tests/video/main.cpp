#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Mesa's software OpenGL, whatever the machine has: the pictures are compared exactly.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
