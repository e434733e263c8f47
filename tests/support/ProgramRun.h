#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorbe::test {

// Runs of the built `zorbe` program, as the end-to-end tests make them.

// The program, which the build puts next to its bundle folder.
std::filesystem::path programPath();
// A file of the end-to-end tests' folder in the source tree (their scripts).
std::filesystem::path e2eFile(const std::string& name);

struct ProgramRun {
  int status = -1;     // the exit code; -1 when the program did not exit by itself or did not start
  std::string output;  // standard output and error together
};
struct ProgramRunOptions {
  std::filesystem::path directory = {};  // where the program runs (its shots land there); empty: here
  bool quiet = false;                    // its log off
};
// "--root ROOT --service http://127.0.0.1:PORT --script SCRIPT": a sandbox, the stand-in on this
// port, a script.
std::string programArguments(const std::filesystem::path& root, int port,
                             const std::filesystem::path& script);
// Runs the program with these arguments to its end.
ProgramRun runProgram(const std::string& arguments, const ProgramRunOptions& options = {});
// The program in `folder` (where its shots land, its sandbox below it) with the headless web engine
// and its log off, against the stand-in on `port`.
ProgramRun runProgramIn(const std::filesystem::path& folder, const std::filesystem::path& script, int port);

// The runs of a script, each up to and with its `quit` line.
std::vector<std::string> scriptRuns(const std::filesystem::path& script);

}  // namespace zorbe::test
