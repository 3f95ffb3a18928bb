// The target report's five header lines: the playing field's size, read
// below the text map, and the number of planets and of players, counted in
// the status table.
#include "sections/sections.h"
#include "sections/tables.h"
#include "text/report_shape.h"

namespace orv {

namespace {

// The target's field: twice the source's, and a margin around it.
constexpr int kTargetSizeFactor = 2;
constexpr int kTargetSizeMargin = 10;

}  // namespace

void WriteTargetHeader(Run& run) {
  SourceReport& source = run.Source;
  if (!FindStatusTable(source)) Fail(99);
  // The lines after the column letters up to and including the first empty
  // one: the player rows and one more, the rows of the target's status table.
  std::int16_t status_rows = 0;
  std::string_view row;
  do {
    status_rows = static_cast<std::int16_t>(status_rows + 1);
    row = source.NextLine();
  } while (!row.empty());
  run.PlayerCount = status_rows;

  if (!FindLineAt(source, kDashLine, 1, SearchFrom::kFirstLine)) Fail(100);
  if (!FindLineAt(source, kDashLine, 1, SearchFrom::kCurrentLine)) Fail(100);
  std::string_view size = WordAt(source.NextLine(), 2);
  size = size.substr(0, size.find_first_of(".,"));
  run.SourceSize = static_cast<std::int16_t>(ToInt(size));
  run.TargetSize =
      static_cast<std::int16_t>(kTargetSizeFactor * run.SourceSize + kTargetSizeMargin);

  std::string line = "\t";
  line += run.RaceName.View();
  line += kConvertedTitle;
  line += run.GameName.View();
  line += " Turn ";
  line += IntText(run.TurnNumber);
  line += " Dez comz adnaznachna";
  WriteLine(run, line);
  line = kConvertedSecondLine;
  line += "3.xx convertion by ";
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
}

}  // namespace orv
