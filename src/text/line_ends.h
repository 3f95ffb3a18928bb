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

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

enum class LineEndForm {
  kAsItStands,      // read the bytes as they are
  kLineFeedsOnly,   // no CR and at least one LF: every LF is CR LF
  kDoubledReturns,  // every LF after two CRs: every CR CR LF is CR LF
  kEveryLineEnd,    // a mail part's text: every LF, CR LF and lone CR is CR LF
                    // (never found by FindLineEndForm; nothing is dropped)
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

// The bytes with their line ends read back in the form given, as a new
// string of exactly the size it needs (kAsItStands: a copy).
// Example: ("a\nb\rc\r\n", kEveryLineEnd) -> "a\r\nb\r\nc\r\n".
std::string MendedCopy(std::string_view bytes, LineEndForm form);

// As MendedCopy, of the `size` bytes at `begin` of `buffer`, which become
// all of it: the bytes are moved to its front and mended where they stand,
// so that a buffer with room enough is never copied.
// Example: ("xxa\nb", 2, 3, kEveryLineEnd) -> "a\r\nb".
void MendInPlace(std::string& buffer, std::size_t begin, std::size_t size, LineEndForm form);

// Mends the `size` bytes at `data`, in the form kDoubledReturns, where they
// stand: every CR CR LF before the first Ctrl-Z becomes CR LF, and nothing
// from the Ctrl-Z on is kept. Gives the mended bytes' size.
// Example: "a\r\r\nb\x1Ac" -> "a\r\nb", 4.
std::size_t MendDoubledReturns(char* data, std::size_t size);

// The length of the line end that begins at `i` (below `end`) in the form
// given: 3 for a CR CR LF of kDoubledReturns, 2 for CR LF, 1 for a lone CR
// (and for an LF of kLineFeedsOnly or kEveryLineEnd), 0 where no line ends.
// Example: ("a\r\n", 1, 3, kAsItStands) -> 2; ("a\nb", 1, 3, kAsItStands) -> 0.
inline std::size_t LineEndAt(const char* data, std::size_t i, std::size_t end, LineEndForm form) {
  if (data[i] == '\n') {
    return form == LineEndForm::kLineFeedsOnly || form == LineEndForm::kEveryLineEnd ? 1 : 0;
  }
  if (data[i] != '\r' || form == LineEndForm::kLineFeedsOnly) return 0;
  if (i + 1 < end && data[i + 1] == '\n') return 2;
  if (form == LineEndForm::kDoubledReturns && i + 2 < end && data[i + 1] == '\r' &&
      data[i + 2] == '\n') {
    return 3;
  }
  return 1;
}

// The lines that LineReader (line_rule.h) gives of the bytes once they are
// mended in the form given, read from the bytes as they stand: for a look at
// a text that is copied only when it is kept.
// Example: ("a\nb\r\r\nc", kEveryLineEnd) -> "a", "b", "", "c".
class MendedLineReader {
 public:
  MendedLineReader(std::string_view bytes, LineEndForm form);

  // The next line, its kept characters; false when none is left.
  bool Next(std::string_view& line);
  // True when the line read last was the last one.
  bool AtEnd() const { return begin_ >= end_; }

 private:
  const char* data_;
  std::size_t end_;
  std::size_t begin_ = 0;
  LineEndForm form_;
};

}  // namespace orv
