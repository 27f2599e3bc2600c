#include <iostream>

#include "base/platform.h"
#include "tools/play/launcher.h"

// The executable's folder serves as the program folder, and errors go to standard error.
int main(int argc, char** argv) { return playMain(argc, argv, executableFolder(), std::cerr); }
