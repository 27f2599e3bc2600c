#include <iostream>

#include "tools/romtest/runner.h"

int main(int argc, char** argv) { return romTestMain(argc, argv, std::cout, std::cerr); }
