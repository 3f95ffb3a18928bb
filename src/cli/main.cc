// orv2kvar: converts an Orvane turn report of the 3.5x/VX layout into the
// KVAR layout, keeping the game's planet numbers in a map file.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "cli/system_host.h"
#include "convert/command_line.h"
#include "convert/convert.h"
#include "convert/file_names.h"

namespace {

constexpr int kStatusOutOfMemory = 74;

// What the program says when memory runs out before a run can say more.
const char* out_of_memory_line = "Out of memory";
std::FILE* console = stdout;  // stderr when the target is the standard output
orv::Host* running_host = nullptr;

void SayOutOfMemory() {
  std::fputs(out_of_memory_line, console);
  std::fputc('\n', console);
  std::fflush(console);
}

// Called when an allocation fails. A run ends through std::bad_alloc, with
// its own line; but the exception itself needs a little memory, and with
// none left throwing it would abort the program. Then the program ends
// here, as a killed run would, only with its line said and its lock given
// back.
void OnOutOfMemory() {
  constexpr std::size_t kRoomToThrow = 4096;
  if (void* room = std::malloc(kRoomToThrow)) {
    std::free(room);
    throw std::bad_alloc();
  }
  if (running_host != nullptr) running_host->UnlockFile();
  SayOutOfMemory();
  std::_Exit(kStatusOutOfMemory);
}

#if defined(_WIN32)
// On Windows "NAME:STREAM" names a stream of the file NAME, and
// "turn0.rep Alpha.map::$DATA" would write the report into the map: such a
// source or target is a usage error.
void RefuseFileStreams(orv::CommandLine& command) {
  if (command.What != orv::CommandLine::Action::kConvert) return;
  const char* const roles[] = {"source report", "target report"};
  // Every FILE of --each is a source.
  const std::size_t names = command.Each ? command.Files.size() : 2;
  for (std::size_t i = 0; i < command.Files.size() && i < names; ++i) {
    if (!orv::NamesFileStream(command.Files[i])) continue;
    command.What = orv::CommandLine::Action::kUsageError;
    command.Error = std::string("Cannot use ") + roles[i < 2 && !command.Each ? i : 0] + " " +
                    command.Files[i] +
                    ": a \":\" that follows no drive letter names a stream of a file";
    return;
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OnOutOfMemory);
#ifdef SIGXFSZ
  // Past a file-size limit a write then fails with "File too large" (exit 74)
  // instead of the signal ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGPIPE
  // A reader of the console or of the target on the standard output that
  // goes away makes writing fail (exit 74) instead of ending the run
  // half-way without a word.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::string line;
  try {
    orv::SystemHost host;
    const std::vector<std::string> args = orv::SystemHost::Arguments(argc, argv);
    orv::CommandLine command = orv::ParseCommandLine(args);
#if defined(_WIN32)
    RefuseFileStreams(command);
#endif
    if (!command.Files.empty() && !command.Each) {
      line = "Out of memory while converting " + orv::SourceShownName(command.Files[0]);
      out_of_memory_line = line.c_str();
    }
    if (!command.Each && command.Files.size() >= 2 && command.Files[1] == orv::kStandardStream) {
      console = stderr;
    }
    running_host = &host;
    const int status = orv::ConvertCommand(host, command);
    running_host = nullptr;
    return host.FinalStatus(status);
  } catch (const std::bad_alloc&) {
    // Only before the run begins: the run itself ends with its own line.
    SayOutOfMemory();
    return kStatusOutOfMemory;
  }
}
