// The test toolkit: a run over given report text, for the steps and the
// planet layer, and a whole conversion in memory of given report bytes.
//
// A StepRun has no host: what the steps write stays in memory, the random
// seed is fixed, and a step that ends the run gives its status instead of
// throwing. Example:
//   StepRun r("Status of Players\nN D W S C P I # R\nHumans\n\n");
//   EXPECT_EQ(r.Do(ConvertVoteAndStatus), 103);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/in_memory.h"
#include "core/run.h"
#include "support/crlf.h"

namespace orv {

class StepRun : public RunOutlet {
 public:
  // A run over `report`, written with LF line ends (made CR LF), standing at
  // its first line.
  explicit StepRun(std::string_view report = "") { Load(report); }

  // Takes a new report, written with LF line ends, as it stands.
  void Load(std::string_view report) { run_->Source.Load(WithCrLf(report)); }
  // Takes a report's bytes as they are, CR LF or not.
  void LoadBytes(std::string bytes) { run_->Source.Load(std::move(bytes)); }

  orv::Run& run() { return *run_; }
  SourceReport& Source() { return run_->Source; }
  PlanetTables& Planets() { return run_->Planets; }

  // Names planets 1, 2, ... at no position.
  void NamePlanets(const std::vector<std::string>& names) {
    Planets().SetCount(static_cast<std::int16_t>(names.size()));
    for (std::size_t k = 0; k < names.size(); ++k) {
      Planets().SetPlanet(static_cast<std::int16_t>(k + 1), names[k], {});
    }
  }

  // Calls `step` on the run: 0 when it returns, else the status it ended
  // the run with (its console line in FailLine).
  template <typename Step>
  int Do(Step step) {
    try {
      step(*run_);
      return 0;
    } catch (const RunError& e) {
      FailLine = e.Line;
      return e.Status;
    }
  }

  // The target report written so far, CR LF line ends as written.
  std::string Target() const {
    return written_ + run_->TargetBuffer.substr(0, run_->TargetBuffered);
  }
  // The same lines, each without its CR LF.
  std::vector<std::string> TargetLines() const {
    std::vector<std::string> lines;
    const std::string t = Target();
    for (std::size_t at = 0; at < t.size();) {
      const std::size_t end = t.find("\r\n", at);
      lines.push_back(t.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // The next line the report would give, as a copy.
  std::string NextLine() { return std::string(run_->Source.NextLine()); }

  std::uint64_t Seed = 1;  // what each own group table is seeded with
  std::string FailLine;

  void WriteTarget(std::string_view bytes) override { written_ += bytes; }
  std::uint64_t RandomSeed() override { return Seed; }

 private:
  std::unique_ptr<orv::Run> run_ = std::make_unique<orv::Run>(*this);  // large for a stack
  std::string written_;
};

// A whole conversion in memory of the report `bytes` (see WithCrLf) named
// "r.rep", with the given map files, target name and key: console, status,
// target and map come back. The random numbers are seeded with 1.
inline MemoryResult ConvertBytes(std::string bytes, std::map<std::string, std::string> maps = {},
                                 std::optional<std::string> target = "out.rep", int key = -1) {
  MemoryInput input;
  input.SourceName = "r.rep";
  input.SourceBytes = std::move(bytes);
  input.TargetName = std::move(target);
  input.MapFiles = std::move(maps);
  input.Key = key;
  input.Options.RandomSeed = 1;
  return ConvertInMemory(input);
}

}  // namespace orv
