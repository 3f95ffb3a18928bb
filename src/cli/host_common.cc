// The parts of the system host that are the same on every system.
#include "cli/host_common.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "cli/system_host.h"
#include "core/run.h"

namespace orv {

// Writes the target through one C stream and turns lost console output into the exit status.
// AppendTarget needs an open target_; CloseTarget clears it, so the close here does nothing after
// an earlier one. A failure of this last close goes unreported, since its reason is dropped.
SystemHost::~SystemHost() {
  std::string reason;
  CloseTarget(reason);
  UnlockFile();
}

bool SystemHost::AppendTarget(std::string_view bytes, std::string& reason) {
  if (target_ == nullptr) return false;
  // An empty view succeeds without a write; a short count fails, though some bytes may be out.
  if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), target_) == bytes.size()) {
    return true;
  }
  reason = SystemReason(errno);
  return false;
}

bool SystemHost::CloseTarget(std::string& reason) {
  if (target_ == nullptr) return true;
  // The standard output stays open: only what it holds is handed on.
  const bool ok = target_ == stdout ? std::fflush(stdout) == 0 && !std::ferror(stdout)
                                    : std::fclose(target_) == 0;
  if (!ok) reason = SystemReason(errno);
  // Cleared on failure too: after fclose the stream is gone either way.
  target_ = nullptr;
  return ok;
}

int SystemHost::FinalStatus(int status) {
  std::fflush(console_);
  // The stream's error flag outlasts the failed call, but its errno does not, hence EIO.
  if (std::ferror(console_) && console_error_ == 0) console_error_ = EIO;
  // The run's own failure wins: status 3 stays 3, and only 0 can become kStatusIoErr.
  if (status != 0 || console_error_ == 0) return status;
  if (console_ == stdout) {
    std::fprintf(stderr, "Cannot write console output: %s\n", SystemReason(console_error_).c_str());
    std::fflush(stderr);
  }
  return kStatusIoErr;
}

unsigned long long SystemHost::TimeOfDay() {
  using namespace std::chrono;
  return static_cast<unsigned long long>(
      duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace orv
