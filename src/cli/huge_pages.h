// When the command-line host reads a file into huge pages: the one place
// that says so, for the host's read and for the benchmarks' floor.
#pragma once

#include <cstddef>

namespace orv {

// The size of a huge page on Linux (x86-64 and ARM64 with 4 KiB pages).
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;
// A block from this size on is mapped in whole huge pages. Below 2 MiB the
// one huge page that a block then takes is cleared by the kernel in one
// fault, where 4 KiB pages would take a fault for every page: measured on
// the benchmark reports, a block of 512 KiB or more is made faster so,
// smaller ones are not (see BENCHMARKS.md).
inline constexpr std::size_t kHugePagesFrom = std::size_t{512} << 10;

}  // namespace orv
