// Own group rows in the four layouts of the F and O columns, and the random
// planet number of a group in space when the table has no O column.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "sections/sections.h"
#include "support/step_run.h"

namespace orv {
namespace {

// The group section written for one own table with the given column-letter
// line and rows (LF-separated here, CR LF in the report).
std::string OwnTable(const std::string& columns, const std::string& rows, int planet_count,
                     std::uint32_t seed) {
  StepRun step("\tYour Planets\n\n\t\tYour Groups\n\n" + columns + "\n" + rows + "\n\nend\n");
  step.Seed = seed;
  step.Planets().SetCount(static_cast<std::int16_t>(planet_count));
  EXPECT_EQ(step.Do(ConvertGroupLists), 0);
  return step.Target();
}

const std::string kHeading =
    "\t\tYour Groups\r\n\r\n"
    "G  #  T \t    D  W  S  C\tT\tQ  D\t\t    F\t\t\t    R\t   P\t  M  L\r\n";

const std::string kNoF = "G # T D W S C T Q D R";
const std::string kF = "G # T D W S C T Q D F R";
const std::string kO = "G # T D W S C T Q D R O";
const std::string kFO = "G # T D W S C T Q D F O";
const std::string kTen = "1 2 Hawk 1.00 2.00 3.00 0.00 Cargo 0.00 5.00";

// Every "#" followed by digits and a blank in `text`: where it starts, how
// long it is, and the number.
struct Drawn {
  std::size_t pos, length;
  int number;
};
std::vector<Drawn> FindDrawn(const std::string& text) {
  std::vector<Drawn> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '#') continue;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j == i + 1 || j == text.size() || text[j] != ' ') continue;
    found.push_back({i, j + 1 - i, std::stoi(text.substr(i + 1, j - i - 1))});
    i = j;
  }
  return found;
}

// Replaces every "#" and number by "#?" after checking the number lies in
// 1..planet_count; the rest of the text must match exactly.
std::string MaskRandom(const std::string& text, int planet_count) {
  std::string out;
  std::size_t last = 0;
  for (const Drawn& d : FindDrawn(text)) {
    EXPECT_GE(d.number, 1);
    EXPECT_LE(d.number, planet_count);
    out += text.substr(last, d.pos - last) + "#? ";
    last = d.pos + d.length;
  }
  return out + text.substr(last);
}

TEST(GroupLists, OwnRowsInTheFourLayouts) {
  struct Case {
    const std::string& columns;
    std::string row;
    std::string want;  // "#?" stands for a random planet number
  } cases[] = {
      {kFO, kTen + " 7.50 Mars", kTen + " Mars Mars 0 0 7.50 In_Space"},
      {kFO, kTen + " 7.50", kTen + " - - 0 0 7.50 In_Orbit"},
      {kF, kTen + " 7.50 12.25", kTen + " #? 12.25 0 0 7.50 In_Space"},
      {kF, kTen + " 7.50", kTen + " - - 0 0 7.50 In_Orbit"},
      {kO, kTen + " 12.25 Mars", kTen + " Mars 12.25 0 0 - In_Space"},
      // The F field is the O word even when it is missing.
      {kO, kTen + " 12.25", kTen + "  12.25 0 0 - In_Space"},
      {kO, kTen, kTen + " - - 0 0 - In_Orbit"},
      {kNoF, kTen + " 12.25", kTen + " #? 12.25 0 0 - In_Space"},
      {kNoF, kTen, kTen + " - - 0 0 - In_Orbit"},
      // Rebuilt from words: TABs and runs of blanks become one blank, words
      // after the 12th are dropped.
      {kNoF, "1\t2   Hawk 1 2 3 4 5 6 7 12.25 x y",
       "1 2 Hawk 1 2 3 4 5 6 7 #? 12.25 0 0 - In_Space"},
      {kNoF, "1 2", "1 2         - - 0 0 - In_Orbit"},
      // Words 1 to 10 one blank apart stand as they are; a wider gap or a
      // TAB anywhere among them, or a word cut to 25 characters, and they
      // are rebuilt.
      {kNoF, "  " + kTen + "\t12.25", kTen + " #? 12.25 0 0 - In_Space"},
      {kNoF, "1 2 Hawk 1.00 2.00 3.00 0.00 Cargo 0.00  5.00 12.25",
       kTen + " #? 12.25 0 0 - In_Space"},
      {kNoF, "1\t2 Hawk 1.00 2.00 3.00 0.00 Cargo 0.00 5.00", kTen + " - - 0 0 - In_Orbit"},
      {kO, "1 2 " + std::string(26, 'H') + " 1.00 2.00 3.00 0.00 Cargo 0.00 5.00 1 Mars",
       "1 2 " + std::string(25, 'H') +
           " 1.00 2.00 3.00 0.00 Cargo 0.00 5.00 Mars 1 0 0 - In_Space"},
      {kO, "1 2 Hawk 1.00 2.00 3.00 0.00 Cargo 0.00 " + std::string(30, '5'),
       "1 2 Hawk 1.00 2.00 3.00 0.00 Cargo 0.00 " + std::string(25, '5') + " - - 0 0 - In_Orbit"},
      {kNoF, "1 2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 8 9  - - 0 0 - In_Orbit"},
  };
  for (const Case& c : cases) {
    std::string got = OwnTable(c.columns, c.row, 30, 7);
    EXPECT_EQ(MaskRandom(got, 30), kHeading + c.want + "\r\n\r\n") << c.columns << " | " << c.row;
    // Blanks after the last word change no word: the row made longer than
    // the rows copied from their separators at once, or than any copied
    // so, gives the same line, and draws the same number.
    for (std::size_t length : {64, 127, 128, 200}) {
      std::string longer = c.row;
      longer.resize(std::max(length, longer.size()), ' ');
      EXPECT_EQ(OwnTable(c.columns, longer, 30, 7), got) << c.columns << " | " << longer;
    }
  }
}

TEST(GroupLists, OwnRowsOfEveryShapeAsTheirWordsSay) {
  // Random rows, in columns or one blank apart, with TABs, words of 24 to
  // 26 characters, 0 to 14 words, 0 to 140 characters: each row's line is
  // its words 1 to 10 and a blank each, then " - - 0 0 " and so on as the
  // layout with the F and O columns says, from SplitWords' words.
  std::uint64_t state = 3;
  const auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(state >> 33);
  };
  std::string rows, want;
  for (int r = 0; r < 400; ++r) {
    std::string row(next() % 3, ' ');
    const std::size_t words = next() % 15, gap = r % 2 ? 1 : 5;
    for (std::size_t k = 0; k < words; ++k) {
      const std::size_t size = next() % 6 == 0 ? 24 + next() % 3 : 1 + next() % 9;
      for (std::size_t i = 0; i < size; ++i) row += static_cast<char>('a' + next() % 26);
      row.append(next() % 10 == 0 ? 1 : 1 + next() % gap, next() % 10 == 0 ? '\t' : ' ');
    }
    if (row.empty()) row = "x";  // an empty row would end the table
    rows += (r ? "\n" : "") + row;
    WordViews w;
    SplitWords(row, w);
    for (std::size_t k = 1; k <= 10; ++k) (want += w[k]) += ' ';
    if (w[12].empty()) {
      want += "- - 0 0 " + std::string(w[11]) + " In_Orbit\r\n";
    } else {
      want += std::string(w[12]) + " " + std::string(w[12]) + " 0 0 " + std::string(w[11]) +
              " In_Space\r\n";
    }
  }
  EXPECT_EQ(OwnTable(kFO, rows, 30, 7), kHeading + want + "\r\n");
}

TEST(GroupLists, EmptyFirstRowIsInOrbit) {
  StepRun step("x Planets\nYour Groups\n" + kF + "\n\n1 2 3 4 5 6 7 8 9 10 L\n\nz\n");
  EXPECT_EQ(step.Do(ConvertGroupLists), 0);
  EXPECT_EQ(step.Target(), kHeading +
                               "          - - 0 0  In_Orbit\r\n"
                               "1 2 3 4 5 6 7 8 9 10 - - 0 0 L In_Orbit\r\n\r\n");
}

TEST(GroupLists, RandomNumbersFollowTheSeed) {
  std::string rows;
  for (int i = 0; i < 40; ++i) rows += (i ? "\n" : "") + kTen + " 1.00";
  std::string a = OwnTable(kNoF, rows, 5, 42);
  EXPECT_EQ(a, OwnTable(kNoF, rows, 5, 42));
  EXPECT_NE(a, OwnTable(kNoF, rows, 5, 43));
  // Forty draws, each in 1..5, and not all the same number.
  std::set<int> drawn;
  for (const Drawn& d : FindDrawn(a)) drawn.insert(d.number);
  ASSERT_FALSE(drawn.empty());
  EXPECT_GE(*drawn.begin(), 1);
  EXPECT_LE(*drawn.rbegin(), 5);
  EXPECT_GT(drawn.size(), 1u);
}

TEST(GroupLists, NoPlanetsGiveNumberZero) {
  EXPECT_EQ(OwnTable(kNoF, kTen + " 1.00", 0, 1),
            kHeading + kTen + " #0 1.00 0 0 - In_Space\r\n\r\n");
}

TEST(GroupLists, EachOwnTableReseeds) {
  // The same rows in two own tables draw the same numbers.
  std::string table = "Your Groups\n" + kNoF + "\n" + kTen + " 1\n" + kTen + " 2\n\n";
  StepRun step("Planets\n" + table + table + "end\n");
  step.Seed = 9;
  step.Planets().SetCount(1000);
  EXPECT_EQ(step.Do(ConvertGroupLists), 0);
  std::string out = step.Target();
  std::size_t half = out.size() / 2;
  EXPECT_EQ(out.substr(0, half), out.substr(half));
}

}  // namespace
}  // namespace orv
