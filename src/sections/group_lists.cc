// Group lists: reads on from where the production step left the source
// report, past the next line ending in "Planets", then takes every table whose
// title ends in "Groups". The own table is rebuilt word by word into the wider
// target row (in space or in orbit); other races' rows are copied with two
// zero columns.
#include <string>
#include <string_view>

#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

namespace {

// Which columns an own table's column-letter line shows.
struct OwnLayout {
  bool HasF = false;  // word 11 is "F"
  bool HasO = false;  // word 12 is "O"
};

// The words of an own row that the target's row takes: up to the R column.
constexpr std::size_t kOwnRowWordsRead = 12;
// The words every own row begins with as they stand: # to M.
constexpr std::size_t kOwnRowWordsKept = 10;

// The piece of an own row that words 1 to kOwnRowWordsKept make, when they
// stand in it whole (none cut to 25 characters) and one blank apart, so that
// the target's row takes them as they stand; empty otherwise.
std::string_view KeptWords(std::string_view row, const WordViews& w) {
  const std::string_view last = w[kOwnRowWordsKept];
  if (last.empty()) return {};
  for (std::size_t k = 2; k <= kOwnRowWordsKept; ++k) {
    const std::string_view before = w[k - 1];
    const char* const gap = before.data() + before.size();
    if (w[k].data() != gap + 1 || *gap != ' ') return {};
  }
  const char* const begin = w[1].data();
  const char* const end = last.data() + last.size();
  if (end != row.data() + row.size() && !IsBlankOrTab(*end)) return {};  // word 10 was cut
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// Puts a word of `row` and the blank the target's row has after it: as one
// piece with the blank that follows it in the row, where that is a blank,
// or else the word and a blank of its own (after a TAB, the row's end, or a
// word cut to 25 characters; a word the row does not have stands nowhere).
void AddWordAndBlank(LineParts& line, std::string_view row, std::string_view word) {
  const char* const end = word.data() + word.size();
  if (!word.empty() && end != row.data() + row.size() && *end == ' ') {
    line << std::string_view(word.data(), word.size() + 1);
  } else {
    line << word << " ";
  }
}

// A row of the own table in the target's columns, as parts that stand in the
// row or in `drawn`. A group in space in a table without an O column gets a
// planet number drawn at random from the run's generator, one draw a row.
// Most rows' words 1 to kOwnRowWordsKept stand one blank apart: those are
// taken from one look at the row's separators, with the words after them,
// and only the other rows are split word by word.
LineParts OwnRow(Run& run, std::string_view row, WordViews& w, const OwnLayout& layout,
                 std::string& drawn) {
  std::string_view kept = SplitSpacedWords(row, kOwnRowWordsKept, w, kOwnRowWordsRead);
  if (kept.empty()) {
    SplitWords(row, w, kOwnRowWordsRead);
    kept = KeptWords(row, w);
  }
  const std::string_view r_word = layout.HasF ? w[12] : w[11];
  const std::string_view l_field = layout.HasF ? w[11] : "-";
  const std::string_view sp = " ";
  LineParts line;
  if (!kept.empty()) {
    if (r_word.empty()) {
      line << kept << " - - 0 0 " << l_field << " In_Orbit";
      return line;
    }
    line << kept << sp;
  } else {
    for (std::size_t k = 1; k <= kOwnRowWordsKept; ++k) AddWordAndBlank(line, row, w[k]);
  }
  if (r_word.empty()) {
    line << "- - 0 0 " << l_field << " In_Orbit";
    return line;
  }
  if (layout.HasO) {
    line << w[12];
  } else {
    drawn = IntText(RandomPlanet(run, run.Planets.Count()));
    line << "#" << drawn;
  }
  line << sp << r_word << " 0 0 " << l_field << " In_Space";
  return line;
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
  ConvertRows(
      run,
      [&](std::string_view row, const WordViews&) { return OwnRow(run, row, w, layout, drawn); },
      0);
}

void ConvertRaceTable(Run& run, std::string_view heading) {
  WriteLine(run, heading);
  WriteLine(run, "");
  WriteLine(run, "#  T \t    D  W  S  C\tT\tQ  D\tP\t  M");
  // Another race's row as it stands, with two zero columns after it; its
  // words are not read.
  ConvertRows(
      run,
      [](std::string_view row, const WordViews&) {
        LineParts line;
        line << row << " 0 0";
        return line;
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
