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
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/text.h"

namespace orv {

class SourceReport {
 public:
  SourceReport() = default;
  explicit SourceReport(std::string bytes) { Load(std::move(bytes)); }

  void Load(std::string bytes);
  // Reads the next line into `line`.
  void ReadLine(Text& line) { line.Assign(NextLine()); }
  // Reads the next line as ReadLine does, but hands back its first 255
  // characters where they stand, valid as long as the report is loaded.
  std::string_view NextLine();
  // Passes over the lines, from the current one on, that cannot hold `text`
  // at offset `from` (from + text.size() at most 255): stops at the first line
  // that may, or at the end. Reading stays line by line after it.
  void SkipToLineWith(std::string_view text, std::size_t from);
  // True when no character remains or the next one is a Ctrl-Z.
  bool AtEnd() const { return pos_ >= end_; }
  void Rewind() { pos_ = 0; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;  // the first Ctrl-Z, or the size of the bytes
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
