#include "cli/system_host.h"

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
// <windows.h> maps ReplaceFile to ReplaceFileA; the host's own member is meant.
#undef ReplaceFile
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace orv {

namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

bool WriteAll(std::FILE* f, std::string_view bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Makes sure written bytes have reached the disk before the file is renamed.
bool SyncFile(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}

bool RenameOver(const std::string& from, const std::string& to, std::string& reason) {
#ifdef _WIN32
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  // Said in the C library's words, as on other systems ("Permission denied",
  // not "Access is denied."), wherever the Windows error has a counterpart.
  reason = std::system_category()
               .default_error_condition(static_cast<int>(GetLastError()))
               .message();
  return false;
#else
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = SystemReason(errno);
  return false;
#endif
}

}  // namespace

SystemHost::~SystemHost() {
  if (target_ != nullptr) std::fclose(target_);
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

Host::ReadResult SystemHost::ReadFile(const std::string& name, std::string& bytes,
                                      std::string& reason) {
  std::error_code ec;
  const auto status = std::filesystem::status(name, ec);
  if (status.type() == std::filesystem::file_type::not_found || name.empty()) {
    reason = SystemReason(ENOENT);
    return ReadResult::kMissing;
  }
  if (status.type() == std::filesystem::file_type::directory) {
    reason = SystemReason(EISDIR);
    return ReadResult::kCannotOpen;
  }
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) {
    reason = SystemReason(errno);
    return errno == ENOENT ? ReadResult::kMissing : ReadResult::kCannotOpen;
  }
  bytes.clear();
  // Room for the whole file at once: growing the string while reading would
  // hold the old and the new copy at the same time.
  std::error_code size_error;
  const auto size = std::filesystem::file_size(name, size_error);
  if (!size_error) bytes.reserve(static_cast<std::size_t>(size));
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
  const bool failed = std::ferror(f) != 0;
  const int error = errno;
  std::fclose(f);
  if (failed) {
    reason = SystemReason(error);
    return ReadResult::kError;
  }
  return ReadResult::kOk;
}

bool SystemHost::ReplaceFile(const std::string& name, std::string_view bytes,
                             std::string& reason) {
  // Written whole beside the old file, then renamed over it: a crash or a
  // full disk leaves the old file or the new one, never a part.
  const std::string temp = name + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) {
    reason = SystemReason(errno);
    return false;
  }
  bool ok = WriteAll(f, bytes) && SyncFile(f);
  int error = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    reason = SystemReason(error);
    std::remove(temp.c_str());
    return false;
  }
  if (!RenameOver(temp, name, reason)) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool SystemHost::SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

bool SystemHost::CreateTarget(const std::string& name, std::string& reason) {
  target_ = std::fopen(name.c_str(), "wb");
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
