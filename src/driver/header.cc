// The target report's five header lines: the playing field's size, read
// below the text map, and the number of planets and of players, counted in
// the status table. Rewinds the source report when done.
#include "sections/sections.h"

namespace {

const std::string_view kDashes(
    "--------------------------------------------------------------------------------");

}  // namespace

void WriteTargetHeader(Run& run) {
  SourceReport& source = run.Source;
  if (!FindNextSection(source, "StatusofPlayers", run.FoundLine)) Fail(99);
  if (!FindNextSection(source, "NDWSCPI#R", run.FoundLine)) Fail(99);
  // The lines after the column letters up to and including the first empty one.
  do {
    run.PlayerCount = static_cast<std::int16_t>(run.PlayerCount + 1);
    source.ReadLine(run.CurrentLine);
  } while (!run.CurrentLine.empty());

  if (!FindLineAt(source, kDashes, 1, true, run.FoundLine)) Fail(100);
  if (!FindLineAt(source, kDashes, 1, false, run.FoundLine)) Fail(100);
  source.ReadLine(run.CurrentLine);
  SplitWords(run.CurrentLine, run.Words);
  std::string_view size = run.Words[2];
  size = size.substr(0, size.find_first_of(".,"));
  run.SourceSize = static_cast<std::int16_t>(ToInt(size));
  run.TargetSize = static_cast<std::int16_t>(2 * run.SourceSize + 10);

  WriteLine(run, "\t" + std::string(run.RaceName.view()) + " Report for Orvane KVAR " +
                     std::string(run.GameName.view()) + " Turn " + IntText(run.TurnNumber) +
                     " Dez comz adnaznachna");
  WriteLine(run, "\t\tOrvane KVAR version 3.xx convertion by " + std::string(kAuthor));
  WriteLine(run, "");
  WriteLine(run, "\t\t\tSize: " + IntText(run.TargetSize) +
                     "  Planets: " + IntText(run.Planets.PlanetCount) +
                     "  Players: " + IntText(run.PlayerCount));
  WriteLine(run, "");
  source.Rewind();
}
