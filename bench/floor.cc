// orv_floor: the least any conversion has to do, as a yardstick for
// bench/run.sh. It reads the source report whole into memory and the map
// file the way the program's command-line host reads them (the same system
// calls, a string reserved for the file's size, read through a 64 KiB
// buffer and grown by doubling were the size not known), then writes a new
// target file of the given size in 64 KiB blocks through an unbuffered
// stream, as a run writes its target, and exits. Linux only.
//
//   orv_floor SOURCE MAP TARGET BYTES
//
// A missing MAP is read as a turn-0 run would find it: not there. The
// target's bytes are the source's, block by block, over and over.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 16;

// Reads the file at `name` into `bytes`; false when it cannot be opened.
bool ReadWhole(const char* name, bool regular_only, std::string& bytes) {
  const int flags = O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0);
  int fd;
  do {
    fd = open(name, flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat info {};
  bytes.clear();
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
  }
  char buffer[kBlock];
  for (;;) {
    ssize_t got;
    do {
      got = read(fd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) break;
    const auto n = static_cast<std::size_t>(got);
    if (bytes.size() + n > bytes.capacity()) {
      bytes.reserve(std::max(2 * bytes.capacity(), bytes.size() + n));
    }
    bytes.append(buffer, n);
  }
  close(fd);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long long size = argc == 5 ? std::strtoull(argv[4], &end, 10) : 0;
  if (argc != 5 || end == argv[4] || *end != '\0') {
    std::fputs("usage: orv_floor SOURCE MAP TARGET BYTES\n", stderr);
    return 2;
  }
  std::string source, map;
  if (!ReadWhole(argv[1], false, source)) {
    std::perror(argv[1]);
    return 1;
  }
  ReadWhole(argv[2], true, map);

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
      block.append(source, from, take);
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
