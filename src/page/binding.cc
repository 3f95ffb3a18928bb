// The page's way into the converter: plain C functions that the page's
// script calls in the WebAssembly module. An input is set up piece by piece,
// converted in one call, and its result read back piece by piece; the result
// stays until the next conversion, or until the next source report is set.
//
// Names are UTF-8 texts ending in a zero byte; bytes are a pointer into the
// module's memory and a length. A size of -1 says "none".
#include <emscripten/emscripten.h>
#include <emscripten/heap.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/each.h"
#include "convert/in_memory.h"
#include "text/mail_message.h"
#include "text/source_forms.h"
#include "text/text.h"

namespace orv {
namespace {

MemoryInput input;
MemoryResult result;
// The source report, kept for every run until the next one replaces it: a
// run again with the answer to the map prompt reads the same bytes.
std::string source_name;
std::unique_ptr<char[]> source_bytes;
std::size_t source_size = 0;
std::string header_game;
int header_turn = 0;
// The reports of several put in order, as the command line's --each orders
// them: their games and turns as added, and the order made of them.
std::vector<ReportKey> order_keys;
std::vector<std::size_t> order;

std::string Bytes(const char* data, std::size_t size) {
  return size == 0 ? std::string() : std::string(data, size);
}

int SizeOf(const std::optional<std::string>& bytes) {
  return bytes ? static_cast<int>(bytes->size()) : -1;
}

}  // namespace

extern "C" {

// Starts a new input: no target name, no map files. The source report
// stays.
EMSCRIPTEN_KEEPALIVE void ClearInput() { input = MemoryInput{}; }

// The source report, by its name: makes room for its `size` bytes, left as
// they are (not cleared), and returns where the page writes them; every run
// reads them there, with no copy, until the next report takes their place.
// The memory is first grown once to what a run of that size needs (the
// report, its line index, a mended copy of it, the target and room to spare;
// pages never touched cost nothing), rather than step by step as the run
// allocates; where it cannot grow that far, it grows as the run goes.
// Returns null when there is no room for the report.
EMSCRIPTEN_KEEPALIVE char* SourceReportBuffer(const char* name, std::size_t size) {
  const std::size_t limit = emscripten_get_heap_max();
  constexpr std::size_t kSpare = std::size_t{32} << 20;
  // The last run's result (its target as large as its report) has been
  // read by now: its memory goes to this report's run.
  result = MemoryResult{};
  source_bytes.reset();
  source_size = 0;
  const std::size_t wanted = size < (limit - kSpare) / 4 ? 4 * size + kSpare : limit;
  if (wanted > emscripten_get_heap_size()) emscripten_resize_heap(wanted);
  source_name = name;
  source_bytes.reset(new (std::nothrow) char[size == 0 ? 1 : size]);
  if (!source_bytes) return nullptr;
  source_size = size;
  return source_bytes.get();
}

// No source report: a run then finds none.
EMSCRIPTEN_KEEPALIVE void ClearSource() {
  source_name.clear();
  source_bytes.reset();
  source_size = 0;
}

// The second argument of the command line; without this call there is none.
EMSCRIPTEN_KEEPALIVE void SetTargetName(const char* name) { input.TargetName = name; }

// A map file beside the source report, by its file name (GAME.map).
EMSCRIPTEN_KEEPALIVE void AddMapFile(const char* name, const char* data, std::size_t size) {
  input.MapFiles[name] = Bytes(data, size);
}

// Converts with `key` as the answer to the map prompt (27 is ESC) and
// `time_of_day` (microseconds) as the clock. Returns the exit status.
EMSCRIPTEN_KEEPALIVE int RunConversion(int key, double time_of_day) {
  input.SourceName = source_name;
  input.HeldSource = std::string_view(source_bytes.get(), source_size);
  input.Key = key;
  input.TimeOfDay = static_cast<unsigned long long>(time_of_day);
  // The last result goes first, not once this run has made its own: both
  // at once would not fit in memory for a large report.
  result = MemoryResult{};
  // The run takes the input's map files over: the next run sets them anew.
  result = ConvertInMemory(std::move(input));
  input = MemoryInput{};
  return result.Status;
}

// Finds a report's header line as a run does (the first line before the
// last whose word 1 is "Orvane" and word 6 "Report", in the report as a run
// reads it: line ends mended, a mail message's report part) and keeps its game
// (word 3) and turn (word 5), so that the page knows which game's map a run
// takes before it runs, and in which order reports go. Returns 0 when the
// report has no header line.
EMSCRIPTEN_KEEPALIVE int ReadHeader(const char* data, std::size_t size) {
  const std::optional<ReportHeader> header = ReadReportHeader(std::string_view(data, size));
  if (!header) return 0;
  header_game = header->Game;
  header_turn = header->Turn;
  return 1;
}
EMSCRIPTEN_KEEPALIVE const char* GetHeaderGame() { return header_game.c_str(); }
EMSCRIPTEN_KEEPALIVE int GetHeaderTurn() { return header_turn; }

// The order of several reports: cleared, each report's game (`size` bytes;
// `known` 0 for a report with no header line, a game of its own) and turn
// added in the order chosen, then put in order; OrderedPlace(k) is then the
// place, among those added, of the report converted k-th (from 0).
EMSCRIPTEN_KEEPALIVE void ClearOrder() {
  order_keys.clear();
  order.clear();
}
EMSCRIPTEN_KEEPALIVE void AddToOrder(const char* game, std::size_t size, int known, int turn) {
  ReportKey key;
  if (known) key.Game = Bytes(game, size);
  key.Turn = static_cast<std::int16_t>(turn);
  order_keys.push_back(std::move(key));
}
EMSCRIPTEN_KEEPALIVE void PutInOrder() { order = OrderReports(order_keys); }
EMSCRIPTEN_KEEPALIVE int OrderedPlace(int k) {
  return static_cast<int>(order[static_cast<std::size_t>(k)]);
}

// 1 when the bytes (a report's start will do) begin as a mail message saved
// whole does, which a run reads with copies of its parts beside it: the page
// takes a smaller one of those than of a report.
EMSCRIPTEN_KEEPALIVE int LooksLikeMailMessage(const char* data, std::size_t size) {
  return LooksLikeMail(std::string_view(data, size)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int CountConsoleLines() { return static_cast<int>(result.Console.size()); }
EMSCRIPTEN_KEEPALIVE const char* GetConsoleLine(int index) {
  return result.Console.at(static_cast<std::size_t>(index)).c_str();
}

// The console lines printed when the run read the key; -1: it read none.
EMSCRIPTEN_KEEPALIVE int GetKeyReadAfter() {
  return result.KeyReadAfter ? static_cast<int>(*result.KeyReadAfter) : -1;
}

EMSCRIPTEN_KEEPALIVE const char* GetTargetName() { return result.TargetName.c_str(); }
EMSCRIPTEN_KEEPALIVE int GetTargetSize() { return SizeOf(result.Target); }
EMSCRIPTEN_KEEPALIVE const char* GetTargetData() {
  return result.Target ? result.Target->data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* GetMapName() { return result.MapName.c_str(); }
EMSCRIPTEN_KEEPALIVE int GetMapSize() { return SizeOf(result.Map); }
EMSCRIPTEN_KEEPALIVE const char* GetMapData() { return result.Map ? result.Map->data() : nullptr; }

}  // extern "C"
}  // namespace orv
