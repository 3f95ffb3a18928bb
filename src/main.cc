// orv2kvar: converts an Orvane turn report of the 3.5x/VX layout into the
// KVAR layout, keeping the game's planet numbers in a map file.
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/system_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  SystemHost host;
  return RunConverter(host, args);
}
