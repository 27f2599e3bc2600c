#pragma once
#include <cstddef>

// A bound on the blocks that SDL and its mixer allocate on one thread, each and in all,
// so that a decode whose file says less than it holds fails at the bound instead of
// taking the memory: the mixer grows a decoded file's buffer, or gathers it in small
// pieces, and makes its rate converter's, through SDL's allocator. Other threads, and
// this one outside the bound's scope, are not bound.
class decodeLimit {
public:
    // mostHeld: the bytes the blocks allocated in the scope, and not yet freed, may hold.
    decodeLimit(size_t largestBlock, size_t mostHeld);
    ~decodeLimit();
    decodeLimit(const decodeLimit&) = delete;
    decodeLimit& operator=(const decodeLimit&) = delete;
    // A block was refused while the bound held.
    bool reached() const;
};

// Puts SDL's allocator behind the bound: once, before the mixer opens. The functions
// it installs call the ones SDL had, so blocks allocated before are freed as ever.
void installDecodeLimit();
