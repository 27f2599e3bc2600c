#include "audio/decodeLimit.h"

#include <SDL.h>

#include <mutex>

namespace {

SDL_malloc_func baseMalloc;
SDL_calloc_func baseCalloc;
SDL_realloc_func baseRealloc;
SDL_free_func baseFree;

thread_local size_t largestBlock = 0;  // 0: no bound on this thread
thread_local bool refused = false;

bool allowed(size_t bytes) {
    if (largestBlock == 0 || bytes <= largestBlock) return true;
    refused = true;
    return false;
}

void* boundMalloc(size_t size) { return allowed(size) ? baseMalloc(size) : nullptr; }

void* boundCalloc(size_t count, size_t size) {
    const bool overflows = size != 0 && count > SIZE_MAX / size;
    return !overflows && allowed(count * size) ? baseCalloc(count, size) : nullptr;
}

void* boundRealloc(void* block, size_t size) { return allowed(size) ? baseRealloc(block, size) : nullptr; }

void boundFree(void* block) { baseFree(block); }

}  // namespace

decodeLimit::decodeLimit(size_t bytes) {
    largestBlock = bytes == 0 ? 1 : bytes;
    refused = false;
}

decodeLimit::~decodeLimit() { largestBlock = 0; }

bool decodeLimit::reached() const { return refused; }

void installDecodeLimit() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        SDL_GetMemoryFunctions(&baseMalloc, &baseCalloc, &baseRealloc, &baseFree);
        SDL_SetMemoryFunctions(boundMalloc, boundCalloc, boundRealloc, boundFree);
    });
}
