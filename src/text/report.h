// The source report, read line by line from memory, the four searches, and
// the header line.
//
// The bytes fall into lines as line_rule.h says (or, for bytes that hold no
// CR, at every LF: see LoadOptions). Reading at the end gives an empty line
// and does not move.
//
// Every search reads on until a line fits or the end is reached; reaching the
// end means failure even when the last line fits. A found line is handed
// back where it stands, valid as long as the report is loaded, and the
// report stands at the line after it; a failed search gives no line and
// rewinds.
//
// The bytes are gone through once, when they are loaded, 64 bytes a step:
// the index keeps where every line begins and a class for every line, a byte
// that tells the kind of its first and of its last kept character
// (LineClassOf), both in blocks from the loader's BlockSource (the free
// store when it gives none), so that reading, searching and rewinding never
// look for line ends again; a line's end is told by the byte before the next
// line's beginning. The index takes about 2 bytes a line: the lines go in
// groups of 64, each group keeps where its first line begins (4 bytes) and
// each line its distance from there (2 bytes); a group whose lines spread
// over 64 KiB or more (lines of 1 KiB on average) keeps 4 bytes a line
// instead, apart. A search for a section, for a text at column 1 or for a
// text at a line's end walks the classes, 16 lines a step, and reads only
// the lines whose class fits; a search for a text anywhere in a line
// (LineHolding) finds its candidates by one search of the bytes. The
// position is a line number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/byte_block.h"
#include "text/line_rule.h"
#include "text/text.h"

namespace orv {

// The kind of a character, for a line's class: 0 to 15, the same for a
// blank and a TAB. Characters of one kind are told apart by reading the
// line; the kinds only pass over lines that cannot fit. The capitals the
// section titles begin with have a kind each, and so has the "s" the
// titles searched for at a line's end end with.
constexpr std::uint8_t CharacterKind(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= '0' && u <= '9') return 1;
  switch (u) {
    case ' ':
    case '\t':
      return 2;
    case '-':
      return 3;
    case '#':
      return 4;
    case 'B':
      return 5;
    case 'G':
      return 6;
    case 'I':
      return 7;
    case 'N':
      return 8;
    case 'O':
      return 9;
    case 'S':
      return 10;
    case 'W':
      return 11;
    case 'Y':
      return 12;
    case 's':
      return 14;
    default:
      break;
  }
  if (u >= 'A' && u <= 'Z') return 13;
  if (u >= 'a' && u <= 'z') return 15;
  return 0;
}

// A line's class: the kind of its first character in the high four bits,
// of its last kept character in the low four; an empty line takes the kind
// of its CR for both.
constexpr std::uint8_t LineClassOf(std::string_view kept) {
  if (kept.empty()) return static_cast<std::uint8_t>(CharacterKind('\r') * 17);
  return static_cast<std::uint8_t>(CharacterKind(kept.front()) << 4 | CharacterKind(kept.back()));
}

// The pieces of loading and searching that the processor's vector
// instructions do where it has them (SSE2, NEON), each beside the portable
// loop it must agree with.
namespace report_steps {
// The bytes `c` among the 64 bytes from `in` on, as bits, byte 0 lowest.
std::uint64_t ByteBits(const char* in, char c);
std::uint64_t ByteBitsPortable(const char* in, char c);
// The first k from `from` on, below `count`, whose classes[k] & mask is
// `a` or `b`; `count` when there is none.
std::size_t NextClass(const std::uint8_t* classes, std::size_t from, std::size_t count,
                      std::uint8_t mask, std::uint8_t a, std::uint8_t b);
std::size_t NextClassPortable(const std::uint8_t* classes, std::size_t from, std::size_t count,
                              std::uint8_t mask, std::uint8_t a, std::uint8_t b);
}  // namespace report_steps

// How the bytes given to SourceReport::Load are read.
struct LoadOptions {
  // Where the report begins: the bytes before are no part of it (a UTF-8
  // byte-order mark).
  std::size_t From = 0;
  // The report's lines end at each LF, and a CR is an ordinary character:
  // for bytes that hold no CR before their end, saved where lines end in
  // LF. They then read as they would with every LF made CR LF.
  bool LineFeedEnds = false;
};

class SourceReport {
 public:
  // Offsets in the index are 32-bit: a larger report cannot be loaded.
  static constexpr std::size_t kMaxBytes = 0xFFFFFFFFu;

  SourceReport() = default;
  explicit SourceReport(std::string bytes) { Load(std::move(bytes)); }

  // Takes the report's bytes (at most kMaxBytes) and indexes its lines,
  // the index in blocks from `blocks` (from the free store when null).
  void Load(ByteBlock bytes, BlockSource* blocks = nullptr, LoadOptions options = {});
  void Load(std::string bytes, BlockSource* blocks = nullptr, LoadOptions options = {}) {
    Load(ByteBlock(std::move(bytes)), blocks, options);
  }
  // Reads the next line: its first 255 characters, where they stand, valid
  // as long as the report is loaded.
  std::string_view NextLine() {
    if (next_ >= line_count_) return {};
    return LineAt(next_++);
  }
  // The number of the first line from `from` on whose kept characters hold
  // `text` (not empty); LineCount() when no line does. One search of the
  // bytes, for a caller that would otherwise test every line.
  std::size_t LineHolding(std::string_view text, std::size_t from) const;
  std::size_t NextLineHolding(std::string_view text) const { return LineHolding(text, next_); }
  // True when no character remains or the next one is a Ctrl-Z.
  bool AtEnd() const { return next_ >= line_count_; }
  void Rewind() { next_ = 0; }

  // The index, for the searches: the number of lines, the one read next
  // (LineCount() at the end), one line's kept characters.
  std::size_t LineCount() const { return line_count_; }
  std::size_t NextLineNumber() const { return next_; }
  void MoveTo(std::size_t line_number) { next_ = line_number; }
  std::string_view LineAt(std::size_t line_number) const {
    std::size_t begin;
    std::size_t end;
    const std::uint16_t* const offsets = Offsets();
    const std::size_t next = line_number + 1;
    if (offsets[line_number & ~(kGroupLines - 1)] == 0 && next % kGroupLines != 0 &&
        next < line_count_) [[likely]] {
      // The line and the next in one group of 2 bytes a line.
      const std::size_t base = Bases()[line_number / kGroupLines];
      begin = base + offsets[line_number];
      end = EndBefore(base + offsets[next]);
    } else {
      begin = Begin(line_number);
      end = LineEnd(line_number);
    }
    const std::size_t length = end - begin;
    return std::string_view(bytes_.data() + begin,
                            length < kMaxLineLength ? length : kMaxLineLength);
  }
  // The line's class (LineClassOf its kept characters).
  std::uint8_t LineClass(std::size_t line_number) const {
    if (HasClasses()) return Classes()[line_number];
    return LineClassOf(LineAt(line_number));
  }
  // The first line from `from` on whose class & mask is `a` or `b`;
  // LineCount() when there is none.
  std::size_t NextLineOfClass(std::size_t from, std::uint8_t mask, std::uint8_t a,
                              std::uint8_t b) const;
  // False for a report of more than one line for every 8 bytes, whose
  // classes are not kept (they would take more memory than the limits
  // allow beside the index); LineClass then reads the line.
  bool HasClasses() const { return has_classes_; }

  // The lines of a group of the index, and the distance from a group's
  // first line that a line's 2 bytes can hold.
  static constexpr std::size_t kGroupLines = 64;
  static constexpr std::size_t kMaxOffset = 0xFFFF;

 private:
  // Where the line begins. In a group kept 2 bytes a line, its first line's
  // distance is 0; a group kept apart has 1 there instead (its lines are
  // then looked up in the wide groups).
  std::size_t Begin(std::size_t line_number) const {
    const std::uint16_t* const offsets = Offsets();
    if (offsets[line_number & ~(kGroupLines - 1)] == 0) [[likely]] {
      return Bases()[line_number / kGroupLines] + offsets[line_number];
    }
    return WideBegin(line_number);
  }
  std::size_t WideBegin(std::size_t line_number) const;
  const std::uint16_t* Offsets() const {
    return reinterpret_cast<const std::uint16_t*>(offsets_.data());
  }
  const std::uint32_t* Bases() const {
    return reinterpret_cast<const std::uint32_t*>(bases_.data());
  }
  // Moves the full index of `count` lines, once, into blocks from `blocks`
  // with room for every line that can still come: one for each line end
  // from `from` on, and the last line.
  // The classes move with it, into a block of the same count, or are no
  // longer kept when that count is more than one line for every 8 bytes.
  void GrowIndex(BlockSource& blocks, std::size_t from, std::size_t count);
  // Keeps the group of the lines from `first` to `count` apart, 4 bytes a
  // line, where they begin found again from its first line's beginning;
  // takes the blocks for the groups kept apart, with room for every one
  // that can still come, the first time.
  void MakeWide(BlockSource& blocks, std::size_t first, std::size_t count);
  const std::uint8_t* Classes() const {
    return reinterpret_cast<const std::uint8_t*>(classes_.data());
  }
  // Where the line's characters end: at the line end before the next line
  // (a CR, and an LF after it; or an LF where lines end at LF), or where
  // the last line ends.
  std::size_t LineEnd(std::size_t line_number) const {
    if (line_number + 1 == line_count_) return last_end_;
    return EndBefore(Begin(line_number + 1));
  }
  // Where the line before the one that begins at `next` ends.
  std::size_t EndBefore(std::size_t next) const {
    return next - (!line_feed_ends_ && bytes_.data()[next - 1] == kLineFeed ? 2 : 1);
  }

  ByteBlock bytes_;
  ByteBlock offsets_;      // a std::uint16_t for each line: its distance from its group's first
  ByteBlock bases_;        // a std::uint32_t for each group: where its first line begins
  ByteBlock wide_groups_;  // the groups kept apart, in order: a std::uint32_t each
  ByteBlock wide_begins_;  // where their lines begin: kGroupLines std::uint32_t each
  std::size_t wide_count_ = 0;  // the groups kept apart
  ByteBlock classes_;           // a std::uint8_t class for each line, when kept
  bool has_classes_ = true;
  bool line_feed_ends_ = false;
  std::size_t line_count_ = 0;  // the lines in the index
  std::size_t last_end_ = 0;    // where the last line ends
  std::size_t end_ = 0;         // where the report ends: its first Ctrl-Z or its size
  std::size_t next_ = 0;        // the line read next
};

// Where FindLineAt and FindLineEnd begin: at the report's current line, or
// rewound to its first line.
enum class SearchFrom { kCurrentLine, kFirstLine };

// What a search gives: the line found, or none.
using FoundLine = std::optional<std::string_view>;

// A line that holds `text` from `column` (counting from 1) on.
FoundLine FindLineAt(SourceReport& report, std::string_view text, int column, SearchFrom from);

// A line whose last characters are `text`.
FoundLine FindLineEnd(SourceReport& report, std::string_view text, SearchFrom from);

// From the first line, a line whose blank-free form begins with `text`.
FoundLine FindSectionFromStart(SourceReport& report, std::string_view text);

// The header line: its word 1 is "Orvane" and its word 6 "Report".
// Example: "Orvane game Alpha turn 1 Report for Humans" -> true.
bool IsHeaderLine(const WordViews& words);
bool IsHeaderLine(std::string_view line);

// Reading on, the report's header line: the first line before its last
// that IsHeaderLine takes. None when the end comes first (the report is then
// at its end, not rewound).
// Example: "x\r\nOrvane a Alpha b 7 Report c Humans\r\n.\r\n" -> its second line.
FoundLine FindHeaderLine(SourceReport& report);

// The words of the header line that a run takes: the game (word 3), the
// race (word 8) and the turn (word 5 as a number, 0 when it is none, its
// low 16 bits), each word as SplitWords cuts it.
struct ReportHeader {
  std::string Game;
  std::string Race;
  std::int16_t Turn = 0;
};
// Example: "Orvane game Alpha turn 12 Report for Humans" -> {"Alpha", "Humans", 12}.
ReportHeader ReadHeaderWords(std::string_view header_line);

// The header of bytes read as a report (their form already made ready), as
// FindHeaderLine finds it, without loading them: none when no line before
// the last is a header line.
// Example: "x\r\nOrvane a Alpha b 7 Report c Humans\r\n.\r\n" -> {"Alpha", "Humans", 7}.
std::optional<ReportHeader> FindReportHeader(std::string_view report_bytes);

// As FindSectionFromStart, reading on from the current line.
FoundLine FindNextSection(SourceReport& report, std::string_view text);

// The rows of a table, from the next line on: that line is the first row
// whatever it holds, and the first empty line after it ends the table
// without being handed on (a line of blanks is a row; a line read past the
// end of the report is empty, so a table also ends there). Each row goes,
// where it stands in the report, to `on_row` with its first `words_read`
// words, not copied. The one row loop of the program: the table steps
// write through it (ConvertRows), the map builder and loader read through it.
template <typename OnRow>
void ForEachRow(SourceReport& report, OnRow on_row, std::size_t words_read = kMaxWords) {
  WordViews words;
  std::string_view row = report.NextLine();
  do {
    if (words_read != 0) SplitWords(row, words, words_read);
    on_row(row, static_cast<const WordViews&>(words));
    row = report.NextLine();
  } while (!row.empty());
}

}  // namespace orv
