/*
 * Loads small reports and checks two things: how bytes are cut into lines, and where the line
 * searches leave the report. Most search tests run a search and then read one more line, because
 * that line shows the position the search left behind. A search stops at the first line that fits,
 * yet it succeeds only if more of the report follows that line. Otherwise it gives no line and
 * goes back to the first one, so a failure also moves the position.
 */
#include "text/report.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orv {
namespace {

// Reads every line up to the end of the report.
std::vector<std::string> AllLines(SourceReport& report) {
  std::vector<std::string> lines;
  // The guard bounds the loop, so a report that never reached its end would give a failed
  // comparison instead of a test that hangs.
  for (int guard = 0; guard < 1000 && !report.AtEnd(); ++guard) {
    lines.emplace_back(report.NextLine());
  }
  return lines;
}

std::string NextLine(SourceReport& report) { return std::string(report.NextLine()); }

TEST(ReadingLines, SplitsAtCarriageReturns) {
  struct Case {
    std::string bytes;
    // Each CR ends a line by itself. In "one\r\r\ntwo" the first CR ends "one", and the second
    // ends an empty line and takes the LF with it. In "a\n\rb" the LF stands before the CR, so it
    // stays in the line.
    std::vector<std::string> want;
  } cases[] = {
      {"", {}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},  // the last line needs no end
      {"one\r\n\r\nthree\r\n", {"one", "", "three"}},
      {"one\r\r\ntwo", {"one", "", "two"}},
      {"one\r\n\ntwo\r\n", {"one", "\ntwo"}},  // only one LF after a CR is passed over
      {"a\nb\nc\n", {"a\nb\nc\n"}},            // a lone LF is an ordinary character
      {"a\n\rb", {"a\n", "b"}},
      {"   \r\n", {"   "}},
  };
  for (const Case& c : cases) {
    SourceReport report(c.bytes);
    EXPECT_EQ(AllLines(report), c.want) << "bytes: \"" << c.bytes << "\"";
  }
}

// A Ctrl-Z right after a line end adds no empty line: "one\r\n\x1Atwo" is one line, not two. The
// same holds when it stands between a CR and its LF.
TEST(ReadingLines, CtrlZEndsTheReport) {
  struct Case {
    std::string bytes;
    std::vector<std::string> want;
  } cases[] = {
      {"one\r\ntwo\x1A"
       "three\r\nfour\r\n",
       {"one", "two"}},
      {"one\r\n\x1Atwo\r\n", {"one"}},
      {"one\r\x1A\ntwo", {"one"}},
      {"\x1A"
       "one\r\n",
       {}},
      {"one\x1A\x1A", {"one"}},
  };
  for (const Case& c : cases) {
    SourceReport report(c.bytes);
    EXPECT_EQ(AllLines(report), c.want) << "bytes: \"" << c.bytes << "\"";
    // AllLines can also stop at its guard, so the end is checked separately.
    EXPECT_TRUE(report.AtEnd());
  }
}

// The line has 255 + 45 = 300 characters. The last 45 are dropped rather than handed out as a line
// of their own, so the next read gives "next".
TEST(ReadingLines, KeepsTheFirst255CharactersOfALongLine) {
  const std::string head(255, 'h');
  SourceReport report(head + std::string(45, 't') + "\r\nnext\r\nlast");
  EXPECT_EQ(NextLine(report), head);
  EXPECT_EQ(NextLine(report), "next");
  EXPECT_EQ(NextLine(report), "last");
}

TEST(ReadingLines, AtTheEndGivesAnEmptyLineAndStays) {
  SourceReport report("one\r\ntwo\r\n");
  AllLines(report);
  ASSERT_TRUE(report.AtEnd());
  EXPECT_EQ(NextLine(report), "");
  EXPECT_TRUE(report.AtEnd());
  EXPECT_EQ(NextLine(report), "");
  report.Rewind();
  EXPECT_FALSE(report.AtEnd());
  EXPECT_EQ(NextLine(report), "one");
}

TEST(ReadingLines, EmptyReportIsAtEndAtOnce) {
  SourceReport report("");
  EXPECT_TRUE(report.AtEnd());
  EXPECT_EQ(NextLine(report), "");
  EXPECT_TRUE(report.AtEnd());
}

// The four searches, each looking for the title line "Your Planets" in a
// form that it recognises.
struct Search {
  // More than a label for messages: RewindingOrNotDecidesWhereTheSearchStarts reads the name to
  // tell which searches rewind, so a new rewinding entry must end in "rewinding" or be added to
  // the condition there.
  const char* name;
  std::function<FoundLine(SourceReport&)> run;
};

// The column is 6 because columns count from 1 and "Your " takes the first five. The section
// searches compare with the line's blanks removed, so their text is written without a blank.
const Search kSearches[] = {
    {"FindLineAt",
     [](SourceReport& r) { return FindLineAt(r, "Planets", 6, SearchFrom::kCurrentLine); }},
    {"FindLineAt rewinding",
     [](SourceReport& r) { return FindLineAt(r, "Planets", 6, SearchFrom::kFirstLine); }},
    {"FindLineEnd",
     [](SourceReport& r) { return FindLineEnd(r, "Planets", SearchFrom::kCurrentLine); }},
    {"FindLineEnd rewinding",
     [](SourceReport& r) { return FindLineEnd(r, "Planets", SearchFrom::kFirstLine); }},
    {"FindSectionFromStart",
     [](SourceReport& r) { return FindSectionFromStart(r, "YourPlanets"); }},
    {"FindNextSection", [](SourceReport& r) { return FindNextSection(r, "YourPlanets"); }},
};

TEST(Search, FindsTheLineAndReadsOnAfterIt) {
  for (const Search& s : kSearches) {
    SourceReport report("first\r\nYour Planets\r\nN X Y\r\nlast\r\n");
    EXPECT_EQ(s.run(report), "Your Planets") << s.name;
    EXPECT_EQ(NextLine(report), "N X Y") << s.name;
  }
}

// Once the last line is read the report is at its end, and a search takes that as failure even if
// the line fits. In the third report the Ctrl-Z makes the first title the last line, and the title
// after it is never seen.
TEST(Search, MatchOnTheLastLineCountsAsNotFound) {
  const std::string reports[] = {
      "first\r\nsecond\r\nYour Planets\r\n",
      "first\r\nsecond\r\nYour Planets",
      "first\r\nsecond\r\nYour Planets\r\n\x1A"
      "after\r\nYour Planets\r\nmore\r\n",
      "Your Planets",
  };
  for (const Search& s : kSearches) {
    for (const std::string& bytes : reports) {
      SourceReport report(bytes);
      EXPECT_FALSE(s.run(report)) << s.name << " in \"" << bytes << "\"";
      EXPECT_FALSE(report.AtEnd()) << s.name;
      // The first line runs to the first CR or Ctrl-Z. With neither, as in the last report,
      // find_first_of gives npos and substr takes the whole text.
      EXPECT_EQ(NextLine(report), bytes.substr(0, bytes.find_first_of("\r\x1A")))
          << s.name << ": a failed search rewinds";
    }
  }
}

TEST(Search, EveryKindFailsOnAnEmptyReport) {
  for (const Search& s : kSearches) {
    for (const std::string bytes : {"",
                                    "\x1A"
                                    "Your Planets\r\nmore\r\n"}) {
      SourceReport report(bytes);
      EXPECT_FALSE(s.run(report)) << s.name;
    }
  }
}

TEST(Search, FailureGivesNoLineAndRewinds) {
  const std::string bytes = "first\r\nsecond\r\nthe last line\r\n";
  for (const Search& s : kSearches) {
    SourceReport report(bytes);
    // One line is read beforehand so that a rewind can be told from staying put: without the
    // rewind, "first" could not come next.
    NextLine(report);
    EXPECT_FALSE(s.run(report)) << s.name;
    EXPECT_EQ(NextLine(report), "first") << s.name;
  }
}

// The title is already read when the search starts. A rewinding search finds it again and stands
// at "middle"; the others run to the end, fail and go back, so the title is read next.
TEST(Search, RewindingOrNotDecidesWhereTheSearchStarts) {
  const std::string bytes = "Your Planets\r\nmiddle\r\nend\r\n";
  for (const Search& s : kSearches) {
    SourceReport report(bytes);
    NextLine(report);
    const bool rewinds = std::string_view(s.name).ends_with("rewinding") ||
                         std::string_view(s.name) == "FindSectionFromStart";
    EXPECT_EQ(s.run(report).has_value(), rewinds) << s.name;
    EXPECT_EQ(NextLine(report), rewinds ? "middle" : "Your Planets") << s.name;
  }
}

TEST(Search, SeesOnlyTheFirst255CharactersOfALongLine) {
  const std::string head(249, '-');
  // "Planets" spans columns 250 to 256: the last character is cut off.
  const std::string long_line = head + "Planets" + std::string(44, 'x');
  const std::string bytes = long_line + "\r\nnext\r\nlast\r\n";

  SourceReport report(bytes);
  EXPECT_FALSE(FindLineAt(report, "Planets", 250, SearchFrom::kCurrentLine));
  // The failed search before this one has rewound the report, so the same line is searched again.
  // The line handed back is the kept 255 characters, ending in "Planet".
  EXPECT_EQ(FindLineAt(report, "Planet", 250, SearchFrom::kCurrentLine), long_line.substr(0, 255));
  EXPECT_EQ(NextLine(report), "next");

  SourceReport ends(head + "xxxxxxxxxxxxx" + "Planets\r\nnext\r\nlast\r\n");  // 269 characters
  EXPECT_FALSE(FindLineEnd(ends, "Planets", SearchFrom::kCurrentLine));
  // The cut leaves 249 dashes and six of the 13 "x", so for the search the line ends in "xxxxxx"
  // and the "Planets" at its real end is gone.
  EXPECT_TRUE(FindLineEnd(ends, "xxxxxx", SearchFrom::kCurrentLine));
  EXPECT_EQ(NextLine(ends), "next");
}

TEST(NextLineHolding, FindsTheFirstLineFromTheCurrentOneThatKeepsTheText) {
  const std::string cut = std::string(250, '-') + "Planets";  // "Planets" cut at 255
  const std::string bytes =
      "Planets\r\nxPlanets\r\n" + cut + "\r\n\n\rPla\rnets Planets\x1APlanets";
  struct Case {
    // May equal the line count: 6 stands just past the last line, and the answer 6 then means that
    // no line holds the text.
    std::size_t from;  // the line read next
    std::size_t found;
  };
  // Lines: 0 "Planets", 1 "xPlanets", 2 the cut line, 3 "\n" (a lone LF), 4
  // "Pla", 5 "nets Planets"; the one after the Ctrl-Z is no line.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 5}, Case{3, 5}, Case{5, 5}, Case{6, 6}}) {
    SourceReport report(bytes);
    ASSERT_EQ(report.LineCount(), 6u);
    report.MoveTo(c.from);
    EXPECT_EQ(report.NextLineHolding("Planets"), c.found) << c.from;
  }
  SourceReport report(bytes);
  EXPECT_EQ(report.NextLineHolding("Plan"), 0u);
  report.MoveTo(2);
  EXPECT_EQ(report.NextLineHolding("-Plan"), 2u);  // within the 255 characters
  EXPECT_EQ(report.NextLineHolding("nets"), 5u);   // not across the CR of "Pla"
  EXPECT_EQ(SourceReport("").NextLineHolding("x"), 0u);
}

TEST(FindLineAt, TextMustStandAtTheColumn) {
  const std::string dashes(80, '-');
  struct Case {
    std::string line;
    // A view, in some cases of `dashes`, which must therefore outlive the table.
    std::string_view text;
    int column;
    bool want;
  } cases[] = {
      {dashes, dashes, 1, true},
      {dashes + "-----+", dashes, 1, true},
      {std::string(79, '-'), dashes, 1, false},
      {" " + dashes, dashes, 1, false},
      {"ab Planets", "Planets", 4, true},
      {"ab Planets", "Planets", 3, false},
      {"ab Planet", "Planets", 4, false},  // too short to hold the text
      {"ab planets", "Planets", 4, false},
      {"ab Planets and more", "Planets", 4, true},
  };
  for (const Case& c : cases) {
    // The tail line keeps the tested line from being the last, where even a fitting line would
    // count as not found.
    SourceReport report("head\r\n" + c.line + "\r\ntail\r\n");
    EXPECT_EQ(FindLineAt(report, c.text, c.column, SearchFrom::kCurrentLine).has_value(), c.want)
        << "line \"" << c.line << "\" column " << c.column;
  }
}

// Nothing is trimmed before comparing, so one blank or tab after the word is enough to miss, and
// case counts.
TEST(FindLineEnd, TextMustEndTheLine) {
  struct Case {
    std::string line;
    bool want;
  } cases[] = {
      {"Your Planets", true},   {"Planets", true},         {"\tUninhabited Planets", true},
      {"Your Planets ", false}, {"Your Planets\t", false}, {"Your planets", false},
      {"lanets", false},        {"Planets of", false},
  };
  for (const Case& c : cases) {
    SourceReport report("head\r\n" + c.line + "\r\ntail\r\n");
    const FoundLine line = FindLineEnd(report, "Planets", SearchFrom::kCurrentLine);
    EXPECT_EQ(line.has_value(), c.want) << "line \"" << c.line << "\"";
    if (c.want) {
      EXPECT_EQ(line, c.line);
    }
  }
}

TEST(FindNextSection, ComparesTheBeginningOfTheBlankFreeFormAndReturnsTheLineAsRead) {
  const std::string fits[] = {
      "Status of Players",
      "  Status  of Players (turn 12) and more",
      "\tStatus\tof\tPlayers",
      "StatusofPlayersX",
  };
  for (const std::string& title : fits) {
    // The empty line at the end is needed: without it the column header line would be the last one
    // and the second search would fail.
    SourceReport report("Orvane header\r\n" + title + "\r\nN D W S C P I # R\r\n\r\n");
    EXPECT_EQ(FindNextSection(report, "StatusofPlayers"), title);
    EXPECT_EQ(FindNextSection(report, "NDWSCPI#R"), "N D W S C P I # R") << title;
  }
  // With blanks removed, the first is one character short, the second differs in case and the
  // third begins with "x". The CR in the fourth splits the title over two lines, and a search
  // compares one line at a time.
  const std::string misses[] = {"Status of Player", "status of Players", "x Status of Players",
                                "Status\rof Players"};
  for (const std::string& title : misses) {
    SourceReport report("Orvane header\r\n" + title + "\r\nmore\r\n\r\n");
    EXPECT_FALSE(FindNextSection(report, "StatusofPlayers")) << title;
  }
}

TEST(FindSectionFromStart, FindsFromTheFirstLine) {
  SourceReport report("Battle at Terra\r\nN D W\r\nBattle at Mars\r\nend\r\n");
  // Reading to the end first shows that the starting position does not matter to
  // FindSectionFromStart.
  AllLines(report);
  EXPECT_EQ(FindSectionFromStart(report, "Battleat"), "Battle at Terra");
  EXPECT_EQ(NextLine(report), "N D W");
  // Reading on finds the next one, whatever the position before.
  EXPECT_EQ(FindNextSection(report, "Battleat"), "Battle at Mars");
  EXPECT_EQ(FindSectionFromStart(report, "Battleat"), "Battle at Terra");
}

TEST(Search, LineFeedOnlyReportIsOneLongLine) {
  const std::string bytes =
      "Orvane Alpha turn 1\nStatus of Players\nN D W S C P I # R\n\nYour Planets\n";
  SourceReport report(bytes);
  // Without a CR the whole text is one line and also the last, so even "Orvane", which stands at
  // its very beginning, is not found.
  EXPECT_FALSE(FindNextSection(report, "StatusofPlayers"));
  EXPECT_FALSE(FindNextSection(report, "NDWSCPI#R"));
  EXPECT_FALSE(FindLineEnd(report, "Planets", SearchFrom::kFirstLine));
  EXPECT_FALSE(FindSectionFromStart(report, "Orvane"));

  // With a carriage return at the end the text is one line that is not last.
  SourceReport ended(bytes + "\r\nend\r\n");
  // The column titles stand inside the long line, not at its beginning, so they are still missed
  // now that another line follows.
  EXPECT_FALSE(FindNextSection(ended, "NDWSCPI#R"));
  EXPECT_EQ(FindSectionFromStart(ended, "Orvane"), bytes);
}

}  // namespace
}  // namespace orv
