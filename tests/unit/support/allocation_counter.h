#pragma once

namespace sonarch::test_support {

// Allocations made by this test program so far. A test program that links
// allocation_counter.cpp counts every call of the global operator new, so a
// test can show that the processing calls make none.
long AllocationCount();

}  // namespace sonarch::test_support
