// The system host on Windows. It speaks Win32's wide calls throughout: a
// name is UTF-8 inside the program and UTF-16 towards the system, and never
// passes through the C runtime's narrow calls or std::filesystem, which would
// take it through the ANSI code page.
//
// A name that is not valid UTF-8 comes from an 8-bit report (the game's name,
// the race's): it is taken in the ANSI code page, so that it names the files
// that narrow calls would. A name from the command line arrives in UTF-16
// and is always valid UTF-8 once converted.
//
// Links: Windows shows a symbolic link as a reparse point; Wine shows a
// directory link so, and a file link not at all, but a handle opened through
// it names the file it leads to. A name is taken for a link when either says
// so.
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>
// <windows.h> maps these to their ...A forms; the host's own members are meant.
#undef ReplaceFile
#undef LockFile

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/host_common.h"
#include "cli/system_host.h"

namespace orv {

namespace {

constexpr const char* kIsLink = "it is a symbolic link";
constexpr const char* kNotRegular = "not a regular file";

// Said in the C library's words, as on other systems ("Permission denied",
// not "Access is denied."), wherever the Windows error has a counterpart.
std::string WindowsReason(DWORD error) {
  return std::system_category().default_error_condition(static_cast<int>(error)).message();
}

// errno's value for a Windows error, for ReadUpTo.
int WindowsErrno(DWORD error) {
  return std::system_category().default_error_condition(static_cast<int>(error)).value();
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned int code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07u;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    const unsigned int least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::wstring Wide(std::string_view text) {
  if (text.empty()) return std::wstring();
  const UINT code_page = IsValidUtf8(text) ? CP_UTF8 : CP_ACP;
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

// The handle's file by its full name, without the "\\?\" prefix; empty when
// the system cannot say.
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length + 1);
  }
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

// Opened to look at, not to read or write: no data access, and a link at
// the name itself is opened as the link where the system allows it.
HANDLE OpenToLook(const std::wstring& name, bool follow) {
  return CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                     nullptr);
}

// The folder of a name and its final part, "." for no folder.
void SplitName(const std::wstring& name, std::wstring& folder, std::wstring& final_name) {
  const std::size_t slash = name.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    // "C:name" is a name in drive C's current folder.
    const bool drive = name.size() >= 2 && name[1] == L':';
    folder = drive ? name.substr(0, 2) : L".";
    final_name = drive ? name.substr(2) : name;
    return;
  }
  folder = slash == 0 ? name.substr(0, 1) : name.substr(0, slash);
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
  final_name = name.substr(slash + 1);
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Windows drops trailing dots and blanks from a name.
std::wstring Trimmed(std::wstring name) {
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
  return name;
}

// The full name that `name` would have in its folder, the folder's own links
// followed: where a file at that name is, or would be made.
std::wstring PlaceOf(const std::wstring& name) {
  std::wstring folder, final_name;
  SplitName(name, folder, final_name);
  const HANDLE handle = OpenToLook(folder, true);
  if (handle == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring place = FinalPath(handle);
  CloseHandle(handle);
  if (place.empty()) return place;
  if (place.back() != L'\\') place += L'\\';
  return place + Trimmed(final_name);
}

// True when the open handle is not the file at `name` itself but one that a
// link there leads to (Wine), or is a reparse point itself (Windows).
bool OpenedThroughLink(HANDLE handle, const std::wstring& name) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return true;
  }
  const std::wstring opened = FinalPath(handle), place = PlaceOf(name);
  return !opened.empty() && !place.empty() && !SameText(opened, place);
}

Host::EntryType LookupWide(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return Host::EntryType::kNone;
    }
    // Wine's answer for a FIFO or a device in the Unix file system.
    if (error == ERROR_INVALID_PARAMETER) return Host::EntryType::kOther;
    // Something that cannot be looked at (a file being deleted): not free.
    return Host::EntryType::kRegular;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Host::EntryType::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Host::EntryType::kDirectory;
  const HANDLE handle = OpenToLook(name, false);
  if (handle == INVALID_HANDLE_VALUE) return Host::EntryType::kRegular;
  Host::EntryType type = Host::EntryType::kRegular;
  if (OpenedThroughLink(handle, name)) {
    type = Host::EntryType::kLink;
  } else if (GetFileType(handle) != FILE_TYPE_DISK) {
    type = Host::EntryType::kOther;
  }
  CloseHandle(handle);
  return type;
}

// The reason for a name that must hold a regular file or nothing.
std::string Unusable(Host::EntryType type) {
  if (type == Host::EntryType::kLink) return kIsLink;
  if (type == Host::EntryType::kDirectory) return SystemReason(EISDIR);
  return kNotRegular;
}

// A file made anew at `name`: never one that stands there, nor through a
// link there (Wine follows a dangling one). `attributes` may carry flags.
HANDLE CreateNew(const std::wstring& name, DWORD access, DWORD attributes, std::string& reason) {
  constexpr int kTries = 3;
  DWORD error = 0;
  for (int tries = 0; tries < kTries; ++tries) {
    const HANDLE handle = CreateFileW(name.c_str(), access, 0, nullptr, CREATE_NEW,
                                      attributes | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    error = GetLastError();
    reason = WindowsReason(error);
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    // Something stands there: a file (the caller looks at it), or, when
    // nothing can be seen there again and again, a dangling link under Wine.
    // A file deleted meanwhile is gone by the next try.
    if (LookupWide(name) != Host::EntryType::kNone) break;
    if (tries + 1 == kTries) reason = kIsLink;
    Sleep(1);
  }
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// A new lock file at `name`, open for this handle alone and deleted with it;
// never one that stands there, nor through a link. On failure `error` is
// the system's error and `reason` says why.
HANDLE MakeLockFile(const std::wstring& name, DWORD& error, std::string& reason) {
  const HANDLE file = CreateNew(name, GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, reason);
  error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  return file;
}

// The lock file that stands at `name`, open for this handle alone and kept
// when it is closed: only a regular file, opened as itself. On failure
// `error` is the system's error, or 0 when the file is one that no lock is
// taken on (`reason` says why).
HANDLE OpenFoundLock(const std::wstring& name, DWORD& error, std::string& reason) {
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    reason = WindowsReason(error);
    return file;
  }
  error = 0;
  const bool through_link = OpenedThroughLink(file, name);
  if (through_link || GetFileType(file) != FILE_TYPE_DISK) {
    reason = through_link ? kIsLink : kNotRegular;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

bool WriteAllTo(HANDLE handle, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data() + done, size, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

// True when the program was started with the standard handle `which`, the
// C runtime's `stream`.
bool HasStandard(DWORD which, std::FILE* stream) {
  const HANDLE handle = GetStdHandle(which);
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && _fileno(stream) >= 0;
}

// A block of `size` bytes, not cleared. A large one is the system's own
// memory, whose pages are made as they are first written: a pipe read in
// blocks and joined into one (ReadBlocksUpTo) costs its size once, each
// block given back as it is copied, as on Linux.
ByteBlock NewBlock(std::size_t size) {
  constexpr std::size_t kLargeBlock = std::size_t{1} << 20;
  if (size >= kLargeBlock) {
    void* const data = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (data != nullptr) {
      return ByteBlock(static_cast<char*>(data), size, size,
                       [](char* block, std::size_t) { VirtualFree(block, 0, MEM_RELEASE); });
    }
  }
  return ByteBlock::Uninitialized(size);
}

// A duplicate of a standard handle, which the caller closes; none when the
// program was started without it.
HANDLE DuplicateStandard(DWORD which) {
  const HANDLE standard = GetStdHandle(which);
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (standard == INVALID_HANDLE_VALUE || standard == nullptr ||
      !DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  return copy;
}

// Reads a file, or the standard input for "-", into `bytes`, the blocks made
// by `new_block` (see ReadBlocksUpTo).
template <typename Bytes, typename NewBlock>
Host::ReadResult ReadWhole(const std::string& name, const Host::ReadLimits& limits, Bytes& bytes,
                           std::string& reason, bool& stdin_used, NewBlock new_block) {
  using EntryType = Host::EntryType;
  using ReadResult = Host::ReadResult;
  const std::wstring wide = Wide(name);
  const bool standard_input = name == "-";
  stdin_used = stdin_used || standard_input;
  const EntryType type = name.empty() || standard_input ? EntryType::kNone : LookupWide(wide);
  if (type == EntryType::kDirectory) {
    reason = SystemReason(EISDIR);
    return ReadResult::kCannotOpen;
  }
  // A FIFO is never opened where only a regular file will do: it would wait.
  if (limits.RegularOnly && type == EntryType::kOther) return ReadResult::kNotRegular;
  const HANDLE file = name.empty() ? INVALID_HANDLE_VALUE
                      : standard_input
                          ? DuplicateStandard(STD_INPUT_HANDLE)
                          : CreateFileW(wide.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = name.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
    reason = WindowsReason(error);
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::kMissing
                                                                          : ReadResult::kCannotOpen;
  }
  ReadResult result = ReadResult::kOk;
  std::size_t size_hint = 0;
  if (GetFileType(file) == FILE_TYPE_DISK) {
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size)) {
      // A file too large is known by its size, before a byte of it is read.
      if (static_cast<unsigned long long>(size.QuadPart) > limits.MaxBytes && !limits.StartOnly) {
        result = ReadResult::kTooLarge;
      }
      size_hint = static_cast<std::size_t>(size.QuadPart);
    }
  } else if (limits.RegularOnly) {
    result = ReadResult::kNotRegular;
  }
  if (result == ReadResult::kOk) {
    result = ReadBlocksUpTo(
        limits, size_hint, bytes, reason, new_block, [file](char* buffer, std::size_t size) {
          DWORD got = 0;
          const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
          if (::ReadFile(file, buffer, ask, &got, nullptr)) {
            return static_cast<long>(got);
          }
          const DWORD error = GetLastError();
          if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return 0L;
          }
          errno = WindowsErrno(error);
          return -1L;
        });
  }
  CloseHandle(file);
  return result;
}

}  // namespace

SystemHost::SystemHost() {
  // The console gets the same bytes on every system: each line ends in a
  // bare LF, not the CR LF a text-mode stream would make of it. Input is
  // read byte for byte too, so that a redirected CR or Ctrl-Z reaches the
  // key prompt as it is.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  // Started without a standard output: the console is lost, and the
  // standard output is no target. Without a standard error, a console sent
  // there is lost.
  stdout_closed_ = !HasStandard(STD_OUTPUT_HANDLE, stdout);
  stderr_closed_ = !HasStandard(STD_ERROR_HANDLE, stderr);
}

std::vector<std::string> SystemHost::Arguments(int argc, char** argv) {
  // The wide command line, split as the C runtime splits it for main.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> args;
  try {
    for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
  } catch (...) {
    LocalFree(wide);
    throw;
  }
  LocalFree(wide);
  return args;
}

void SystemHost::PrintLine(std::string_view line) {
  if (ConsoleClosed()) ConsoleFailed(EBADF);
  // A real console shows the line in the names' own letters; anything else
  // (a pipe, a file) gets its bytes, as on every system.
  DWORD mode = 0;
  const HANDLE output = GetStdHandle(console_ == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode)) {
    std::fflush(console_);
    const std::wstring wide = Wide(line) + L"\n";
    DWORD written = 0;
    if (!WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
      ConsoleFailed(WindowsErrno(GetLastError()));
    }
    return;
  }
  if (!WriteConsoleLine(console_, line)) ConsoleFailed(errno != 0 ? errno : EIO);
}

void SystemHost::ConsoleToErrorStream() { console_ = stderr; }

bool SystemHost::EnterDirectory(const std::string& folder, std::string& reason) {
  if (!folder.empty() && SetCurrentDirectoryW(Wide(folder).c_str())) return true;
  reason = folder.empty() ? SystemReason(ENOENT) : WindowsReason(GetLastError());
  return false;
}

int SystemHost::ReadKey() {
  std::fflush(console_);
  // The report came on the standard input: the key comes from the console,
  // when there is one, and otherwise input has ended.
  if (stdin_used_) {
    const HANDLE console =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return -1;
    DWORD console_mode = 0;
    const bool real = GetConsoleMode(console, &console_mode) != 0;
    CloseHandle(console);
    return real ? _getch() : -1;
  }
  // _isatty holds for every character device, NUL among them; only a real
  // console has a console mode, and only then is there a key to wait for.
  DWORD mode = 0;
  const auto input = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
  if (input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode)) return _getch();
  unsigned char c = 0;
  return _read(_fileno(stdin), &c, 1) == 1 ? c : -1;
}

// Where ReadKey takes its key from, without reading one: a real console
// (one with a console mode), as ReadKey tells it.
bool SystemHost::KeyFromTerminal() {
  DWORD mode = 0;
  if (stdin_used_) {
    const HANDLE console =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return false;
    const bool real = GetConsoleMode(console, &mode) != 0;
    CloseHandle(console);
    return real;
  }
  const auto input = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
  return input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode) != 0;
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
  // temporary file is made anew. A leftover file of a run that was killed
  // (a run that writes holds the map's lock) is removed first; a link there
  // is never opened, followed or removed, and stops the run.
  const std::wstring wide_name = Wide(name), wide_temp = Wide(temp);
  constexpr int kTries = 3;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int tries = 0; tries < kTries && file == INVALID_HANDLE_VALUE; ++tries) {
    const EntryType type = LookupWide(wide_temp);
    if (type != EntryType::kNone && type != EntryType::kRegular) {
      reason = Unusable(type);
      return false;
    }
    if (type == EntryType::kRegular) DeleteFileW(wide_temp.c_str());
    file = CreateNew(wide_temp, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, reason);
    if (file == INVALID_HANDLE_VALUE && reason == kIsLink) return false;
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAllTo(file, bytes) && FlushFileBuffers(file) != 0;
  DWORD error = ok ? 0 : GetLastError();
  CloseHandle(file);
  // A file another program has open for a moment (a run that compares its
  // names with the map's, a virus scanner) cannot be replaced until it is
  // closed again: the rename is tried for up to a second.
  for (int tries = 0; ok && tries < 50; ++tries) {
    if (MoveFileExW(wide_temp.c_str(), wide_name.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
    Sleep(20);
  }
  reason = WindowsReason(error);
  DeleteFileW(wide_temp.c_str());
  return false;
}

std::string SystemHost::ResolveLinks(const std::string& name) {
  const std::wstring wide = Wide(name);
  if (name.empty() || LookupWide(wide) != EntryType::kLink) return name;
  // The file the link leads to, by its full name; a link that leads nowhere
  // stays as it is.
  const HANDLE handle = OpenToLook(wide, true);
  if (handle == INVALID_HANDLE_VALUE) return name;
  const std::wstring path = FinalPath(handle);
  CloseHandle(handle);
  return path.empty() ? name : Utf8(path);
}

bool SystemHost::SamePlace(const std::string& a, const std::string& b) {
  const std::wstring resolved = Wide(ResolveLinks(a)), entry = Wide(b);
  // One file, by any name (a hard link too); `b` is the entry itself.
  const HANDLE ha = OpenToLook(resolved, true);
  const HANDLE hb = OpenToLook(entry, false);
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  const bool same_file =
      ha != INVALID_HANDLE_VALUE && hb != INVALID_HANDLE_VALUE &&
      GetFileInformationByHandle(ha, &ia) && GetFileInformationByHandle(hb, &ib) &&
      ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
      ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
  if (ha != INVALID_HANDLE_VALUE) CloseHandle(ha);
  if (hb != INVALID_HANDLE_VALUE) CloseHandle(hb);
  if (same_file) return true;
  // One final name in one folder, whether or not a file stands there yet.
  std::wstring folder, final_name;
  SplitName(resolved, folder, final_name);
  final_name = Trimmed(final_name);
  if (final_name.empty() || final_name == L"." || final_name == L"..") return false;
  const std::wstring pa = PlaceOf(resolved), pb = PlaceOf(entry);
  return !pa.empty() && !pb.empty() && SameText(pa, pb);
}

Host::EntryType SystemHost::Lookup(const std::string& name) {
  return name.empty() ? EntryType::kNone : LookupWide(Wide(name));
}

Host::LockResult SystemHost::LockFile(const std::string& name, bool wait, std::string& reason) {
  if (lock_ != -1) return LockResult::kLocked;
  // A file that only one handle can have open at a time. One the run makes
  // goes with its handle: it is deleted when the run closes it or ends in
  // any way. One that stood there already is opened as it is and left in
  // place. While a file is being deleted, opening it is denied as in a
  // folder that may not be written; only the latter lasts.
  const std::wstring wide = Wide(name);
  constexpr int kDeniedTries = 100;
  int denied = 0;
  for (;;) {
    DWORD error = 0;
    bool made = true;
    HANDLE file = MakeLockFile(wide, error, reason);
    if (file == INVALID_HANDLE_VALUE && reason == kIsLink) return LockResult::kError;
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      made = false;
      const EntryType type = LookupWide(wide);
      if (type == EntryType::kNone) continue;  // gone meanwhile
      if (type != EntryType::kRegular) {
        reason = Unusable(type);
        return LockResult::kError;
      }
      file = OpenFoundLock(wide, error, reason);
      if (file == INVALID_HANDLE_VALUE && error == 0) return LockResult::kError;
      if (error == ERROR_FILE_NOT_FOUND) continue;
    }
    if (file != INVALID_HANDLE_VALUE) {
      lock_ = reinterpret_cast<std::intptr_t>(file);
      lock_name_ = name;
      lock_made_ = made;
      return LockResult::kLocked;
    }
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
      if (++denied < kDeniedTries) {
        Sleep(10);
        continue;
      }
      // Denied for good: a lock file that stands there is someone's, and
      // only a folder where nothing can be made means no lock here.
      if (LookupWide(wide) == EntryType::kNone) return LockResult::kUnavailable;
      reason = SystemReason(EACCES);
      return LockResult::kError;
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
  // A lock file the run made is deleted as its handle is closed.
  CloseHandle(reinterpret_cast<HANDLE>(lock_));
  lock_ = -1;
}

bool SystemHost::CreateTarget(const std::string& name, bool follow_links, std::string& reason) {
  const std::wstring wide = Wide(name);
  HANDLE file = INVALID_HANDLE_VALUE;
  if (follow_links && name == "-") {
    file = stdout_closed_ ? INVALID_HANDLE_VALUE : DuplicateStandard(STD_OUTPUT_HANDLE);
    if (file == INVALID_HANDLE_VALUE) reason = SystemReason(EBADF);
  } else if (follow_links) {
    file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) reason = WindowsReason(GetLastError());
  } else {
    // A made-up name holds a regular file or nothing: the file is made
    // anew, or one that stands there is opened as itself and emptied.
    for (int tries = 0; tries < 3 && file == INVALID_HANDLE_VALUE; ++tries) {
      const EntryType type = LookupWide(wide);
      if (type != EntryType::kNone && type != EntryType::kRegular) {
        reason = Unusable(type);
        return false;
      }
      if (type == EntryType::kNone) {
        file = CreateNew(wide, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, reason);
        if (file == INVALID_HANDLE_VALUE &&
            (reason == kIsLink ||
             (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS))) {
          return false;
        }
        continue;
      }
      file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        reason = WindowsReason(GetLastError());
        return false;
      }
      if (OpenedThroughLink(file, wide) || GetFileType(file) != FILE_TYPE_DISK ||
          !SetEndOfFile(file)) {
        reason = OpenedThroughLink(file, wide) ? kIsLink : kNotRegular;
        CloseHandle(file);
        return false;
      }
    }
    if (file == INVALID_HANDLE_VALUE) return false;
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
  target_ = fd < 0 ? nullptr : _fdopen(fd, "wb");
  if (target_ == nullptr) {
    reason = SystemReason(errno);
    if (fd >= 0) {
      _close(fd);
    } else {
      CloseHandle(file);
    }
    return false;
  }
  // The run buffers whole blocks itself; unbuffered, a failed write says so at once.
  std::setvbuf(target_, nullptr, _IONBF, 0);
  return true;
}

}  // namespace orv
