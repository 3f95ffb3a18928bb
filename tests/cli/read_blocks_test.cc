#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/host_common.h"
#include "text/byte_block.h"

namespace orv {
namespace {

// A pipe: `text` handed over at most `piece` bytes a read.
struct Pipe {
  std::string text;
  std::size_t piece;
  std::size_t at = 0;
  long operator()(char* buffer, std::size_t size) {
    const std::size_t n = std::min({size, piece, text.size() - at});
    std::memcpy(buffer, text.data() + at, n);
    at += n;
    return static_cast<long>(n);
  }
};

ByteBlock NewBlock(std::size_t size) { return ByteBlock::Uninitialized(size); }

TEST(ReadBlocksUpTo, JoinsAPipeReadInGrowingBlocksInOrder) {
  // 200 000 bytes of a pipe fill blocks of 64 KiB and 128 KiB and part of
  // a third; read a few bytes a time or a block at a time.
  std::string text(200000, ' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  for (const std::size_t piece : {std::size_t{1000}, std::size_t{1} << 20}) {
    ByteBlock bytes;
    std::string reason;
    const auto result = ReadBlocksUpTo({.MaxBytes = 1 << 20, .RegularOnly = false}, 0, bytes,
                                       reason, NewBlock, Pipe{text, piece});
    EXPECT_EQ(result, Host::ReadResult::kOk);
    EXPECT_EQ(bytes.View(), text) << piece;
  }
}

TEST(ReadBlocksUpTo, KeepsTheLimits) {
  const std::string text(100, 'x');
  struct Case {
    std::size_t max_bytes;
    bool start_only;
    std::size_t size_hint;
    Host::ReadResult want;
    std::size_t want_size;
  } cases[] = {
      {100, false, 0, Host::ReadResult::kOk, 100},      // exactly the limit
      {99, false, 0, Host::ReadResult::kTooLarge, 0},   // a byte past it
      {99, false, 99, Host::ReadResult::kTooLarge, 0},  // a file grown past its size
      {40, true, 0, Host::ReadResult::kOk, 40},         // its start
      {100, false, 100, Host::ReadResult::kOk, 100},    // a file of known size
      {100, false, 10, Host::ReadResult::kOk, 100},     // grown after its size was taken
  };
  for (const Case& c : cases) {
    ByteBlock bytes;
    std::string reason;
    const auto result =
        ReadBlocksUpTo({.MaxBytes = c.max_bytes, .RegularOnly = false, .StartOnly = c.start_only},
                       c.size_hint, bytes, reason, NewBlock, Pipe{text, 7});
    EXPECT_EQ(result, c.want) << c.max_bytes << " " << c.size_hint;
    if (result == Host::ReadResult::kOk) {
      EXPECT_EQ(bytes.View(), text.substr(0, c.want_size));
    }
  }
}

TEST(ReadBlocksUpTo, AFailedReadGivesTheSystemsReason) {
  ByteBlock bytes;
  std::string reason;
  const auto result = ReadBlocksUpTo({.MaxBytes = 100, .RegularOnly = false}, 0, bytes, reason,
                                     NewBlock, [](char*, std::size_t) {
                                       errno = EIO;
                                       return -1L;
                                     });
  EXPECT_EQ(result, Host::ReadResult::kError);
  EXPECT_EQ(reason, SystemReason(EIO));
}

}  // namespace
}  // namespace orv
