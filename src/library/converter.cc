// The library's entry point on the in-memory conversion: the request's
// fields become its input, its result the library's.
#include <orv2kvar/converter.h>

#include <chrono>

#include "convert/in_memory.h"
#include "text/source_forms.h"

namespace orv2kvar {
namespace {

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
    // The map the run reads: GAME.map, GAME the report's game, found as the
    // run finds it. A report without a header line stops before any map.
    if (const auto header = orv::ReadReportHeader(request.Source)) {
      input.MapFiles[header->Game + ".map"] = *request.Map;
    }
  }
  input.Key = request.Key ? *request.Key : -1;
  input.Options.RandomSeed = request.Seed;
  switch (request.Prompt) {
    case MapPrompt::kAsk:
      input.Options.Prompt = orv::MapPrompt::kAsk;
      break;
    case MapPrompt::kBuild:
      input.Options.Prompt = orv::MapPrompt::kBuild;
      break;
    case MapPrompt::kStop:
      input.Options.Prompt = orv::MapPrompt::kStop;
      break;
  }
  if (!request.Seed) input.TimeOfDay = TimeOfDay();

  orv::MemoryResult memory = orv::ConvertInMemory(input);
  ConvertResult result;
  result.Console = std::move(memory.Console);
  result.Status = static_cast<ExitStatus>(memory.Status);
  result.TargetName = std::move(memory.TargetName);
  result.Target = std::move(memory.Target);
  result.MapName = std::move(memory.MapName);
  result.Map = std::move(memory.Map);
  result.KeyRead = memory.KeyReadAfter.has_value();
  return result;
}

const char* Version() noexcept { return ORV2KVAR_VERSION_STRING; }

}  // namespace orv2kvar
