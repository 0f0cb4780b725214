#pragma once

// Marks a hot kernel to be built twice on x86-64: for AVX2 with FMA, chosen
// when the program loads on a processor that has them, and for the SSE2 that
// every x86-64 has. Elsewhere the kernel is built once for the target.
// The kernels' results never depend on -ffast-math: every reordering is in
// their source.
// ThreadSanitizer's runtime is not ready when the loader runs the clones'
// resolver, so its build keeps the one baseline kernel. Clang refuses clones
// of a function declared before, so it builds the baseline too.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(SONARCH_NO_SIMD_CLONES)
#define SONARCH_SIMD_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define SONARCH_SIMD_CLONES
#endif
