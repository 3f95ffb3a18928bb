// What the POSIX and the Windows host share: writing a console line, and
// reading a file or a pipe up to a limit.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "convert/host.h"

namespace orv {

// Writes one console line and its LF to `stream` and flushes it, so that a
// line that cannot be written is known at once. False when any of it fails
// (errno then says why, where the C library sets it).
inline bool WriteConsoleLine(std::FILE* stream, std::string_view line) {
  return (line.empty() || std::fwrite(line.data(), 1, line.size(), stream) == line.size()) &&
         std::fputc('\n', stream) != EOF && std::fflush(stream) == 0;
}

// Reads what `read_chunk` hands over, up to one byte past the limit's
// MaxBytes (kTooLarge), into `bytes`; with StartOnly, up to MaxBytes, which
// are then all of `bytes`. `read_chunk(buffer, size)` returns the bytes read,
// 0 at the end, or -1 with errno set. `new_block(size)` gives a `Bytes` of
// that size (a std::string or a ByteBlock), into which the bytes are read
// where they stay. A file whose size is known (`size_hint`) is read into one
// block of that size and a byte. Anything else (a pipe) is read in blocks
// that grow up to 64 MiB, joined into `bytes` at the end: a pipe that runs
// past the limit costs the limit and is never copied, and no buffer is larger
// than the limit and a byte.
template <typename Bytes, typename NewBlock, typename ReadChunk>
Host::ReadResult ReadBlocksUpTo(const Host::ReadLimits& limits, std::size_t size_hint, Bytes& bytes,
                                std::string& reason, NewBlock new_block, ReadChunk read_chunk) {
  constexpr std::size_t kFirstBlock = std::size_t{1} << 16;
  constexpr std::size_t kLargestBlock = std::size_t{1} << 26;
  const std::size_t max_bytes = limits.MaxBytes;
  const std::size_t room = limits.StartOnly ? max_bytes : max_bytes + 1;
  std::vector<Bytes> blocks;
  std::size_t total = 0;
  std::size_t used = 0;  // of the last block
  bytes = Bytes();
  while (total < room) {
    if (blocks.empty() || used == blocks.back().size()) {
      std::size_t size = size_hint > 0 ? std::min(size_hint, max_bytes) + 1 : kFirstBlock;
      if (!blocks.empty()) size = std::min(2 * blocks.back().size(), kLargestBlock);
      blocks.push_back(new_block(std::min(size, room - total)));
      used = 0;
    }
    Bytes& block = blocks.back();
    const long got = read_chunk(block.data() + used, block.size() - used);
    if (got < 0) {
      reason = SystemReason(errno);
      return Host::ReadResult::kError;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
    total += static_cast<std::size_t>(got);
  }
  if (total >= room && !limits.StartOnly) return Host::ReadResult::kTooLarge;
  if (blocks.empty()) return Host::ReadResult::kOk;  // a start of no bytes
  blocks.back().resize(used);
  if (blocks.size() == 1) {
    bytes = std::move(blocks.back());
    return Host::ReadResult::kOk;
  }
  Bytes joined = new_block(total);
  std::size_t at = 0;
  for (Bytes& block : blocks) {
    std::copy(block.data(), block.data() + block.size(), joined.data() + at);
    at += block.size();
    block = Bytes();  // given back as soon as it is copied
  }
  bytes = std::move(joined);
  return Host::ReadResult::kOk;
}

// ReadBlocksUpTo into a string.
template <typename ReadChunk>
Host::ReadResult ReadUpTo(const Host::ReadLimits& limits, std::size_t size_hint, std::string& bytes,
                          std::string& reason, ReadChunk read_chunk) {
  return ReadBlocksUpTo(
      limits, size_hint, bytes, reason, [](std::size_t size) { return std::string(size, '\0'); },
      read_chunk);
}

}  // namespace orv
