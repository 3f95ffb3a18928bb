// The system host on Windows.
#include <conio.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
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

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "cli/host_common.h"
#include "cli/system_host.h"

namespace orv {

namespace {

// Said in the C library's words, as on other systems ("Permission denied",
// not "Access is denied."), wherever the Windows error has a counterpart.
std::string WindowsReason(DWORD error) {
  return std::system_category().default_error_condition(static_cast<int>(error)).message();
}

// The final name of a path and its folder, "." for none.
void SplitPlace(const std::filesystem::path& path, std::filesystem::path& folder,
                std::string& final_name) {
  folder = path.parent_path();
  if (folder.empty()) folder = ".";
  final_name = path.filename().string();
  // Windows drops trailing dots and blanks and ignores the case of a name.
  while (!final_name.empty() && (final_name.back() == '.' || final_name.back() == ' ')) {
    final_name.pop_back();
  }
  for (char& c : final_name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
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
}

}  // namespace

void SystemHost::PrintLine(std::string_view line) {
  if (!line.empty()) std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int SystemHost::ReadKey() {
  std::fflush(stdout);
  // _isatty holds for every character device, NUL among them; only a real
  // console has a console mode, and only then is there a key to wait for.
  DWORD mode = 0;
  const auto input = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
  if (input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode)) return _getch();
  unsigned char c = 0;
  return _read(_fileno(stdin), &c, 1) == 1 ? c : -1;
}

Host::ReadResult SystemHost::ReadFile(const std::string& name, const ReadLimits& limits,
                                      std::string& bytes, std::string& reason) {
  if (name.empty()) {
    reason = SystemReason(ENOENT);
    return ReadResult::kMissing;
  }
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
  std::error_code ec;
  if (fs::equivalent(resolved, b, ec) && !ec) return true;
  fs::path folder_a, folder_b;
  std::string final_a, final_b;
  SplitPlace(resolved, folder_a, final_a);
  SplitPlace(b, folder_b, final_b);
  if (final_a.empty() || final_a == "." || final_a == ".." || final_a != final_b) return false;
  return SameFolder(folder_a, folder_b);
}

Host::LockResult SystemHost::LockFile(const std::string& name, bool wait, std::string& reason) {
  if (lock_ != -1) return LockResult::kLocked;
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
}

void SystemHost::UnlockFile() {
  if (lock_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(lock_));
  lock_ = -1;
}

bool SystemHost::CreateTarget(const std::string& name, bool follow_links, std::string& reason) {
  std::error_code ec;
  if (!follow_links && std::filesystem::is_symlink(std::filesystem::symlink_status(name, ec))) {
    reason = SystemReason(ELOOP);
    return false;
  }
  target_ = std::fopen(name.c_str(), "wb");
  if (target_ == nullptr) {
    reason = SystemReason(errno);
    return false;
  }
  // The run buffers whole blocks itself; unbuffered, a failed write says so at once.
  std::setvbuf(target_, nullptr, _IONBF, 0);
  return true;
}

}  // namespace orv
