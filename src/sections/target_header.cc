// The target report's five header lines: the playing field's size, read
// below the text map, and the number of planets and of players, counted in
// the status table. Rewinds the source report when done.
#include "sections/sections.h"
#include "sections/tables.h"

namespace orv {

namespace {

// The target's field: twice the source's, and a margin around it.
constexpr int kTargetSizeFactor = 2;
constexpr int kTargetSizeMargin = 10;

}  // namespace

void WriteTargetHeader(Run& run) {
  SourceReport& source = run.Source;
  if (!FindStatusTable(source)) Fail(99);
  // The lines after the column letters up to and including the first empty one.
  std::string_view row;
  do {
    run.PlayerCount = static_cast<std::int16_t>(run.PlayerCount + 1);
    row = source.NextLine();
  } while (!row.empty());

  if (!FindLineAt(source, kDashLine, 1, SearchFrom::kFirstLine)) Fail(100);
  if (!FindLineAt(source, kDashLine, 1, SearchFrom::kCurrentLine)) Fail(100);
  std::string_view size = WordAt(source.NextLine(), 2);
  size = size.substr(0, size.find_first_of(".,"));
  run.SourceSize = static_cast<std::int16_t>(ToInt(size));
  run.TargetSize =
      static_cast<std::int16_t>(kTargetSizeFactor * run.SourceSize + kTargetSizeMargin);

  std::string line = "\t";
  line += run.RaceName.View();
  line += " Report for Orvane KVAR ";
  line += run.GameName.View();
  line += " Turn ";
  line += IntText(run.TurnNumber);
  line += " Dez comz adnaznachna";
  WriteLine(run, line);
  line = "\t\tOrvane KVAR version 3.xx convertion by ";
  line += kAuthor;
  WriteLine(run, line);
  WriteLine(run, "");
  line = "\t\t\tSize: ";
  line += IntText(run.TargetSize);
  line += "  Planets: ";
  line += IntText(run.Planets.Count());
  line += "  Players: ";
  line += IntText(run.PlayerCount);
  WriteLine(run, line);
  WriteLine(run, "");
  source.Rewind();
}

}  // namespace orv
