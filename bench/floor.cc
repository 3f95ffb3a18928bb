// orv_floor: the least any conversion has to do, as a yardstick for
// bench/run.sh. It reads the source report whole into memory and the map
// file the way the program's command-line host reads them (the same system
// calls: a file of known size read straight into memory of its size and a
// byte, not cleared, in 2 MiB huge pages from the host's own threshold on
// (cli/huge_pages.h); the map, a few KiB, the same way), then writes a new
// target file of the given size in whole 64 KiB blocks through an unbuffered
// stream, and exits. It is linked as the program is (a static PIE where the
// toolchain can), so that process start costs both the same. Linux only.
//
//   orv_floor SOURCE MAP TARGET BYTES
//
// A missing MAP is read as a turn-0 run would find it: not there. The
// target's bytes are the source's, block by block, over and over.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "cli/huge_pages.h"

namespace {

using orv::kHugePage;
using orv::kHugePagesFrom;

constexpr std::size_t kBlock = std::size_t{1} << 16;

// Memory for a file's bytes, not cleared: from kHugePagesFrom on it is
// mapped in whole huge pages, advised before the first byte is written, as
// the program's host maps a source report; less comes from the free store.
class Bytes {
 public:
  explicit Bytes(std::size_t size) : size_(size) {
    if (size >= kHugePagesFrom) {
      length_ = (size + kHugePage - 1) / kHugePage * kHugePage;
      void* const data =
          mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (data != MAP_FAILED) {
        madvise(data, length_, MADV_HUGEPAGE);
        data_ = static_cast<char*>(data);
        return;
      }
      length_ = 0;
    }
    data_ = new char[size];
  }
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;
  ~Bytes() {
    if (length_ > 0) {
      munmap(data_, length_);
    } else {
      delete[] data_;
    }
  }
  char* data() { return data_; }
  std::size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t length_ = 0;  // of the mapping; 0 for the free store's
};

// Reads the file at `name` whole, into memory of its size and a byte, as
// the host reads a file of known size (another read finds its end); a file
// that grew meanwhile is read on into memory twice the size. Null when it
// cannot be opened; `used` is the number of bytes read.
std::unique_ptr<Bytes> ReadWhole(const char* name, bool regular_only, std::size_t& used) {
  const int flags = O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0);
  int fd;
  do {
    fd = open(name, flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat info {};
  std::size_t size = kBlock;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
    size = static_cast<std::size_t>(info.st_size) + 1;
  auto bytes = std::make_unique<Bytes>(size);
  used = 0;
  for (;;) {
    if (used == bytes->size()) {
      auto larger = std::make_unique<Bytes>(2 * bytes->size());
      std::memcpy(larger->data(), bytes->data(), used);
      bytes = std::move(larger);
    }
    ssize_t got;
    do {
      got = read(fd, bytes->data() + used, bytes->size() - used);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) break;
    used += static_cast<std::size_t>(got);
  }
  close(fd);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long long size = argc == 5 ? std::strtoull(argv[4], &end, 10) : 0;
  if (argc != 5 || end == argv[4] || *end != '\0') {
    std::fputs("usage: orv_floor SOURCE MAP TARGET BYTES\n", stderr);
    return 2;
  }
  std::size_t source_size = 0, map_size = 0;
  const std::unique_ptr<Bytes> source_bytes = ReadWhole(argv[1], false, source_size);
  if (!source_bytes) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string_view source(source_bytes->data(), source_size);
  const std::unique_ptr<Bytes> map = ReadWhole(argv[2], true, map_size);

  const int fd = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  std::FILE* target = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (target == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  std::setvbuf(target, nullptr, _IONBF, 0);
  std::string block;
  block.reserve(kBlock);
  std::size_t from = 0;
  for (unsigned long long left = size; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<unsigned long long>(left, kBlock));
    block.clear();
    while (block.size() < n && !source.empty()) {
      if (from == source.size()) from = 0;
      const std::size_t take = std::min(n - block.size(), source.size() - from);
      block.append(source.substr(from, take));
      from += take;
    }
    block.resize(n, ' ');
    if (std::fwrite(block.data(), 1, n, target) != n) {
      std::perror(argv[3]);
      return 1;
    }
    left -= n;
  }
  if (std::fclose(target) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
