// Line ends that a report's trip through mail or an editor changed.
//
// The report's own line ends are CR LF. Two changed forms are read back:
// a report with no CR at all but at least one LF (saved on a system whose
// lines end in LF) has every LF read as CR LF; a report in which every LF
// stands right after two CRs (CR LF converted a second time) has every
// CR CR LF read as CR LF. Only the bytes before the first Ctrl-Z count, as
// nothing after it is read as report. Any other mixture is left alone and
// read as it stands. (Bytes with CRs and no LF hold no CR CR LF: they stay.)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv {

enum class LineEndForm {
  kAsItStands,      // read the bytes as they are
  kLineFeedsOnly,   // no CR and at least one LF: every LF is CR LF
  kDoubledReturns,  // every LF after two CRs: every CR CR LF is CR LF
};

// Which form the bytes before the first Ctrl-Z are in. A CR LF report costs
// a look at its first line.
// Example: "a\nb\n" -> kLineFeedsOnly; "a\r\r\nb" -> kDoubledReturns;
// "a\r\nb\n" -> kAsItStands.
LineEndForm FindLineEndForm(std::string_view bytes);

// The bytes with their line ends read back, up to the first Ctrl-Z (what
// follows it is dropped: it is never read), or nothing when they are
// kAsItStands and stay as they are.
// Example: "a\nb\x1A\n" -> "a\r\nb"; "a\r\nb" -> nothing.
std::optional<std::string> MendLineEnds(std::string_view bytes);

}  // namespace orv
