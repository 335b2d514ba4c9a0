// GMP's memory for MPFR's tangent (arithmetic/tangent.hpp), which the mpfr
// backend and the x87 backend's rounded tangent call. MPFR's tangent
// (through its sine and cosine) computes with GMP integers, which GMP
// allocates on the heap unless told otherwise: once installed, they take
// blocks of a static pool. A request beyond the pool still goes to the
// heap, so that nothing fails, and is counted. One thread, as the
// arithmetic.
#pragma once

#include <cstddef>

namespace arithmetic::mpfr {

// Makes the pool GMP's allocator, for every GMP integer from then on (MPFR's
// own and any other user's in the process). Installed lazily, at the first
// MPFR call of the mpfr backend or of the rounded tangent, so a block GMP
// took earlier came from its default allocator: the pool's release and
// reallocation hand any block not its own back to that allocator's free
// (GMP's default is malloc and free). Installing it again changes nothing.
void install_gmp_memory_pool();

// The memory GMP asked for so far: blocks of the pool, and requests beyond
// it that went to the heap (none expected).
struct GmpMemoryCounts {
    std::size_t from_pool;
    std::size_t from_heap;
};
GmpMemoryCounts gmp_memory_counts();

}  // namespace arithmetic::mpfr
