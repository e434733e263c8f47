/*
 * Builds a shell command for the program, runs it through popen and gathers its output and exit
 * code; scriptRuns cuts a script file into the pieces that separate runs take. Paths and arguments
 * are joined unquoted, so they must hold nothing the shell would split or expand.
 */
#include "tests/support/ProgramRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

namespace zorbe::test {

namespace fs = std::filesystem;

fs::path programPath() { return fs::path(ZORBE_DEFAULT_BUNDLE_DIR).parent_path() / "shell" / "zorbe"; }

fs::path e2eFile(const std::string& name) { return fs::path(ZORBE_SOURCE_DIR) / "tests" / "e2e" / name; }

std::string programArguments(const fs::path& root, int port, const fs::path& script) {
  return "--root " + root.string() + " --service http://127.0.0.1:" + std::to_string(port) + " --script " +
         script.string();
}

ProgramRun runProgram(const std::string& arguments, const ProgramRunOptions& options) {
  std::string command;
  if (!options.directory.empty()) command += "cd " + options.directory.string() + " && ";
  if (options.quiet) command += "ZORBE_LOG_LEVEL=off ";
  command += programPath().string() + " " + arguments + " 2>&1";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    run.output = "popen failed";
    return run;
  }
  char buffer[4096];
  // Drained to the end before pclose, which closes the pipe and would cut off a program still
  // writing.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ProgramRun runProgramIn(const fs::path& folder, const fs::path& script, int port) {
  return runProgram("--web-engine headless " + programArguments(folder / "sandbox", port, script),
                    {.directory = folder, .quiet = true});
}

std::vector<std::string> scriptRuns(const fs::path& script) {
  std::ifstream in(script);
  std::vector<std::string> runs(1);
  for (std::string line; std::getline(in, line);) {
    runs.back() += line + "\n";
    if (line == "quit") runs.emplace_back();
  }
  // After a closing quit line the last piece is empty and is dropped: "a", "quit", "b", "quit"
  // give two runs, an empty or unreadable file none.
  if (runs.back().empty()) runs.pop_back();
  return runs;
}

}  // namespace zorbe::test
