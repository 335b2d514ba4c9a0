// The pool: 32 blocks of 256 bytes, a bit per block for the free ones. Over
// the whole domain of the partial tangent (|a| below 2^63, through the sine
// and cosine too) MPFR keeps at most 10 GMP integers live at once, of at
// most 200 bytes each, on 64-bit and on 32-bit limbs alike; the unit test
// PartialTangentMemory sweeps that domain and finds no request beyond the
// pool.
#include "arithmetic/mpfr/gmp_memory_pool.hpp"

#include <gmp.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace arithmetic::mpfr {

namespace {

constexpr std::size_t POOL_BLOCK_SIZE = 256;
constexpr unsigned POOL_BLOCK_COUNT = 32;
alignas(16) unsigned char pool[POOL_BLOCK_COUNT][POOL_BLOCK_SIZE];
std::uint32_t free_blocks = ~std::uint32_t{0};  // bit i: block i is free
GmpMemoryCounts counts{};

bool from_pool(const void* p) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    const auto start = reinterpret_cast<std::uintptr_t>(pool);
    return address >= start && address < start + sizeof pool;
}

void* allocate(std::size_t size) {
    if (size <= POOL_BLOCK_SIZE && free_blocks != 0) {
        const int block = std::countr_zero(free_blocks);
        free_blocks &= ~(std::uint32_t{1} << block);
        ++counts.from_pool;
        return pool[block];
    }
    ++counts.from_heap;
    void* p = std::malloc(size);
    if (p == nullptr) std::abort();  // GMP cannot go on without it either
    return p;
}

void release(void* p, std::size_t /*size*/) {
    if (!from_pool(p)) {
        std::free(p);
        return;
    }
    const auto block = static_cast<unsigned>((static_cast<unsigned char*>(p) - &pool[0][0]) / POOL_BLOCK_SIZE);
    free_blocks |= std::uint32_t{1} << block;
}

void* reallocate(void* p, std::size_t old_size, std::size_t new_size) {
    if (from_pool(p) && new_size <= POOL_BLOCK_SIZE) return p;
    void* moved = allocate(new_size);
    std::memcpy(moved, p, std::min(old_size, new_size));
    release(p, old_size);
    return moved;
}

}  // namespace

void install_gmp_memory_pool() { mp_set_memory_functions(allocate, reallocate, release); }

GmpMemoryCounts gmp_memory_counts() { return counts; }

}  // namespace arithmetic::mpfr
