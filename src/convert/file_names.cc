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
  if (!stem.starts_with("COM") && !stem.starts_with("LPT")) return false;
  // Windows takes the superscript digits one to three for digits here too,
  // whether they come in UTF-8 or as one byte of the ANSI code page.
  std::string_view digit = std::string_view(stem).substr(3);
  if (digit.size() == 2 && digit[0] == '\xC2') digit.remove_prefix(1);
  if (digit.size() != 1) return false;
  return (digit[0] >= '1' && digit[0] <= '9') || digit[0] == '\xB9' || digit[0] == '\xB2' ||
         digit[0] == '\xB3';
}

bool NamesFileStream(std::string_view name) {
  // "\\?\C:\..." and "\\.\C:\..." put the drive letter after the prefix.
  if (name.size() >= 4 && (name[0] == '\\' || name[0] == '/') &&
      (name[1] == '\\' || name[1] == '/') && (name[2] == '?' || name[2] == '.') &&
      (name[3] == '\\' || name[3] == '/')) {
    name.remove_prefix(4);
  }
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return name.find(':', drive ? 2 : 0) != std::string_view::npos;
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
