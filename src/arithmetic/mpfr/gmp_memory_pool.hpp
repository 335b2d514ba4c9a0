// GMP's memory for the mpfr backend. MPFR's tangent (through its sine and
// cosine) computes with GMP integers, which GMP allocates on the heap unless
// told otherwise: once installed, they take blocks of a static pool. A
// request beyond the pool still goes to the heap, so that nothing fails,
// and is counted. One thread, as the backend.
#pragma once

#include <cstddef>

namespace arithmetic::mpfr {

// Makes the pool GMP's allocator, for every GMP integer from then on (MPFR's
// own and any other user's in the process). Before the first allocation.
void install_gmp_memory_pool();

// The memory GMP asked for so far: blocks of the pool, and requests beyond
// it that went to the heap (none expected).
struct GmpMemoryCounts {
    std::size_t from_pool;
    std::size_t from_heap;
};
GmpMemoryCounts gmp_memory_counts();

}  // namespace arithmetic::mpfr
