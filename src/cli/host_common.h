// What the POSIX and the Windows host share: the system's words for an
// error, and reading a file or a pipe up to a limit.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <system_error>

#include "core/host.h"

namespace orv {

inline std::string SystemReason(int error) { return std::generic_category().message(error); }

// Reads what `read_chunk` hands over, up to one byte past `max_bytes`, into
// `bytes`, which grows by doubling but never past that: a file or a pipe
// without end costs at most the limit. `read_chunk(buffer, size)` returns the
// bytes read, 0 at the end, or -1 with errno set.
template <typename ReadChunk>
Host::ReadResult ReadUpTo(std::size_t max_bytes, std::size_t size_hint, std::string& bytes,
                          std::string& reason, ReadChunk read_chunk) {
  const std::size_t room = max_bytes + 1;
  bytes.clear();
  // Room for the whole file at once when its size is known: growing the
  // string while reading would hold the old and the new copy at the same time.
  if (size_hint > 0) bytes.reserve(std::min(size_hint, max_bytes) + 1);
  char buffer[1 << 16];
  while (bytes.size() < room) {
    const long got = read_chunk(buffer, std::min(sizeof buffer, room - bytes.size()));
    if (got < 0) {
      reason = SystemReason(errno);
      return Host::ReadResult::kError;
    }
    if (got == 0) return Host::ReadResult::kOk;
    const auto n = static_cast<std::size_t>(got);
    if (bytes.size() + n > bytes.capacity()) {
      bytes.reserve(std::min(std::max(2 * bytes.capacity(), bytes.size() + n), room));
    }
    bytes.append(buffer, n);
  }
  return Host::ReadResult::kTooLarge;
}

}  // namespace orv
