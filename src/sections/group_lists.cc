// Group lists: reads on from where the production step left the source
// report, past the next line ending in "Planets", then takes every table whose
// title ends in "Groups". The own table is rebuilt word by word into the wider
// target row (in space or in orbit); other races' rows are copied with two
// zero columns.
#include <string>
#include <string_view>

#include "sections/sections.h"
#include "sections/tables.h"
#include "text/word_bits.h"

namespace orv {

namespace {

// Which columns an own table's column-letter line shows.
struct OwnLayout {
  bool HasF = false;  // word 11 is "F"
  bool HasO = false;  // word 12 is "O"
};

// The words of an own row that the target's row takes: up to the R column.
constexpr std::size_t kOwnRowWordsRead = 12;
// The words every own row begins with, a blank after each: # to M.
constexpr std::size_t kOwnRowWordsKept = 10;

// A row of the own table in the target's columns, its pieces taken from
// the row and from `drawn`. A group in space in a table without an O column
// gets a planet number drawn at random from the run's generator, one draw a
// row. Words 1 to kOwnRowWordsKept, each and a blank, are copied into the
// line straight from the row's separators (CopyWords), and only the words
// after them are kept in `w`; a row too long for that is split first.
void OwnRow(Run& run, LineWriter& line, std::string_view row, WordViews& w, const OwnLayout& layout,
            std::string& drawn) {
  const char* const row_end = row.data() + row.size();
  char* const room = line.Room(kOwnRowWordsKept * (kMaxWordLength + 1));
  if (char* const end = CopyWords(row, kOwnRowWordsKept, w, kOwnRowWordsRead, room)) {
    line.Advance(end);
  } else {
    // Each word and one blank; a word the row does not have is empty.
    SplitWords(row, w, kOwnRowWordsRead);
    for (std::size_t k = 1; k <= kOwnRowWordsKept; ++k) line.Within(w[k], row_end) << ' ';
  }
  const std::string_view r_word = layout.HasF ? w[12] : w[11];
  // The F field: the row's own, or "-" where the table has none.
  const auto write_f = [&] {
    if (layout.HasF) {
      line.Within(w[11], row_end);
    } else {
      line << '-';
    }
  };
  if (r_word.empty()) {
    line.Fixed("- - 0 0 ");
    write_f();
    line.Fixed(" In_Orbit");
    return;
  }
  if (layout.HasO) {
    line.Within(w[12], row_end);
  } else {
    drawn = IntText(RandomPlanet(run, run.Planets.Count()));
    line << '#' << drawn;
  }
  line << ' ';
  line.Within(r_word, row_end);
  line.Fixed(" 0 0 ");
  write_f();
  line.Fixed(" In_Space");
}

void ConvertOwnTable(Run& run, std::string_view columns) {
  WordViews words;
  SplitWords(columns, words);
  const OwnLayout layout{words[11] == "F", words[12] == "O"};
  WriteLine(run, "\t\tYour Groups");
  WriteLine(run, "");
  WriteLine(run, "G  #  T \t    D  W  S  C\tT\tQ  D\t\t    F\t\t\t    R\t   P\t  M  L");
  SeedRandom(run);
  std::string drawn;  // the number drawn for the row being written
  WordViews w;        // the row's words, split by OwnRow
  WriteRows(
      run,
      [&](LineWriter& line, std::string_view row, const WordViews&) {
        OwnRow(run, line, row, w, layout, drawn);
      },
      0);
}

void ConvertRaceTable(Run& run, std::string_view heading) {
  WriteLine(run, heading);
  WriteLine(run, "");
  WriteLine(run, "#  T \t    D  W  S  C\tT\tQ  D\tP\t  M");
  // Another race's row as it stands, with two zero columns after it; its
  // words are not read.
  WriteRows(
      run,
      [](LineWriter& line, std::string_view row, const WordViews&) {
        line << row;
        line.Fixed(" 0 0");
      },
      0);
}

}  // namespace

void ConvertGroupLists(Run& run) {
  if (!FindLineEnd(run.Source, "Planets", SearchFrom::kCurrentLine)) Fail(108);
  while (const FoundLine title = FindLineEnd(run.Source, "Groups", SearchFrom::kCurrentLine)) {
    WordViews words;
    SplitWords(*title, words, 2);
    if (words[1] == "Your") {
      const FoundLine columns = FindNextSection(run.Source, "G#TDWS");
      if (!columns) Fail(108);
      ConvertOwnTable(run, *columns);
    } else {
      std::string heading = "\t\t";
      heading += words[1];
      heading += ' ';
      heading += words[2];
      if (!FindNextSection(run.Source, "#TDWS")) Fail(108);
      ConvertRaceTable(run, heading);
    }
  }
}

}  // namespace orv
