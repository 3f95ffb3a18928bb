// The system host on POSIX systems (Linux, and the WebAssembly build's file
// system under node).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/host_common.h"
#include "cli/huge_pages.h"
#include "cli/system_host.h"

namespace orv {

namespace {

// The final name of a path and its folder, "." for none.
void SplitPlace(const std::filesystem::path& path, std::filesystem::path& folder,
                std::string& final_name) {
  folder = path.parent_path();
  if (folder.empty()) folder = ".";
  final_name = path.filename().string();
}

// One key press from the terminal `fd`, without echo and without Enter.
int ReadTerminalKey(int fd) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return -1;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &raw);
  unsigned char c = 0;
  ssize_t got;
  do {
    got = read(fd, &c, 1);
  } while (got < 0 && errno == EINTR);
  tcsetattr(fd, TCSANOW, &saved);
  return got == 1 ? c : -1;
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {
  }, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// A block of `size` bytes, not cleared. On Linux a block of kHugePagesFrom
// or more is mapped whole 2 MiB pages at a time and asked for in huge pages before its
// first byte is written (once written, a page stays as it came): a page
// fault then makes 2 MiB at once instead of 4 KiB. Where the system has no
// huge pages for it, the mapping gets ordinary ones.
ByteBlock NewBlock(std::size_t size) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (size >= kHugePagesFrom && size <= SIZE_MAX - kHugePage) {
    const std::size_t length = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* const data =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data != MAP_FAILED) {
      madvise(data, length, MADV_HUGEPAGE);
      return ByteBlock(static_cast<char*>(data), size, length,
                       [](char* block, std::size_t block_length) { munmap(block, block_length); });
    }
  }
#endif
  return ByteBlock::Uninitialized(size);
}

// Reads a file, or the standard input for "-", into `bytes`, the blocks made
// by `new_block` (see ReadBlocksUpTo).
template <typename Bytes, typename NewBlock>
Host::ReadResult ReadWhole(const std::string& name, const Host::ReadLimits& limits, Bytes& bytes,
                           std::string& reason, bool& stdin_used, NewBlock new_block) {
  using ReadResult = Host::ReadResult;
  if (name.empty()) {
    reason = SystemReason(ENOENT);
    return ReadResult::kMissing;
  }
  // A FIFO at the map's name would block a plain open until a writer comes;
  // without waiting it opens at once and is then refused as not regular.
  const int flags = O_RDONLY | O_CLOEXEC | (limits.RegularOnly ? O_NONBLOCK : 0);
  const bool standard_input = name == "-";
  stdin_used = stdin_used || standard_input;
  // The standard input is read as it is, never closed: the WebAssembly
  // build's file system can neither copy nor look at it.
  int fd = STDIN_FILENO;
  while (!standard_input && (fd = open(name.c_str(), flags)) < 0 && errno == EINTR) {
  }
  if (fd < 0) {
    reason = SystemReason(errno);
    return errno == ENOENT ? ReadResult::kMissing : ReadResult::kCannotOpen;
  }
  struct stat info {};
  ReadResult result = ReadResult::kOk;
  std::size_t size_hint = 0;
  if (fstat(fd, &info) != 0) {
    reason = SystemReason(errno);
    if (!standard_input) result = ReadResult::kError;
  } else if (S_ISDIR(info.st_mode)) {
    reason = SystemReason(EISDIR);
    result = ReadResult::kCannotOpen;
  } else if (limits.RegularOnly && !S_ISREG(info.st_mode)) {
    result = ReadResult::kNotRegular;
  } else if (S_ISREG(info.st_mode)) {
    // A file too large is known by its size, before a byte of it is read.
    if (static_cast<unsigned long long>(info.st_size) > limits.MaxBytes && !limits.StartOnly) {
      result = ReadResult::kTooLarge;
    }
    size_hint = static_cast<std::size_t>(info.st_size);
  }
  if (result == ReadResult::kOk) {
    result = ReadBlocksUpTo(limits, size_hint, bytes, reason, new_block,
                            [fd](char* buffer, std::size_t size) {
                              ssize_t got;
                              do {
                                got = read(fd, buffer, size);
                              } while (got < 0 && errno == EINTR);
                              return static_cast<long>(got);
                            });
  }
  if (!standard_input) close(fd);
  return result;
}

#if !defined(__EMSCRIPTEN__)
// The lock file at `name`, opened for the lock: made anew (`made`), or the
// regular file or whatever else stands there, never through a link. -1 with
// errno set when neither can be opened. A new file is made so that every
// user of the folder can open it: its mode is 0644 from its first moment,
// for a run of another user that opens it at once. (One thread: nothing
// else creates a file while the umask is cleared.)
int OpenLockFile(const std::string& name, bool& made) {
  made = true;
  const mode_t umask_was = umask(0);
  const int fd =
      open(name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  umask(umask_was);
  if (fd >= 0 || errno != EEXIST) return fd;
  made = false;
  return open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// True when the open lock file `fd` is a regular file, which `held` then
// describes; otherwise `reason` says what it is.
bool IsRegularLock(int fd, struct stat& held, std::string& reason) {
  if (fstat(fd, &held) != 0) {
    reason = SystemReason(errno);
    return false;
  }
  if (S_ISREG(held.st_mode)) return true;
  reason = S_ISDIR(held.st_mode) ? SystemReason(EISDIR) : "not a regular file";
  return false;
}

// Locks the open file `fd`, waiting for it or not: 0, or the errno of the
// failure (EWOULDBLOCK when it is held and not waited for).
int TakeFileLock(int fd, bool wait) {
  int locked;
  do {
    locked = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (locked != 0 && errno == EINTR);
  return locked == 0 ? 0 : errno;
}

// True when the file `held` describes is the one that stands at `name`.
bool StandsAt(const std::string& name, const struct stat& held) {
  struct stat now {};
  return lstat(name.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino;
}

// Removes the file at `name` when it is still the one `held` describes, and
// not another one put there since.
void RemoveIfStill(const std::string& name, const struct stat& held) {
  if (StandsAt(name, held)) unlink(name.c_str());
}
#endif

}  // namespace

SystemHost::SystemHost() {
#if !defined(__EMSCRIPTEN__)
  // A standard stream that was closed when the program started is opened on
  // /dev/null, so that no file the run opens takes its number: the console
  // would be written into the target report or the lock. A console line
  // printed to a standard stream that is not there is one that is lost.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
    if (fd == STDOUT_FILENO) stdout_closed_ = true;
    if (fd == STDERR_FILENO) stderr_closed_ = true;
  }
#endif
}

void SystemHost::PrintLine(std::string_view line) {
  if (ConsoleClosed()) ConsoleFailed(EBADF);
  if (!WriteConsoleLine(console_, line)) ConsoleFailed(errno != 0 ? errno : EIO);
}

void SystemHost::ConsoleToErrorStream() { console_ = stderr; }

bool SystemHost::EnterDirectory(const std::string& folder, std::string& reason) {
  if (chdir(folder.c_str()) == 0) return true;
  reason = SystemReason(errno);
  return false;
}

int SystemHost::ReadKey() {
  std::fflush(console_);
  // The report came on the standard input: the key comes from the terminal,
  // when there is one, and otherwise input has ended.
  if (stdin_used_) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return -1;
    const int key = ReadTerminalKey(tty);
    close(tty);
    return key;
  }
  if (isatty(STDIN_FILENO)) return ReadTerminalKey(STDIN_FILENO);
  unsigned char c = 0;
  ssize_t got;
  do {
    got = read(STDIN_FILENO, &c, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? c : -1;
}

// Where ReadKey takes its key from, without reading one.
bool SystemHost::KeyFromTerminal() {
  if (stdin_used_) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    const bool terminal = isatty(tty) != 0;
    close(tty);
    return terminal;
  }
  return isatty(STDIN_FILENO) != 0;
}

Host::ReadResult SystemHost::ReadFile(const std::string& name, const ReadLimits& limits,
                                      std::string& bytes, std::string& reason) {
  return ReadWhole(name, limits, bytes, reason, stdin_used_,
                   [](std::size_t size) { return std::string(size, '\0'); });
}

Host::ReadResult SystemHost::ReadFileBlock(const std::string& name, const ReadLimits& limits,
                                           ByteBlock& bytes, std::string& reason) {
  return ReadWhole(name, limits, bytes, reason, stdin_used_, NewBlock);
}

ByteBlock SystemHost::AllocateBlock(std::size_t size) { return NewBlock(size); }

bool SystemHost::ReplaceFile(const std::string& name, const std::string& temp,
                             std::string_view bytes, std::string& reason) {
  // Written whole beside the old file, then renamed over it: a crash or a
  // full disk leaves the old file or the new one, never a part. The
  // temporary file is made anew, so that nothing planted at its name (a
  // link, a FIFO, a hard link to another file) is ever opened: what stands
  // there is a leftover of a run that was killed (a run that writes holds
  // the map's lock), and is removed first.
  constexpr int kTries = 3;
  // The new file gets the old one's permission bits and, where the system
  // allows it, its owner and group; a new map gets 0666 less the umask.
  struct stat old {};
  const bool keep_mode = stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  int fd = -1;
  for (int tries = 0; tries < kTries && fd < 0; ++tries) {
    unlink(temp.c_str());
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
              keep_mode ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) {
    reason = SystemReason(errno);
    return false;
  }
  bool ok = true;
  int error = 0;
  if (keep_mode) {
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not allowed to give the file away (EPERM, or an owner this system
        // cannot name): keep at least the group. Any other failure is one.
        if (errno != EPERM && errno != EINVAL) {
          ok = false;
          error = errno;
        } else {
          [[maybe_unused]] const int kept_group = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
      }
    }
    // A map that would come back with other permissions is not written.
    if (ok && fchmod(fd, old.st_mode & 07777) != 0) {
      ok = false;
      error = errno;
    }
  }
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) done += static_cast<std::size_t>(written);
    if (!ok) error = written == 0 ? ENOSPC : errno;
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (!ok && error == 0) error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temp.c_str(), name.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    reason = SystemReason(error);
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const std::string folder = std::filesystem::path(name).parent_path().string();
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

std::string SystemHost::ResolveLinks(const std::string& name) {
  namespace fs = std::filesystem;
  fs::path path(name);
  // As many links in a row as the system itself follows.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec)) || ec) break;
    const fs::path link = fs::read_symlink(path, ec);
    if (ec) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path.string();
}

bool SystemHost::SamePlace(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  const fs::path resolved(ResolveLinks(a));
  // One file, by any name (a hard link too); `b` is the entry itself.
  struct stat sa {
  }, sb{};
  if (lstat(resolved.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
      sa.st_ino == sb.st_ino) {
    return true;
  }
  fs::path folder_a, folder_b;
  std::string final_a, final_b;
  SplitPlace(resolved, folder_a, final_a);
  SplitPlace(b, folder_b, final_b);
  if (final_a.empty() || final_a == "." || final_a == ".." || final_a != final_b) return false;
  return SameFolder(folder_a, folder_b);
}

Host::LockResult SystemHost::LockFile(const std::string& name, bool wait, std::string& reason) {
  if (lock_ != -1) return LockResult::kLocked;
#if defined(__EMSCRIPTEN__)
  // No locks there; a single run at a time is the caller's affair.
  (void)name, (void)wait, (void)reason;
  return LockResult::kLocked;
#else
  // A lock on a file beside the map: flock locks die with their process. A
  // run that made the file removes it before it lets go, so a run that was
  // waiting on the old file finds its name gone or another file there, and
  // tries again on the file that now stands at the name. A file that stood
  // there already (left by a run that was killed, or someone's own) is
  // locked as it is and left in place.
  for (;;) {
    bool made = false;
    const int fd = OpenLockFile(name, made);
    if (fd < 0) {
      const int error = errno;
      if (error == EINTR || (!made && error == ENOENT)) continue;  // removed meanwhile
      // Nothing can be created in this folder: nothing can change there.
      if (made && (error == EACCES || error == EPERM || error == EROFS)) {
        return LockResult::kUnavailable;
      }
      reason = error == ELOOP ? "it is a symbolic link" : SystemReason(error);
      return LockResult::kError;
    }
    struct stat held {};
    if (!IsRegularLock(fd, held, reason)) {
      close(fd);
      return LockResult::kError;
    }
    // A file made by this run that another run locked before it could, found
    // again when the run comes back to wait for it, is still the run's own.
    const auto device = static_cast<unsigned long long>(held.st_dev);
    const auto inode = static_cast<unsigned long long>(held.st_ino);
    if (made) {
      made_lock_ = {device, inode};
      // And so it stays, whatever a default ACL of the folder made of it.
      fchmod(fd, 0644);
    } else {
      made = made_lock_.first == device && made_lock_.second == inode;
    }
    const int error = TakeFileLock(fd, wait);
    if (error == EWOULDBLOCK) {
      close(fd);
      return LockResult::kBusy;
    }
    if (error != 0) {
      // Given up: the file made for it goes.
      if (made) RemoveIfStill(name, held);
      close(fd);
      reason = SystemReason(error);
      if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) return LockResult::kNoLocks;
      return LockResult::kError;
    }
    if (StandsAt(name, held)) {
      lock_ = fd;
      lock_name_ = name;
      lock_made_ = made;
      return LockResult::kLocked;
    }
    close(fd);
  }
#endif
}

void SystemHost::UnlockFile() {
#if !defined(__EMSCRIPTEN__)
  if (lock_ == -1) return;
  // Removed while still held: no run can lock a file that is about to go.
  struct stat held {};
  if (lock_made_ && fstat(static_cast<int>(lock_), &held) == 0) RemoveIfStill(lock_name_, held);
  close(static_cast<int>(lock_));
  lock_ = -1;
#endif
}

bool SystemHost::CreateTarget(const std::string& name, bool follow_links, std::string& reason) {
  // A made-up name is opened without waiting (a FIFO there has no reader)
  // and emptied only once it is known to be a regular file.
  const int flags = follow_links ? O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC
                                 : O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const bool standard_output = name == "-" && follow_links;
  if (standard_output && stdout_closed_) {
    reason = SystemReason(EBADF);
    return false;
  }
  if (standard_output) {
    // Written through the stream itself, which the console has left.
    target_ = stdout;
    std::setvbuf(target_, nullptr, _IONBF, 0);
    return true;
  }
  int fd;
  do {
    fd = open(name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    reason = follow_links || errno != ENXIO ? SystemReason(errno) : "not a regular file";
    return false;
  }
  if (!follow_links) {
    // A file that is empty already, a new one above all, is not emptied
    // again: on ext4, emptying a file has it flushed to disk as it is
    // closed (its guard for files replaced by being rewritten), and a run
    // would wait for the whole target to be handed to the disk.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_size != 0 && ftruncate(fd, 0) != 0) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      reason =
          info.st_mode != 0 && !S_ISREG(info.st_mode) ? "not a regular file" : SystemReason(errno);
      close(fd);
      return false;
    }
  }
  target_ = fdopen(fd, "wb");
  if (target_ == nullptr) {
    reason = SystemReason(errno);
    close(fd);
    return false;
  }
  // The run buffers whole blocks itself; unbuffered, a failed write says so at once.
  std::setvbuf(target_, nullptr, _IONBF, 0);
  return true;
}

Host::EntryType SystemHost::Lookup(const std::string& name) {
  struct stat info {};
  if (lstat(name.c_str(), &info) != 0) return EntryType::kNone;
  if (S_ISLNK(info.st_mode)) return EntryType::kLink;
  if (S_ISDIR(info.st_mode)) return EntryType::kDirectory;
  return S_ISREG(info.st_mode) ? EntryType::kRegular : EntryType::kOther;
}

std::vector<std::string> SystemHost::Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace orv
