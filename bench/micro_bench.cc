// Micro-benchmarks of the conversions and searches that a run repeats for
// every line or number of the source report.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "numbers/real48.h"
#include "text/report.h"
#include "text/text.h"

namespace orv {
namespace {

// Numbers as the report writes them: coordinates, sizes, votes, tiny and
// exponent forms.
const std::vector<std::string> kNumberTexts = {"123.45", "20.00", "1523.40", "0.005", "99999.99",
                                               "7",      "-2.5",  "1e2",     "0.80",  "250000.00"};

// Each iteration converts one text and moves to the next, so the reported rate is numbers per
// second averaged over the mix of short, long and exponent forms.
void BM_ToReal(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ToReal(kNumberTexts[i]));
    if (++i == kNumberTexts.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToReal);

// The reals are made before the timed loop, so neither ToReal nor the divisions count towards the
// time of RealText.
void BM_RealText(benchmark::State& state) {
  std::vector<Real48> reals;
  for (const std::string& s : kNumberTexts) reals.push_back(ToReal(s));
  const ExtendedReal ten(10);
  // 15234 / 10 / 1000 gives 1.5234.
  reals.push_back(StoreReal(ExtendedReal(15234) / ten / ExtendedReal(1000)));  // a vote
  // 200 / 80 * 77.2 gives 193, worked out in ExtendedReal and narrowed once by StoreReal.
  reals.push_back(StoreReal(ExtendedReal(200) / ExtendedReal(80) *
                            (ExtendedReal(772) / ten)));  // a map position
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RealText(reals[i], 1, 2));
    if (++i == reals.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealText);

void BM_SplitWords(benchmark::State& state) {
  const std::string line =
      "Terra        20.00    30.00    1000.00    1100.00    1050.00    10.00    Scout        0.00  "
      " 0.00   0.00";
  // Declared outside the loop, so every call is handed the same list, not a newly constructed one.
  WordList words;
  for (auto _ : state) {
    SplitWords(line, words);
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_SplitWords);

// A report of `rows` group rows with the line the search looks for last but
// one, so that every search reads the whole report once.
std::string ReportWith(std::string_view wanted, int rows) {
  std::string bytes = "Orvane game Bench turn 12 Report for Humans\r\n\r\n";
  for (int i = 0; i < rows; ++i) {
    // Row numbers run from 1 to 200 and start again: i = 199 writes 200, i = 200 writes 1.
    bytes += std::to_string(i % 200 + 1);
    bytes +=
        "    Hawk         10.00  1.50   4.50   1.00   -      0.00   Terra        2    Pebble\r\n";
  }
  // The wanted line gets its line end from the start of the next append.
  bytes += wanted;
  bytes += "\r\nSize:  200.00    Planets: 6    Players: 3\r\n";
  return bytes;
}

constexpr int kRows = 20000;

// The report is built outside the timed loop; each pass times one rewind and one search. `search`
// takes the SourceReport and returns a FoundLine that tests false on a miss.
template <typename Search>
void RunSearch(benchmark::State& state, std::string_view wanted, Search search) {
  SourceReport report(ReportWith(wanted, kRows));
  const std::int64_t bytes = static_cast<std::int64_t>(ReportWith(wanted, kRows).size());
  for (auto _ : state) {
    // Without this, a search that goes on from the current line would start where the last pass
    // left the report.
    report.Rewind();
    const FoundLine line = search(report);
    // A miss is reported as an error, so a search that stops matching cannot pass for a fast one.
    if (!line) state.SkipWithError("not found");
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

// The group rows hold only a single dash, so none of them equals the 80 sought here.
void BM_FindLineAt(benchmark::State& state) {
  const std::string dashes(80, '-');
  RunSearch(state, dashes,
            [&](SourceReport& r) { return FindLineAt(r, dashes, 1, SearchFrom::kFirstLine); });
}
BENCHMARK(BM_FindLineAt);

// The closing Size line also contains "Planets", but not at its end.
void BM_FindLineEnd(benchmark::State& state) {
  RunSearch(state, "\t\tHumans Planets",
            [](SourceReport& r) { return FindLineEnd(r, "Planets", SearchFrom::kCurrentLine); });
}
BENCHMARK(BM_FindLineEnd);

// The key has no spaces, yet has to match the start of "Battle at Terra".
void BM_FindSectionFromStart(benchmark::State& state) {
  RunSearch(state, "Battle at Terra",
            [](SourceReport& r) { return FindSectionFromStart(r, "Battleat"); });
}
BENCHMARK(BM_FindSectionFromStart);

// Here the wanted line also begins with two tabs that the key leaves out.
void BM_FindNextSection(benchmark::State& state) {
  RunSearch(state, "\t\tStatus of Players",
            [](SourceReport& r) { return FindNextSection(r, "StatusofPlayers"); });
}
BENCHMARK(BM_FindNextSection);

}  // namespace
}  // namespace orv
