#pragma once

#include <cstddef>

namespace sonarch {

// Counts calls of the global allocation functions made on this thread while
// an AllocationCounter is alive. Linking allocation_counter.cpp replaces
// operator new and delete for the whole test program.
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  std::size_t Count() const;
};

}  // namespace sonarch
