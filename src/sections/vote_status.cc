// Vote and status of players: reads the Status of Players table from the top
// of the source report, twice, once to add up the votes for the vote block and the
// total, once to write the rows with their votes and the fixed unidentified row.
// Leaves the report just after the last row read.
#include <string_view>

#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

namespace {

// A race's votes: its P column (word 6) in thousands.
constexpr int kPerVote = 1000;

Real48 RowVotes(const WordViews& words) {
  return StoreReal(RealValue(ToReal(words[6])) / ExtendedReal(kPerVote));
}

// A status row with the race's votes after it, cut at 255 characters. The own
// race's relation column holds a hyphen instead.
Text StatusRow(const WordViews& w, std::string_view race_name) {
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
  const int rows = SourcePlayerRows(run);

  if (!FindStatusTable(run.Source)) Fail(103);
  Real48 own_votes;
  Real48 total_votes;
  WordViews words;
  for (int i = 0; i < rows; ++i) {
    SplitWords(run.Source.NextLine(), words);
    const Real48 votes = RowVotes(words);
    total_votes = StoreReal(RealValue(total_votes) + RealValue(votes));
    if (words[1] == run.RaceName.View()) own_votes = votes;
  }
  WriteLine(run, "\t\tYour vote:");
  WriteLine(run, "");
  WriteLine(run, "R   V");
  WriteLine(run, std::string(run.RaceName.View()) + " " + RealText(own_votes, 1, 2));
  WriteLine(run, "");
  WriteLine(run, "\t\tStatus of Players (total " + RealText(total_votes, 1, 2) + " votes)");
  WriteLine(run, "");

  run.Source.Rewind();
  const FoundLine columns = FindStatusTable(run.Source);
  if (!columns) Fail(103);
  WriteLine(run, {*columns, " V"});
  for (int i = 0; i < rows; ++i) {
    SplitWords(run.Source.NextLine(), words);
    WriteLine(run, StatusRow(words, run.RaceName));
  }
  WriteLine(run, "Unidentyfied  0 0 0 0 0 0 0 War 0");
  WriteLine(run, "");
}

}  // namespace orv
