#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/StandinFixture.h"
#include "tests/support/TestSandbox.h"
#include "tests/support/UiTest.h"

namespace zorbe {
class AppDelegate;
class User;
}  // namespace zorbe

namespace zorbe::test {

// The whole application for a test: a fresh sandbox, the stand-in service on loopback, a manual
// clock, and launches of the real start-up. restart() drops everything a process would lose, so
// the next launch reads the stores from disk like a new start of the program.
class AppTest : public UiTest {
 protected:
  AppTest();
  ~AppTest() override;

  // Runs the start-up with these launch options and lets the main queue settle.
  std::shared_ptr<AppDelegate> launch(
      const nlohmann::ordered_json& options = nlohmann::ordered_json::object());
  // Forgets the process's state (global state, stores in memory, windows, kits).
  void restart();
  // Runs the main loop until `done` (background requests included); false after 10 s.
  bool waitFor(const std::function<bool()>& done);
  // Waits until no sign-in is under way and neither the global queues nor the main loop has work
  // left (the clock is not moved).
  void settleSignIn();

  // The window's root controller now.
  std::shared_ptr<platform::ViewController> root() const;
  // The overlay's text, or empty when none is showing.
  static std::string overlayText();
  // How often each notification was posted since the test began.
  int posted(const std::string& name) const;
  // A fresh account at the stand-in; returns its id.
  std::string addAccount(const std::string& userName, const std::string& password,
                         const std::string& gradeID = "7");
  // Makes the launch counter pass the guide.
  void skipGuide();

  TestSandbox sandbox;
  StandinFixture standin;
  std::shared_ptr<AppDelegate> delegate;

 private:
  std::shared_ptr<std::vector<std::string>> posts_ = std::make_shared<std::vector<std::string>>();
  void observe();
};

}  // namespace zorbe::test
