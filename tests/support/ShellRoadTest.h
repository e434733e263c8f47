#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "content/Paper.h"
#include "startup/ShellSession.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe {
class PaperViewController;
}  // namespace zorbe

namespace zorbe::test {

// A road of the program run in-process through the shell's own session against the stand-in: a
// sandbox of its own, the demo pupil's sign-in, the synchronisation of a paper and the answering
// screen opened on it as the mission centre opens one. It counts the synchronisations that end
// (`endings_`); at its end it forgets what a process would lose.
class ShellRoadTest : public UiTest {
 protected:
  ShellRoadTest();
  ~ShellRoadTest() override;

  // What a process would lose, so that the next run starts as a new run of the program.
  static void forgetTheProcess();

  // The session's options: the sandbox under `root_`, the stand-in as the service.
  ShellOptions shellOptions() const;
  // Runs shell commands through the session's own command loop (they must succeed); what it printed.
  std::string run(ShellSession& session, const std::string& commands);
  // Runs the commands one line at a time, `settle` before each; a failing line ends the run with a
  // fatal failure. What they printed is added to `shown`.
  void runLines(ShellSession& session, const std::string& commands, const std::function<void()>& settle,
                std::string& shown);

  // Starts the session and signs the demo pupil in, unless the run signed in by itself with the
  // saved name and password; whether the pupil is signed in.
  bool startSignedIn(ShellSession& session);
  // Waits for the synchronisation under way to end.
  static bool synchronisationEnded();
  // Runs one synchronisation to its end; the stored paper of the demo pupil with `paperID` and its
  // questions, or null.
  std::shared_ptr<Paper> synchronisedPaper(const std::string& paperID);
  // Pushes the answering screen on a homework paper as the mission centre does: the main tab bar
  // hidden, the screen on the selected tab's navigation; null without them.
  static std::shared_ptr<PaperViewController> openPaper(const std::shared_ptr<Paper>& paper);
  // All of it: starts the session signed in, waits for the sign-in's synchronisation, runs one
  // that brings the paper and opens the answering screen on it; null where a step failed.
  std::shared_ptr<PaperViewController> openPaper(ShellSession& session, const std::string& paperID);

  // Whether the screen's pages have loaded (their documents are read off the main thread, which the
  // manual clock does not wait for).
  static bool pagesLoaded(const PaperViewController& screen);
  // Lets the screen's pages load and the work under way off the main thread end.
  static void settle(const PaperViewController& screen);

  StandinFixture standin_;
  std::filesystem::path root_;
  int endings_ = 0;
};

}  // namespace zorbe::test
