// Vote and status of players: rewinds the source report and reads its Status
// of Players table twice, once to add up the votes for the vote block and the
// total, once to write the rows with their votes and the fixed unidentified row.
// Leaves the report just after the last row read.
#include <string_view>

#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

namespace {

// A race's votes: its P column (word 6) in thousands.
Real48 RowVotes(const WordList& words) {
  return StoreReal(RealValue(ToReal(words[6])) / ExtendedReal(1000));
}

// A status row with the race's votes after it, cut at 255 characters. The own
// race's relation column holds a hyphen instead.
Text StatusRow(const WordList& w, std::string_view race_name) {
  Text row(w[1]);
  row.Append("\t");
  row.Append(w[2]);
  for (int k = 3; k <= 8; ++k) {
    row.Append(" ");
    row.Append(w[k]);
  }
  row.Append(" ");
  row.Append(w[1] == race_name ? std::string_view(" -") : w[9]);
  row.Append(" ");
  row.Append(RealText(RowVotes(w), 1, 2));
  return row;
}

}  // namespace

void ConvertVoteAndStatus(Run& run) {
  const int rows = run.PlayerCount - 1;

  run.Source.Rewind();
  if (!FindStatusTable(run.Source, run.FoundLine)) Fail(103);
  Real48 own_votes;
  Real48 total_votes;
  for (int i = 0; i < rows; ++i) {
    run.Source.ReadLine(run.CurrentLine);
    SplitWords(run.CurrentLine, run.Words);
    const Real48 votes = RowVotes(run.Words);
    total_votes = StoreReal(RealValue(total_votes) + RealValue(votes));
    if (run.Words[1] == run.RaceName.view()) own_votes = votes;
  }
  WriteLine(run, "\t\tYour vote:");
  WriteLine(run, "");
  WriteLine(run, "R   V");
  WriteLine(run, std::string(run.RaceName.view()) + " " + RealText(own_votes, 1, 2));
  WriteLine(run, "");
  WriteLine(run, "\t\tStatus of Players (total " + RealText(total_votes, 1, 2) + " votes)");
  WriteLine(run, "");

  run.Source.Rewind();
  if (!FindStatusTable(run.Source, run.FoundLine)) Fail(103);
  WriteLine(run, std::string(run.FoundLine.view()) + " V");
  for (int i = 0; i < rows; ++i) {
    run.Source.ReadLine(run.CurrentLine);
    SplitWords(run.CurrentLine, run.Words);
    WriteLine(run, StatusRow(run.Words, run.RaceName));
  }
  WriteLine(run, "Unidentyfied  0 0 0 0 0 0 0 War 0");
  WriteLine(run, "");
}

}  // namespace orv
