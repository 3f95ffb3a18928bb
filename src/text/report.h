// The source report, read line by line from memory, and the four searches.
//
// A line runs up to the next CR, the next Ctrl-Z or the end of the bytes; a
// CR and one LF right after it end the line and are passed over, while a lone
// LF is an ordinary character. A line keeps its first 255 characters and the
// rest of it is passed over. The first Ctrl-Z ends the report. Reading at the
// end gives an empty line and does not move.
//
// Every search reads on until a line fits or the end is reached; reaching the
// end means failure even when the last line fits. A failed search rewinds.
//
// The bytes are gone through once, when they are loaded: every line's place
// and what the searches test first are kept in an index, so that reading,
// searching and rewinding never look for line ends again. The position is a
// line number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace orv {

class SourceReport {
 public:
  // Offsets in the index are 32-bit: a larger report cannot be loaded.
  static constexpr std::size_t kMaxBytes = 0xFFFFFFFFu;

  // What the index keeps of one line, for the searches to rule most lines
  // out without reading them.
  struct LineEntry {
    std::uint32_t Begin;  // offset of the line's first character
    std::uint8_t Length;  // characters kept, at most 255
    char Last;            // the last character kept, or 0 for an empty line
    // The first two characters that are neither blank nor TAB, or 0 where
    // the line has fewer.
    char Solid[2];
  };

  SourceReport() = default;
  explicit SourceReport(std::string bytes) { Load(std::move(bytes)); }

  // Takes the report's bytes (at most kMaxBytes) and indexes its lines.
  void Load(std::string bytes);
  // Reads the next line into `line`.
  void ReadLine(Text& line) { line.Assign(NextLine()); }
  // Reads the next line as ReadLine does, but hands back its first 255
  // characters where they stand, valid as long as the report is loaded.
  std::string_view NextLine() {
    if (next_ >= lines_.size()) return {};
    return LineAt(next_++);
  }
  // True when no character remains or the next one is a Ctrl-Z.
  bool AtEnd() const { return next_ >= lines_.size(); }
  void Rewind() { next_ = 0; }

  // The index, for the searches: the number of lines, the one read next
  // (LineCount() at the end), and one line's entry and kept characters.
  std::size_t LineCount() const { return lines_.size(); }
  std::size_t NextLineNumber() const { return next_; }
  void MoveTo(std::size_t line_number) { next_ = line_number; }
  const LineEntry& Entry(std::size_t line_number) const { return lines_[line_number]; }
  std::string_view LineAt(std::size_t line_number) const {
    const LineEntry& e = lines_[line_number];
    return std::string_view(bytes_.data() + e.Begin, e.Length);
  }

 private:
  std::string bytes_;
  std::vector<LineEntry> lines_;
  std::size_t next_ = 0;  // the line read next
};

// Where FindLineAt and FindLineEnd begin: at the report's current line, or
// rewound to its first line.
enum class SearchFrom { kCurrentLine, kFirstLine };

// A line that holds `text` from `column` (counting from 1) on.
// On failure `line` is left empty.
bool FindLineAt(SourceReport& report, std::string_view text, int column, SearchFrom from,
                Text& line);

// A line whose last characters are `text`. On failure `line` is left empty.
bool FindLineEnd(SourceReport& report, std::string_view text, SearchFrom from, Text& line);

// From the first line, a line whose blank-free form begins with `text`. On
// failure `line` holds the last line read.
bool FindSectionFromStart(SourceReport& report, std::string_view text, Text& line);

// As FindSectionFromStart, reading on from the current line. On failure
// `line` is left empty.
bool FindNextSection(SourceReport& report, std::string_view text, Text& line);

}  // namespace orv
