#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace zorbe::platform {

class ImagePickerController;
class NavigationController;
class TabBarController;
class ViewController;
class WebView;
class Window;

// Drives the screen as a person would and reads it as text: the shell's commands and the
// whole-road tests both go through it.
//   show                 print the visible screen (texts, picture names and ids)
//   tap TEXT | #id       tap the view with that text, picture name or id (else the http(s)
//                        link of that text in a shown page); a view that takes no taps passes
//                        the touch to the nearest view above it that follows raw touches
//   type #id TEXT        type TEXT into a text field or text view ("" types nothing); a date
//                        picker takes a day as yyyy-MM-dd; TEXT ending in \n then presses the
//                        field's return key
//   swipe left|right|up|down  swipe across the screen (a sheet's downward swipe closes it)
//   pan TEXT|#id DX DY   drag the view by (DX, DY), two finite numbers: a slider's thumb, a pan
//                        gesture, a view that follows raw touches (a finger from the view's
//                        centre) or a scroll view, whichever comes first from the view upwards
//   back                 go back one screen
//   tab N                choose tab N (counted from 1)
//   shake                shake the device (a shake motion begins and ends on the visible screen)
//   page [#id] NAME JSON the visible page sends the message NAME with the value JSON to its screen
//   link [#id] URL       a tap on a link to URL in the visible page (its delegate decides)
//   open NAME            push the screen NAME (made by `screenMaker`) on the visible navigation stack
//   scan TEXT            the visible scanner receives a camera frame holding the QR code TEXT
//                        (the sharing kit's share view is an action sheet: `tap 发送`, `tap 发送失败`
//                        or `tap 取消` plays the share's success, failure or cancel)
//   photo FILE|cancel    the open image picker is handed the picture in FILE (PNG or JPEG), or
//                        its person cancels
//   wait SECONDS         run the main loop for that long of clock time (0 to kLongestWait)
//   expect TEXT          fail unless TEXT is on the screen
//   shot [#id] FILE      write the visible screen, or the view #id alone, to FILE as a PNG picture
//                        at 2 pixels a point (ViewRasteriser; its texts need the font)
//   resign | activate    the application resigns or regains the active state (its notifications)
//   quit                 stop
// A command without its argument, with an argument where it takes none, or with one out of range
// (a negative, non-finite or too long wait, a tab that is not there, another swipe direction, a
// text that is not JSON) fails with a message, as does one whose target is not on the screen.
// Lines that are empty or start with "//" are skipped.
// The visible page of `page` and `link` is the web view #id, or else the first web view in paint
// order that shows a page, is visible and is not covered at its centre (a page beneath the others,
// as a question page is, before a pane laid over part of it). `show` prints each web view's title
// and what its page reported it shows (page=...), or, for a page without a page script, its text
// and its links (text=..., links=...); `expect` finds texts in those too.
class ScreenDriver {
 public:
  explicit ScreenDriver(std::ostream& out);

  // The longest `wait`, in seconds of clock time: one day.
  static constexpr double kLongestWait = 86400;

  struct Result {
    bool ok = true;
    bool quit = false;
    std::string error;
  };
  Result run(const std::string& line);
  // Runs every line; stops at the first failure or quit. Returns the exit status (0, or 1).
  int runScript(std::istream& in);

  // Pictures that mark a screen's own back button; `back` taps the visible one, else pops.
  std::vector<std::string> backButtonPictures{"back_n", "back_n.png"};
  // Makes the screen of `open NAME` (null for a name it does not know); set by the program.
  std::function<std::shared_ptr<ViewController>(const std::string& name)> screenMaker;
  // Shows a camera frame holding the QR code of the text to the visible running scanner; false
  // when none is on the screen.
  bool scan(const std::string& text);
  // The image picker the visible screens present (the deepest one); null when none is open.
  std::shared_ptr<ImagePickerController> visibleImagePicker();
  // Pushes the screen on the deepest visible navigation stack; false when there is none.
  bool push(const std::shared_ptr<ViewController>& screen);

  // Queries and gestures (also for tests).
  std::string screenText();
  bool screenContains(const std::string& text);
  std::shared_ptr<View> find(const std::string& target);
  bool tap(View& view);
  bool swipe(SwipeDirection direction);
  bool pan(View& view, Point delta);
  bool back();
  bool selectTab(int number);
  bool shake();
  // The visible page (see above): `id` without "#", or empty for the first; null when none.
  std::shared_ptr<WebView> visiblePage(const std::string& id = {});
  void wait(double seconds);
  // Runs the main loop while a visible web view's page is still loading in a host that renders it.
  void waitForPages();
  // Runs the tasks that are ready and lays the windows out.
  void settle();

 private:
  std::vector<std::shared_ptr<View>> visibleViews();
  Result shot(const std::string& arguments);
  std::shared_ptr<ViewController> visibleController();
  // A finger from the view's centre moved by `delta` in steps and lifted (raw touches); false when
  // no view follows it.
  bool fingerMove(View& view, Point delta);
  std::ostream& out_;
};

}  // namespace zorbe::platform
