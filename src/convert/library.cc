// The library's entry point on the in-memory conversion: the request's
// fields become its input, its result the library's.
#include <orv2kvar/converter.h>

#include <chrono>

#include "convert/in_memory.h"
#include "text/report.h"
#include "text/source_forms.h"
#include "text/text.h"

namespace orv2kvar {
namespace {

// The name of the map file that the run will read: GAME.map, GAME being
// word 3 of the header line, found as the run finds it, in the report as the
// run reads it (line ends mended, a mail message's report part). Empty when
// the report has no header line, and the run stops before it reads a map.
std::string MapFileName(const std::string& source) {
  orv::PreparedSource prepared = orv::PrepareSource(source);
  orv::SourceReport report(prepared.Bytes ? std::move(*prepared.Bytes) : source);
  orv::WordList words;
  while (!report.AtEnd()) {
    orv::SplitWords(report.NextLine(), words);
    if (words[1] == "Orvane" && words[6] == "Report") return std::string(words[3]) + ".map";
  }
  return {};
}

unsigned long long TimeOfDay() {
  using namespace std::chrono;
  return static_cast<unsigned long long>(
      duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

ConvertResult ConvertReport(const ConvertRequest& request) {
  orv::MemoryInput input;
  input.SourceName = request.SourceName;
  input.SourceBytes = request.Source;
  input.TargetName = request.TargetName;
  if (request.Map) {
    const std::string name = MapFileName(request.Source);
    if (!name.empty()) input.MapFiles[name] = *request.Map;
  }
  input.Key = request.Key ? *request.Key : -1;
  input.Options.RandomSeed = request.Seed;
  if (!request.Seed) input.TimeOfDay = TimeOfDay();

  orv::MemoryResult memory = orv::ConvertInMemory(input);
  ConvertResult result;
  result.Console = std::move(memory.Console);
  result.Status = memory.Status;
  result.TargetName = std::move(memory.TargetName);
  result.Target = std::move(memory.Target);
  result.MapName = std::move(memory.MapName);
  result.Map = std::move(memory.Map);
  result.KeyRead = memory.KeyReadAfter.has_value();
  return result;
}

}  // namespace orv2kvar
