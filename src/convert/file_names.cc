#include "convert/file_names.h"

#include "text/source_forms.h"
#include "text/text.h"

namespace orv {
namespace {

// How much of an existing target is read to tell whether it is a player's
// report: as much as a source may hold, since a mail message may carry
// attachments of any size before the report.
constexpr std::size_t kTargetLookBytes = std::size_t{1} << 30;

}  // namespace

bool HasUnsafeCharacter(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32) return true;
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) return true;
  }
  return false;
}

bool IsDeviceName(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

std::string MadeUpTargetName(std::string_view race_prefix, std::int16_t turn) {
  return std::string(race_prefix) + PadInt(turn, 3, '0') + ".rep";
}

bool IsPlayersReport(Host& host, const std::string& name) {
  std::string head, reason;
  return host.ReadFile(name, {.MaxBytes = kTargetLookBytes, .RegularOnly = true, .StartOnly = true},
                       head, reason) == Host::ReadResult::kOk &&
         IsSourceReport(head);
}

}  // namespace orv
