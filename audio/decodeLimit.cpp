#include "audio/decodeLimit.h"

#include <SDL.h>

#include <mutex>
#include <new>
#include <unordered_map>

namespace {

SDL_malloc_func baseMalloc;
SDL_calloc_func baseCalloc;
SDL_realloc_func baseRealloc;
SDL_free_func baseFree;

// The bound of this thread: none while largestBlock is 0. The blocks it allocated under
// the bound, with their sizes, so that freeing one gives its bytes back.
thread_local size_t largestBlock = 0;
thread_local size_t mostHeld = 0;
thread_local size_t held = 0;
thread_local bool refused = false;
thread_local std::unordered_map<void*, size_t> heldBlocks;

size_t heldSize(void* block) {
    const auto found = heldBlocks.find(block);
    return found == heldBlocks.end() ? 0 : found->second;
}

void forget(void* block) {
    const auto found = heldBlocks.find(block);
    if (found == heldBlocks.end()) return;
    held -= found->second;
    heldBlocks.erase(found);
}

// Called from C code, so nothing may be thrown: a block the table has no room for is
// not counted.
void keep(void* block, size_t bytes) noexcept {
    if (largestBlock == 0 || !block) return;
    try {
        heldBlocks[block] = bytes;
        held += bytes;
    } catch (const std::bad_alloc&) {
    }
}

// Whether a block of the given size may replace one of `replaced` bytes held.
bool allowed(size_t bytes, size_t replaced) {
    if (largestBlock == 0) return true;
    const size_t kept = held - replaced;
    if (bytes <= largestBlock && kept <= mostHeld && bytes <= mostHeld - kept) return true;
    refused = true;
    return false;
}

void* boundMalloc(size_t size) {
    if (!allowed(size, 0)) return nullptr;
    void* block = baseMalloc(size);
    keep(block, size);
    return block;
}

void* boundCalloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    if (!allowed(count * size, 0)) return nullptr;
    void* block = baseCalloc(count, size);
    keep(block, count * size);
    return block;
}

void* boundRealloc(void* block, size_t size) {
    if (!allowed(size, largestBlock ? heldSize(block) : 0)) return nullptr;
    void* grown = baseRealloc(block, size);
    // A failed realloc keeps the block, except when it was asked for none.
    if (largestBlock != 0 && (grown || size == 0)) forget(block);
    keep(grown, size);
    return grown;
}

void boundFree(void* block) {
    if (largestBlock != 0) forget(block);
    baseFree(block);
}

}  // namespace

decodeLimit::decodeLimit(size_t bytes, size_t most) {
    largestBlock = bytes == 0 ? 1 : bytes;
    mostHeld = most;
    held = 0;
    refused = false;
}

decodeLimit::~decodeLimit() {
    largestBlock = 0;
    heldBlocks.clear();
}

bool decodeLimit::reached() const { return refused; }

void installDecodeLimit() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        SDL_GetMemoryFunctions(&baseMalloc, &baseCalloc, &baseRealloc, &baseFree);
        SDL_SetMemoryFunctions(boundMalloc, boundCalloc, boundRealloc, boundFree);
    });
}
