// Converts turn 0 of the game Alpha, which builds the game's map, then
// turn 1 with that map, all in memory, and writes the two target reports
// and the map into a folder.
//
//   convert_turns EXAMPLES_DIR OUT_DIR
//
// EXAMPLES_DIR holds turn0.rep and turn1.rep. Prints each run's console
// lines; exits with 1 when a run does not end as it should.
#include <orv2kvar/converter.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

std::string ReadWholeFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteWholeFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out.flush());
}

bool Check(bool ok, const std::string& what) {
  if (!ok) std::cerr << "convert_turns: " << what << '\n';
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: convert_turns EXAMPLES_DIR OUT_DIR\n";
    return 2;
  }
  const std::string examples = argv[1], out = argv[2];
  std::string map;  // Alpha.map, as the runs leave it
  // The library linked is the one the header belongs to.
  bool ok =
      Check(std::string(orv2kvar::Version()) == ORV2KVAR_VERSION_STRING,
            std::string("library ") + orv2kvar::Version() + ", header " + ORV2KVAR_VERSION_STRING);
  for (const char* turn : {"turn0.rep", "turn1.rep"}) {
    orv2kvar::ConvertRequest request;
    request.Source = ReadWholeFile(examples + "/" + turn);
    request.SourceName = turn;
    if (!map.empty()) request.Map = map;
    request.Seed = 1;
    const orv2kvar::ConvertResult result = orv2kvar::ConvertReport(request);
    for (const std::string& line : result.Console) std::cout << line << '\n';

    ok &= Check(result.Status == orv2kvar::kDone,
                std::string(turn) + ": status " + std::to_string(result.Status));
    ok &= Check(!result.KeyRead, std::string(turn) + ": the run asked for a key");
    ok &= Check(result.Target.has_value(), std::string(turn) + ": no target report");
    if (result.Target) {
      ok &= Check(WriteWholeFile(out + "/" + result.TargetName, *result.Target),
                  "cannot write " + result.TargetName);
    }
    // Turn 0 builds the map, turn 1 places the planets it shows on it.
    ok &= Check(result.Map.has_value(), std::string(turn) + ": no new map");
    if (result.Map) map = *result.Map;
  }
  ok &= Check(WriteWholeFile(out + "/Alpha.map", map), "cannot write Alpha.map");
  return ok ? 0 : 1;
}
