/*
 * Resets the shared application and the animation recording around a test, and clears popups and
 * progress displays after it.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"

namespace zorbe::test {

UiTest::UiTest() {
  platform::Application::shared().resetForTesting();
  platform::View::clearAnimationLog();
  platform::View::setRecordsAnimations(true);
}

UiTest::~UiTest() {
  platform::ButtonPopup::dismissAllForTesting();
  platform::ProgressHUD::dismiss();
  platform::Application::shared().resetForTesting();
  // Comes after the dismissals and the reset, so that work they leave on the main loop runs here
  // and not in a later test.
  platform::RunLoop::main().runPending();
  platform::View::setRecordsAnimations(false);
}

void UiTest::advance(double seconds) {
  time.advance(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
}

void UiTest::runPending() { platform::RunLoop::main().runPending(); }

}  // namespace zorbe::test
