// orv2kvar: converts an Orvane turn report of the 3.5x/VX layout into the
// KVAR layout, keeping the game's planet numbers in a map file.
#include <csignal>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "cli/system_host.h"
#include "convert/convert.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // Past a file-size limit a write then fails with "File too large" (exit 74)
  // instead of the signal ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
  // The console gets the same bytes on every system: each line ends in a
  // bare LF, not the CR LF a text-mode stream would make of it. Input is
  // read byte for byte too, so that a redirected CR or Ctrl-Z reaches the
  // key prompt as it is.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  orv::SystemHost host;
  return orv::ConvertReport(host, args);
}
