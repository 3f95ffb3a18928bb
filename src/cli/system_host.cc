#include "cli/system_host.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <conio.h>
#include <io.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// <windows.h> maps these to their ...A forms; the host's own members are meant.
#undef ReplaceFile
#undef LockFile
#else
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace orv {

namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

bool WriteAll(std::FILE* f, std::string_view bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

#ifdef _WIN32
// Said in the C library's words, as on other systems ("Permission denied",
// not "Access is denied."), wherever the Windows error has a counterpart.
std::string WindowsReason(DWORD error) {
  return std::system_category().default_error_condition(static_cast<int>(error)).message();
}
#endif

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
      reason = std::generic_category().message(errno);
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

// The final name of a path and its folder, "." for none.
void SplitPlace(const std::filesystem::path& path, std::filesystem::path& folder,
                std::string& final_name) {
  folder = path.parent_path();
  if (folder.empty()) folder = ".";
  final_name = path.filename().string();
#ifdef _WIN32
  // Windows drops trailing dots and blanks and ignores the case of a name.
  while (!final_name.empty() && (final_name.back() == '.' || final_name.back() == ' ')) {
    final_name.pop_back();
  }
  for (char& c : final_name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
#endif
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
#ifdef _WIN32
  std::error_code ec_a, ec_b;
  const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec_a), ec_a);
  const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec_b), ec_b);
  if (ec_a || ec_b) return false;
  std::string sa = ca.string(), sb = cb.string();
  for (std::string* s : {&sa, &sb}) {
    for (char& c : *s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c == '/') c = '\\';
    }
  }
  return sa == sb;
#else
  struct stat sa {
  }, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
#endif
}

}  // namespace

SystemHost::~SystemHost() {
  if (target_ != nullptr) std::fclose(target_);
  UnlockFile();
}

void SystemHost::PrintLine(std::string_view line) {
  WriteAll(stdout, line);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int SystemHost::ReadKey() {
  std::fflush(stdout);
#ifdef _WIN32
  // _isatty holds for every character device, NUL among them; only a real
  // console has a console mode, and only then is there a key to wait for.
  DWORD mode = 0;
  const auto input = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
  if (input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode)) return _getch();
  unsigned char c = 0;
  return _read(_fileno(stdin), &c, 1) == 1 ? c : -1;
#else
  unsigned char c = 0;
  if (isatty(STDIN_FILENO)) {
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) == 0) {
      termios raw = saved;
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &raw);
      ssize_t got = read(STDIN_FILENO, &c, 1);
      tcsetattr(STDIN_FILENO, TCSANOW, &saved);
      return got == 1 ? c : -1;
    }
  }
  ssize_t got;
  do {
    got = read(STDIN_FILENO, &c, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? c : -1;
#endif
}

Host::ReadResult SystemHost::ReadFile(const std::string& name, const ReadLimits& limits,
                                      std::string& bytes, std::string& reason) {
  if (name.empty()) {
    reason = SystemReason(ENOENT);
    return ReadResult::kMissing;
  }
#ifdef _WIN32
  std::error_code ec;
  const auto status = std::filesystem::status(name, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    reason = SystemReason(ENOENT);
    return ReadResult::kMissing;
  }
  if (status.type() == std::filesystem::file_type::directory) {
    reason = SystemReason(EISDIR);
    return ReadResult::kCannotOpen;
  }
  if (limits.RegularOnly && status.type() != std::filesystem::file_type::regular) {
    return ReadResult::kNotRegular;
  }
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) {
    reason = SystemReason(errno);
    return errno == ENOENT ? ReadResult::kMissing : ReadResult::kCannotOpen;
  }
  struct _stat64 info {};
  std::size_t size_hint = 0;
  if (_fstat64(_fileno(f), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG) {
    if (static_cast<unsigned long long>(info.st_size) > limits.MaxBytes) {
      std::fclose(f);
      return ReadResult::kTooLarge;
    }
    size_hint = static_cast<std::size_t>(info.st_size);
  }
  const ReadResult result =
      ReadUpTo(limits.MaxBytes, size_hint, bytes, reason, [f](char* buffer, std::size_t size) {
        const std::size_t got = std::fread(buffer, 1, size, f);
        return got == 0 && std::ferror(f) != 0 ? -1L : static_cast<long>(got);
      });
  std::fclose(f);
  return result;
#else
  // A FIFO at the map's name would block a plain open until a writer comes;
  // without waiting it opens at once and is then refused as not regular.
  const int flags = O_RDONLY | O_CLOEXEC | (limits.RegularOnly ? O_NONBLOCK : 0);
  int fd;
  do {
    fd = open(name.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    reason = SystemReason(errno);
    return errno == ENOENT ? ReadResult::kMissing : ReadResult::kCannotOpen;
  }
  struct stat info {};
  ReadResult result = ReadResult::kOk;
  std::size_t size_hint = 0;
  if (fstat(fd, &info) != 0) {
    reason = SystemReason(errno);
    result = ReadResult::kError;
  } else if (S_ISDIR(info.st_mode)) {
    reason = SystemReason(EISDIR);
    result = ReadResult::kCannotOpen;
  } else if (limits.RegularOnly && !S_ISREG(info.st_mode)) {
    result = ReadResult::kNotRegular;
  } else if (S_ISREG(info.st_mode)) {
    // A file too large is known by its size, before a byte of it is read.
    if (static_cast<unsigned long long>(info.st_size) > limits.MaxBytes) {
      result = ReadResult::kTooLarge;
    }
    size_hint = static_cast<std::size_t>(info.st_size);
  }
  if (result == ReadResult::kOk) {
    result =
        ReadUpTo(limits.MaxBytes, size_hint, bytes, reason, [fd](char* buffer, std::size_t size) {
          ssize_t got;
          do {
            got = read(fd, buffer, size);
          } while (got < 0 && errno == EINTR);
          return static_cast<long>(got);
        });
  }
  close(fd);
  return result;
#endif
}

bool SystemHost::ReplaceFile(const std::string& name, const std::string& temp,
                             std::string_view bytes, std::string& reason) {
  // Written whole beside the old file, then renamed over it: a crash or a
  // full disk leaves the old file or the new one, never a part. The
  // temporary file is made anew, so that nothing planted at its name (a
  // link, a FIFO, a hard link to another file) is ever opened: what stands
  // there is a leftover of a run that was killed (a run that writes holds
  // the map's lock), and is removed first.
  constexpr int kTries = 3;
#ifdef _WIN32
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = 0;
  for (int tries = 0; tries < kTries && file == INVALID_HANDLE_VALUE; ++tries) {
    DeleteFileA(temp.c_str());
    file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    reason = WindowsReason(error);
    return false;
  }
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    ok = WriteFile(file, bytes.data() + done, size, &written, nullptr) != 0 && written == size;
    done += written;
  }
  ok = ok && FlushFileBuffers(file) != 0;
  if (!ok) error = GetLastError();
  CloseHandle(file);
  // A file another program has open for a moment (a run that compares its
  // names with the map's, a virus scanner) cannot be replaced until it is
  // closed again: the rename is tried for up to a second.
  for (int tries = 0; ok && tries < 50; ++tries) {
    if (MoveFileExA(temp.c_str(), name.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
    Sleep(20);
  }
  reason = WindowsReason(error);
  DeleteFileA(temp.c_str());
  return false;
#else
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
  if (keep_mode) {
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not allowed to give the file away: keep at least the group.
        [[maybe_unused]] const int kept_group = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
      }
    }
    fchmod(fd, old.st_mode & 07777);
  }
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) done += static_cast<std::size_t>(written);
  }
  ok = ok && fsync(fd) == 0;
  int error = errno;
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
#endif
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
#ifdef _WIN32
  std::error_code ec;
  if (fs::equivalent(resolved, b, ec) && !ec) return true;
#else
  struct stat sa {
  }, sb{};
  if (lstat(resolved.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
      sa.st_ino == sb.st_ino) {
    return true;
  }
#endif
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
#elif defined(_WIN32)
  // A file that only one handle can have open at a time, and that goes with
  // its handle: it is deleted when the run closes it or ends in any way.
  // While it is being deleted, opening it is denied as in a folder that may
  // not be written; only the latter lasts.
  constexpr int kDeniedTries = 100;
  int denied = 0;
  for (;;) {
    HANDLE file =
        CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      lock_ = reinterpret_cast<std::intptr_t>(file);
      lock_name_ = name;
      return LockResult::kLocked;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
      if (++denied < kDeniedTries) {
        Sleep(10);
        continue;
      }
      return LockResult::kUnavailable;
    }
    if (error != ERROR_SHARING_VIOLATION) {
      reason = WindowsReason(error);
      return LockResult::kError;
    }
    if (!wait) return LockResult::kBusy;
    denied = 0;
    Sleep(20);
  }
#else
  // A lock on a file beside the map: flock locks die with their process. The
  // run that holds it removes the file before it lets go, so a run that was
  // waiting on the old file finds its name gone or another file there, and
  // tries again on the file that now stands at the name.
  for (;;) {
    const int fd =
        open(name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EINTR) continue;
      if (errno == EACCES || errno == EPERM || errno == EROFS) return LockResult::kUnavailable;
      reason = SystemReason(errno);
      return LockResult::kError;
    }
    struct stat held {};
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      reason = held.st_mode == 0 ? SystemReason(errno) : "not a regular file";
      close(fd);
      return LockResult::kError;
    }
    int locked;
    do {
      locked = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return LockResult::kBusy;
      if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL)
        return LockResult::kUnavailable;
      reason = SystemReason(error);
      return LockResult::kError;
    }
    struct stat now {};
    if (lstat(name.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
      lock_ = fd;
      lock_name_ = name;
      return LockResult::kLocked;
    }
    close(fd);
  }
#endif
}

void SystemHost::UnlockFile() {
  if (lock_ == -1) return;
#ifdef _WIN32
  CloseHandle(reinterpret_cast<HANDLE>(lock_));
#else
  // Removed while still held: no run can lock a file that is about to go.
  unlink(lock_name_.c_str());
  close(static_cast<int>(lock_));
#endif
  lock_ = -1;
}

bool SystemHost::CreateTarget(const std::string& name, bool follow_links, std::string& reason) {
#ifdef _WIN32
  std::error_code ec;
  if (!follow_links && std::filesystem::is_symlink(std::filesystem::symlink_status(name, ec))) {
    reason = SystemReason(ELOOP);
    return false;
  }
  target_ = std::fopen(name.c_str(), "wb");
#else
  const int fd =
      open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW),
           0666);
  target_ = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (fd >= 0 && target_ == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
  }
#endif
  if (target_ == nullptr) {
    reason = SystemReason(errno);
    return false;
  }
  // The run buffers whole blocks itself; unbuffered, a failed write says so at once.
  std::setvbuf(target_, nullptr, _IONBF, 0);
  return true;
}

bool SystemHost::AppendTarget(std::string_view bytes, std::string& reason) {
  if (target_ == nullptr) return false;
  if (WriteAll(target_, bytes)) return true;
  reason = SystemReason(errno);
  return false;
}

bool SystemHost::CloseTarget(std::string& reason) {
  if (target_ == nullptr) return true;
  const bool ok = std::fclose(target_) == 0;
  if (!ok) reason = SystemReason(errno);
  target_ = nullptr;
  return ok;
}

unsigned long long SystemHost::TimeOfDay() {
  using namespace std::chrono;
  return static_cast<unsigned long long>(
      duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace orv
