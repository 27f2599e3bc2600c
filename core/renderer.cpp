/*
 * Defines the global renderer pointer, null so that nothing draws.
 */
#include "core/renderer.h"

renderer* gRenderer = nullptr;
