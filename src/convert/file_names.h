// The names of a run's files: what a name taken from a report may hold,
// the target's name when none is given, the names of the map's own files,
// and the look at an existing target that keeps a player's report from being
// replaced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/host.h"

namespace orv {

// The new map is written beside the map under its name and this, and a run
// that owns the map holds the lock of the map's name and this.
inline constexpr std::string_view kTempSuffix = ".tmp";
inline constexpr std::string_view kLockSuffix = ".lock";

// True when a name taken from the report holds a character that would lead
// out of the current directory, a control character, or a character that
// some system does not allow in a file name: the same report is refused
// everywhere alike.
// Example: "Alpha" -> false; "../Alpha" -> true; "Al:pha" -> true.
bool HasUnsafeCharacter(std::string_view name);

// True for a name that Windows takes for a device, whatever follows its
// first ".": CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case,
// and COM and LPT with a superscript 1, 2 or 3 (in UTF-8, or the byte of
// the ANSI code page).
// Example: "nul.map" -> true; "COM10" -> false; "LPT\xC2\xB2.rep" -> true.
bool IsDeviceName(std::string_view name);

// True for a name that Windows takes for a stream of a file: one with a ":"
// anywhere but right after a drive letter at its start ("\\?\" and "\\.\"
// put in front of that letter aside).
// Example: "Alpha.map::$DATA" -> true; "C:\games\t.rep" -> false;
// "C:t.rep:x" -> true.
bool NamesFileStream(std::string_view name);

// The target's name when the command line gives none: the race's prefix
// (race_prefix.h), the turn padded with "0" to three digits, ".rep".
// Example: ("Zorgo", 7) -> "Zorgo007.rep"; ("Ork", 1234) -> "Ork1234.rep".
std::string MadeUpTargetName(std::string_view race_prefix, std::int16_t turn);

// True when `name` is a regular file that a run would read as a source
// report, or one in UTF-16: a player's report, which no target may replace
// ("orv2kvar *.rep" with turn0.rep and turn1.rep in the folder). A converted
// report, or any other file, is not one. Reads the file's start through
// `host`.
bool IsPlayersReport(Host& host, const std::string& name);

}  // namespace orv
