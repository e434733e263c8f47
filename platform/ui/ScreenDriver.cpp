/*
 * Drives the application's user interface from text commands, one to a line, and prints what the
 * screen shows. run parses a line and picks an action, which looks up what is visible now, acts on
 * it through calls that stand for a person's touch or typing, and lets the run loop and layout
 * settle before the next command looks. Lookups by name go from the topmost view down, because the
 * views are listed in paint order. A failure comes back as text in the result, and runScript stops
 * at the first one. The driver keeps no copy of the screen between commands.
 */
#include "platform/ui/ScreenDriver.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "platform/image/Image.h"
#include "platform/kits/ImagePickerController.h"
#include "platform/kits/MediaSettings.h"
#include "platform/kits/QrCodeFrame.h"
#include "platform/kits/ZBarReaderViewController.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/time/Time.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/GlyphRenderer.h"
#include "platform/ui/HeadlessPageHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewRasteriser.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace zorbe::platform {
namespace {

// Text of nothing but spaces becomes empty in the first erase, and the second then has nothing to
// do. The unsigned char parameter matters because isspace is undefined for negative values, which
// bytes of UTF-8 text can be.
std::string trimmed(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

// Strips one pair of quotes, and only when both ends have one, so a lone quote mark stays. Spaces
// inside the quotes survive: the argument " a " in quotes keeps both of them.
std::string unquoted(std::string s) {
  s = trimmed(std::move(s));
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// Values within 1e-9 of a whole number print as that number, so 54.0000000001 from layout
// arithmetic shows as 54 and the output stays comparable.
std::string number(double v) {
  std::ostringstream text;
  text << (std::abs(v - std::round(v)) < 1e-9 ? std::round(v) : v);
  return text.str();
}

std::string replaceLineBreaks(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

// A target "back" matches the pictures "back" and "back.png". The test for an empty name keeps an
// empty target from matching views that have no picture.
bool pictureMatches(const std::string& picture, const std::string& target) {
  return !picture.empty() && (picture == target || picture == target + ".png");
}

// A value as compact JSON; bytes that are no UTF-8 (typed, or from a reply) become U+FFFD instead of
// throwing.
std::string printed(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// `json` is the view's own description; its children are those of the view's subviews that it
// describes, in the same order.
void render(const View& view, const nlohmann::ordered_json& json, int depth, std::ostream& out) {
  // Leaving here drops the whole subtree, since children are rendered further down.
  if (view.isHidden() || view.alpha() < 0.01) return;
  std::ostringstream children;
  std::string text = view.displayText(), picture = view.pictureName();
  // Children first, so that empty containers can be left out.
  if (auto described = json.find("children"); described != json.end()) {
    auto next = described->begin();
    for (const auto& child : view.subviews()) {
      if (next == described->end()) break;
      // A subview that was not described is passed over without moving next. With subviews a, b, c
      // and descriptions for a and c, b is skipped while next waits at c. This works only while
      // both lists keep the same order.
      if ((*next)["id"] != child->id()) continue;
      render(*child, *next, depth + 1, children);
      ++next;
    }
  }
  // Views that can be acted on are printed even without text or picture, because a command can
  // still name them by the id on their line.
  bool interactive = !view.controllerType.empty() || dynamic_cast<const Control*>(&view) ||
                     !view.gestureRecognizers().empty() || dynamic_cast<const Window*>(&view) ||
                     dynamic_cast<const TableViewCell*>(&view) ||
                     dynamic_cast<const CollectionViewCell*>(&view) || dynamic_cast<const WebView*>(&view);
  // Nothing visible is lost here, as the children's output is known to be empty too.
  if (text.empty() && picture.empty() && children.str().empty() && !interactive) return;
  Rect f = view.frame();
  out << std::string(depth * 2, ' ') << view.typeName() << " #" << view.id() << " (" << number(f.x()) << ","
      << number(f.y()) << "," << number(f.width()) << "," << number(f.height()) << ")";
  if (!view.controllerType.empty()) out << " <" << view.controllerType << ">";
  // One line per view: line breaks inside a text show as "\n".
  if (!text.empty()) out << " \"" << replaceLineBreaks(text) << "\"";
  if (!picture.empty()) out << " [" << picture << "]";
  // The contains test must come first: json is const, and operator[] on a const object requires
  // the key to exist.
  for (const char* flag : {"selected", "editing", "on", "value", "progress", "mode", "page", "text", "links"})
    if (json.contains(flag)) out << " " << flag << "=" << printed(json[flag]);
  out << "\n" << children.str();
  // A page a browser renders: its text as shown, then what takes taps (never a secret).
  if (auto* web = dynamic_cast<const WebView*>(&view))
    if (auto page = web->pageHost().isPageLoaded() ? web->pageHost().renderedPage() : std::nullopt) {
      // Page lines sit one level deeper than the web view's own line, and blank ones are left out.
      const std::string indent((depth + 1) * 2, ' ');
      std::istringstream lines(page->text);
      for (std::string line; std::getline(lines, line);)
        if (!trimmed(line).empty()) out << indent << "| " << log::redact(trimmed(line)) << "\n";
      for (const auto& tappable : page->tappable)
        if (!tappable.empty()) out << indent << "tappable \"" << log::redact(tappable) << "\"\n";
    }
}

}  // namespace

ScreenDriver::ScreenDriver(std::ostream& out) : out_(out) {}

// Pending work runs before layout because it may change views, and their frames must be current
// when commands read them or aim at them.
void ScreenDriver::settle() {
  RunLoop::main().runPending();
  Application::shared().layoutWindows();
}

std::string ScreenDriver::screenText() {
  settle();
  std::ostringstream out;
  for (auto& window : Application::shared().windows()) render(*window, window->describe(), 0, out);
  return out.str();
}

// Settles first, then takes a snapshot. The shared pointers keep these views alive even if a later
// action removes them from the screen, so callers can go on using them.
std::vector<std::shared_ptr<View>> ScreenDriver::visibleViews() {
  settle();
  std::vector<std::shared_ptr<View>> all;
  for (auto& window : Application::shared().windows())
    for (auto& v : window->findAll([](const View& v) { return v.isVisibleOnScreen(); })) all.push_back(v);
  return all;  // lowest window first, paint order within each
}

// Looks for part of a text but for a whole picture name. Web views get a second chance through
// their page content.
bool ScreenDriver::screenContains(const std::string& text) {
  for (auto& v : visibleViews()) {
    if (v->displayText().find(text) != std::string::npos || pictureMatches(v->pictureName(), text))
      return true;
    auto web = std::dynamic_pointer_cast<WebView>(v);
    if (!web) continue;
    // A page with a state is searched in its printed JSON, so a quote mark inside a value appears
    // there as \". The page's plain text is consulted only when the state is null.
    if (!web->pageState().is_null() && printed(web->pageState()).find(text) != std::string::npos) return true;
    if (web->pageState().is_null() && web->text().find(text) != std::string::npos) return true;
  }
  return false;
}

// With an id, returns the web view of that name, loaded or not, so callers that need a loaded page
// must check. Without one, returns a loaded page that would really take a touch at its centre, or
// null when there is none.
std::shared_ptr<WebView> ScreenDriver::visiblePage(const std::string& id) {
  auto views = visibleViews();
  auto windows = Application::shared().windows();
  for (auto& v : views) {
    auto web = std::dynamic_pointer_cast<WebView>(v);
    if (!web || !web->window()) continue;
    if (!id.empty()) {
      if (web->id() == id) return web;
      continue;
    }
    if (!web->pageHost().isPageLoaded()) continue;
    Rect b = web->bounds();
    Point centre = web->convertPointToView({b.midX(), b.midY()}, nullptr);
    std::shared_ptr<View> hit;
    // A page can count as visible and still lie under another view or window. Asking the windows
    // from the top down, as tap does, shows whether the touch at its centre reaches the page or
    // something inside it.
    for (auto it = windows.rbegin(); it != windows.rend() && !hit; ++it) hit = (*it)->hitTest(centre);
    if (hit && (hit == web || hit->isDescendantOf(*web))) return web;
  }
  return nullptr;
}

// "#12" looks up the id 12 and nothing else; a lone "#" is treated as ordinary text. Returns null
// when nothing matches.
std::shared_ptr<View> ScreenDriver::find(const std::string& target) {
  auto views = visibleViews();
  if (target.size() > 1 && target[0] == '#') {
    for (auto it = views.rbegin(); it != views.rend(); ++it)
      if ((*it)->id() == target.substr(1)) return *it;
    return nullptr;
  }
  // Each rule is tried on all the views before the next rule gets a turn, so a better match wins
  // over a higher view. For the target "Save", a button "Save" is chosen even if "Save as" lies
  // above it; the partial match counts only when no text or picture fits exactly.
  for (auto match : std::vector<std::function<bool(const View&)>>{
           [&](const View& v) { return v.displayText() == target; },
           [&](const View& v) { return pictureMatches(v.pictureName(), target); },
           [&](const View& v) {
             return !target.empty() && v.displayText().find(target) != std::string::npos;
           }})
    for (auto it = views.rbegin(); it != views.rend(); ++it)
      if (match(**it)) return *it;
  return nullptr;
}

// Touches the middle of the view, but what responds is whatever hit testing finds at that point,
// which may be another view lying over it. Returns false if the view is in no window or nothing
// under the finger responds. The caller must keep the view alive, since settling runs pending
// work.
bool ScreenDriver::tap(View& view) {
  settle();
  Window* window = view.window();
  if (!window) return false;
  Rect b = view.bounds();
  Point inWindow = view.convertPointToView({b.midX(), b.midY()}, nullptr);
  // The highest window that takes the touch gets it.
  std::shared_ptr<View> hit;
  auto windows = Application::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend() && !hit; ++it) hit = (*it)->hitTest(inWindow);
  // The touch climbs from the view that was hit towards the window and stops at the first one that
  // responds, so a label inside a cell selects the cell. On each view an enabled tap recognizer is
  // tried before the view's own behaviour as a control, text view or cell.
  for (View* v = hit.get(); v; v = v->superview()) {
    for (auto& g : v->gestureRecognizers())
      if (auto tapper = std::dynamic_pointer_cast<TapGestureRecognizer>(g); tapper && tapper->enabled) {
        // The recognizer expects a point relative to its own view: a touch at (120, 80) in a view
        // whose corner is at (100, 50) becomes (20, 30).
        Point origin = v->convertPointToView({0, 0}, nullptr);
        Point local{inWindow.x - origin.x, inWindow.y - origin.y};
        tapper->tap(local);
        settle();
        return true;
      }
    if (auto control = dynamic_cast<Control*>(v)) {
      control->tapFromUser();
      settle();
      return true;
    }
    if (auto textView = dynamic_cast<TextView*>(v)) {
      textView->tapFromUser();
      settle();
      return true;
    }
    if (auto cell = dynamic_cast<TableViewCell*>(v)) {
      // The table need not be the cell's direct parent, so the search goes up until it meets one.
      for (View* up = cell->superview(); up; up = up->superview())
        if (auto table = dynamic_cast<TableView*>(up)) {
          if (auto path = table->indexPathForCell(*cell)) table->selectRowFromUser(*path);
          settle();
          return true;
        }
    }
    if (auto cell = dynamic_cast<CollectionViewCell*>(v)) {
      for (View* up = cell->superview(); up; up = up->superview())
        if (auto grid = dynamic_cast<CollectionView*>(up)) {
          if (auto path = grid->indexPathForCell(*cell)) grid->selectItemFromUser(*path);
          settle();
          return true;
        }
    }
    // A view that follows raw touches (a screen's background) hears the finger go down and up.
    if (v->touchHandler && Application::shared().sendTouch(TouchPhase::Began, inWindow)) {
      Application::shared().sendTouch(TouchPhase::Ended, inWindow);
      settle();
      return true;
    }
  }
  return false;
}

// Recognizers get the swipe first, topmost view first, and one that refuses it passes it on to the
// next. Paging scroll views are tried only when no recognizer took it.
bool ScreenDriver::swipe(SwipeDirection direction) {
  auto views = visibleViews();
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    for (auto& g : (*it)->gestureRecognizers())
      if (auto swiper = std::dynamic_pointer_cast<SwipeGestureRecognizer>(g);
          swiper && swiper->swipe(direction)) {
        settle();
        return true;
      }
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(*it); scroll && scroll->pagingEnabled) {
      // One page is as wide as the scroll view itself, so a view 320 wide moves by 320.
      double w = scroll->bounds().width();
      scroll->dragFromUser({direction == SwipeLeft ? w : -w, 0});
      settle();
      return true;
    }
  return false;
}

// Climbs from the view to the first ancestor that can take the drag, without hit testing. On each
// level the order is slider, pan recognizer, raw touches, scrolling, so a slider inside a scroll
// view moves rather than scrolling the content around it.
bool ScreenDriver::pan(View& view, Point delta) {
  for (View* v = &view; v; v = v->superview()) {
    if (auto slider = dynamic_cast<Slider*>(v); slider && slider->isEnabled()) {
      slider->dragFromUser(delta.x, delta.y);
      settle();
      return true;
    }
    for (auto& g : v->gestureRecognizers())
      if (auto panner = std::dynamic_pointer_cast<PanGestureRecognizer>(g); panner && panner->enabled) {
        Rect b = v->bounds();
        panner->panBy({b.midX(), b.midY()}, delta);
        settle();
        return true;
      }
    // The finger starts from the middle of the view that was asked for, not of the ancestor with
    // the handler.
    if (v->touchHandler) return fingerMove(view, delta);
    if (auto scroll = dynamic_cast<ScrollView*>(v); scroll && scroll->scrollEnabled) {
      // Content follows the finger, so the offset moves the other way: dragging up by 30 gives a
      // delta of -30 and scrolls by +30.
      scroll->dragFromUser({-delta.x, -delta.y});
      settle();
      return true;
    }
  }
  return false;
}

// Sends one whole touch, from the view's centre to that point plus delta. Nothing more is sent if
// no one accepts the start.
bool ScreenDriver::fingerMove(View& view, Point delta) {
  settle();
  const Rect b = view.bounds();
  const Point start = view.convertPointToView({b.midX(), b.midY()}, nullptr);
  auto& application = Application::shared();
  if (!application.sendTouch(TouchPhase::Began, start)) return false;
  // The finger moves in even steps, as the platform reports a drag.
  constexpr int kSteps = 10;
  // For a delta of 50 the moves land at 5, 10, and so on to 50. The last one is already at the end
  // point, where the finger then lifts.
  for (int i = 1; i <= kSteps; ++i)
    application.sendTouch(TouchPhase::Moved,
                          {start.x + delta.x * i / kSteps, start.y + delta.y * i / kSteps});
  application.sendTouch(TouchPhase::Ended, {start.x + delta.x, start.y + delta.y});
  settle();
  return true;
}

// The root controller of the highest window that has one; windows without a controller are passed
// over. It is the starting point for the walks below, which go on to what is presented or on top.
std::shared_ptr<ViewController> ScreenDriver::visibleController() {
  auto windows = Application::shared().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (auto root = (*it)->rootViewController()) return root;
  return nullptr;
}

// Hands a picture of the text as a QR code to the first running reader, so the text takes the
// reader's own decoding path. A reader that is not running is ignored. It does not settle
// afterwards; run does that.
bool ScreenDriver::scan(const std::string& text) {
  for (const auto& view : visibleViews()) {
    auto reader = std::dynamic_pointer_cast<ZBarReaderView>(view);
    if (!reader || !reader->isRunning()) continue;
    reader->captureFrame(qrCodeFrame(text));
    return true;
  }
  return false;
}

std::shared_ptr<ImagePickerController> ScreenDriver::visibleImagePicker() {
  settle();
  std::shared_ptr<ImagePickerController> picker;
  // Follows what covers what: a presented screen comes first because it hides its presenter, then
  // the top of a navigation stack, then the selected tab. The walk ends at a screen that leads no
  // further. A picker found later replaces an earlier one, so the innermost is returned.
  for (auto c = visibleController(); c;) {
    if (auto p = c->presentedViewController()) {
      if (auto found = std::dynamic_pointer_cast<ImagePickerController>(p)) picker = found;
      c = p;
    } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) {
      c = nav->topViewController();
    } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(c)) {
      c = tabs->selectedViewController();
    } else {
      break;
    }
  }
  return picker;
}

// Takes the same walk as visibleImagePicker and remembers the last navigation stack it meets. With
// a stack inside a tab, the screen goes onto that inner stack. Returns false, leaving everything
// as it was, when there is no stack.
bool ScreenDriver::push(const std::shared_ptr<ViewController>& screen) {
  std::shared_ptr<NavigationController> deepest;
  for (auto c = visibleController(); c;) {
    if (auto p = c->presentedViewController()) {
      c = p;
    } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) {
      deepest = nav;
      c = nav->topViewController();
    } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(c)) {
      c = tabs->selectedViewController();
    } else {
      break;
    }
  }
  if (!deepest) return false;
  deepest->pushViewController(screen, true);
  settle();
  return true;
}

// A back button on the screen is preferred, because tapping it also runs whatever the screen
// attached to it. It is recognised by its picture, and only on controls, so a decorative image of
// the same name is ignored.
bool ScreenDriver::back() {
  auto views = visibleViews();
  for (auto it = views.rbegin(); it != views.rend(); ++it)
    if (dynamic_cast<Control*>(it->get()))
      for (const auto& picture : backButtonPictures)
        if ((*it)->pictureName() == picture) return tap(**it);
  // Otherwise the deepest visible navigation stack pops, or a presented screen goes.
  NavigationController* deepest = nullptr;
  ViewController* presented = nullptr;
  for (auto c = visibleController(); c;) {
    if (auto p = c->presentedViewController()) {
      presented = p.get();
      c = p;
    } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) {
      // A stack showing only its first screen has nothing to pop, so it is no candidate.
      if (nav->viewControllers().size() > 1) deepest = nav.get();
      c = nav->topViewController();
    } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(c)) {
      c = tabs->selectedViewController();
    } else {
      break;
    }
  }
  if (deepest) {
    deepest->popViewControllerAnimated(true);
  } else if (presented) {
    presented->dismissViewControllerAnimated(true);
  } else {
    return false;
  }
  settle();
  return true;
}

// The end is sent only if the start was accepted, so a refused shake leaves no half-finished
// motion.
bool ScreenDriver::shake() {
  auto& application = Application::shared();
  if (!application.sendMotion(MotionPhase::Began, EventSubtype::MotionShake)) return false;
  application.sendMotion(MotionPhase::Ended, EventSubtype::MotionShake);
  settle();
  return true;
}

// Acts on the first tab bar controller met on the way from the root, and fails if the number is
// outside 1 to the count of its tabs.
bool ScreenDriver::selectTab(int number) {
  for (auto c = visibleController(); c;) {
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(c)) {
      if (number < 1 || number > static_cast<int>(tabs->viewControllers().size())) return false;
      // People count from 1 and the controller from 0, so tab 3 is index 2.
      tabs->selectTabFromUser(number - 1);
      settle();
      return true;
    }
    if (auto p = c->presentedViewController())
      c = p;
    else if (auto nav = std::dynamic_pointer_cast<NavigationController>(c))
      c = nav->topViewController();
    else
      break;
  }
  return false;
}

void ScreenDriver::waitForPages() {
  // Pages whose host does not report the end of loading are left out, since waiting for them would
  // use up the full time limit.
  auto loading = [this] {
    for (const auto& v : visibleViews())
      if (auto web = std::dynamic_pointer_cast<WebView>(v);
          web && web->isLoading() && web->pageHost().reportsLoadEnd())
        return true;
    return false;
  };
  // A page loads in its own time: a person waits for it to show (the host's own time-out ends it).
  RunLoop::main().runUntil([&] { return !loading(); }, std::chrono::seconds(60));
  settle();
}

// Lets time pass for timers and animations. A negative time is not filtered here; run accepts only
// 0 to kLongestWait.
void ScreenDriver::wait(double seconds) {
  auto& loop = RunLoop::main();
  // Past the longest wait the clock's arithmetic would overflow and return at once.
  const Duration d = durationFromSeconds(std::isfinite(seconds) ? std::min(seconds, kLongestWait) : 0);
  // A manual clock does not move by itself, so waiting for it to reach an end time would hang
  // until the limit. It is moved forward instead.
  if (dynamic_cast<ManualClock*>(loop.clock().get())) {
    loop.advanceBy(d);
  } else {
    auto clock = loop.clock();
    TimePoint end = clock->now() + d;
    // The condition decides when the wait is over; the limit is one second longer, so that it does
    // not cut the wait short.
    loop.runUntil([&] { return clock->now() >= end; },
                  std::chrono::duration_cast<std::chrono::milliseconds>(d) + std::chrono::seconds(1));
  }
  settle();
}

namespace {

// A whole text as a finite number; nullopt for anything else ("1x", "nan", "inf", "").
std::optional<double> finiteNumber(const std::string& text) {
  // strtod skips leading spaces by itself, so they must be refused before the call.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // make a good number look out of range.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // Each test catches something else: leftover characters such as the x in "1x", values too large
  // such as "1e999", and the words "nan" and "inf", which strtod accepts.
  if (*end != '\0' || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A whole text as a whole number that fits an int; nullopt for anything else.
std::optional<int> wholeNumber(const std::string& text) {
  // Nine digits give at most 999999999, which fits a 32-bit int, so the loop cannot overflow.
  // Longer texts are refused even if leading zeros would make them small.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // For "12" the value goes from 0 to 1 and then to 1 * 10 + 2 = 12. Signs are refused above, so
    // the result is not negative.
    value = value * 10 + (c - '0');
  }
  return value;
}

// The info entries the platform gives with a picked picture: a library photo's reference address
// (its asset id made of the file's name), a camera photo's capture time.
nlohmann::ordered_json photoInfo(const ImagePickerController& picker, const std::string& file) {
  if (picker.sourceType == ImagePickerSourceType::Camera) {
    return {{"UIImagePickerControllerMediaMetadata",
             {{"{TIFF}", {{"DateTime", time::format(time::now(), "yyyy:MM:dd HH:mm:ss")}}}}}};
  }
  std::string id;
  // The id goes into the address unescaped, so only letters, digits and hyphens are kept: "my
  // photo_1.jpg" gives "myphoto1". A name with none of these falls back to a fixed id, so that it
  // is not empty.
  for (unsigned char c : std::filesystem::path(file).stem().string())
    if (std::isalnum(c) || c == '-') id += static_cast<char>(c);
  if (id.empty()) id = "photo";
  return {{"UIImagePickerControllerReferenceURL", "assets-library://asset/asset.JPG?id=" + id + "&ext=JPG"}};
}

}  // namespace

// Blank lines and lines starting with // succeed without doing anything. Each branch checks its
// arguments before it touches the screen, so a badly written command changes nothing.
ScreenDriver::Result ScreenDriver::run(const std::string& rawLine) {
  std::string line = trimmed(rawLine);
  if (line.empty() || line.starts_with("//")) return {};
  auto space = line.find(' ');
  // Without a space, find gives npos and substr takes the whole line as the command.
  std::string command = line.substr(0, space);
  std::string rest = space == std::string::npos ? "" : trimmed(line.substr(space + 1));
  auto fail = [](std::string error) { return Result{false, false, std::move(error)}; };
  // A command without its argument, or with one where it takes none, fails with its usage.
  auto usage = [&](const char* form) { return fail(command + ": " + form); };

  if (command == "quit" || command == "show" || command == "back" || command == "shake" ||
      command == "resign" || command == "activate") {
    if (!rest.empty()) return usage("takes no argument");
  }
  if (command == "quit") return {true, true, {}};
  if (command == "shake") {
    if (!shake()) return fail("shake: no screen is shown");
    return {};
  }
  if (command == "show") {
    out_ << screenText();
    return {};
  }
  if (command == "expect") {
    std::string text = unquoted(rest);
    if (text.empty()) return usage("expect TEXT");
    if (screenContains(text)) return {};
    return fail("expect: \"" + text + "\" is not on the screen");
  }
  if (command == "tap") {
    std::string target = unquoted(rest);
    if (target.empty() || target == "#") return usage("tap TEXT|#id");
    auto view = find(target);
    if (!view) {
      // The element of the visible page showing the text, on a host that renders it.
      waitForPages();
      // Reached only when no native view matches, so a native view wins over page content with the
      // same text. Loading pages are waited for first, because their elements cannot be found yet.
      if (auto page = visiblePage(); page && page->pageHost().tapElement(target)) {
        settle();
        return {};
      }
      // A link of a shown page, by its text.
      for (const auto& v : visibleViews())
        if (auto web = std::dynamic_pointer_cast<WebView>(v); web && web->tapLinkText(target)) {
          settle();
          return {};
        }
      return fail("tap: nothing on the screen is \"" + target + "\"");
    }
    if (!tap(*view)) return fail("tap: \"" + target + "\" takes no taps");
    return {};
  }
  if (command == "type") {
    auto gap = rest.find(' ');
    std::string target = rest.substr(0, gap);
    // Only an id is accepted, as a text could itself contain spaces and the end of the target
    // would be unclear.
    if (target.size() < 2 || target[0] != '#' || gap == std::string::npos) return usage("type #id TEXT");
    std::string text = unquoted(rest.substr(gap + 1));
    // A text ending in the two characters \n presses the field's return key after it.
    const bool pressesReturn = text.size() >= 2 && text.compare(text.size() - 2, 2, "\\n") == 0;
    // Typing hello\n leaves "hello" to enter, and the return key follows. The check comes after
    // the quotes are removed, so it also works inside them.
    if (pressesReturn) text.resize(text.size() - 2);
    auto view = find(target);
    auto input = dynamic_cast<TextInput*>(view.get());
    if (!view) waitForPages();
    // No native view has this id, so it is tried as an element of the page, without its "#". A
    // native view that exists but takes no text goes straight to the failure below.
    if (!view)
      if (auto page = visiblePage(); page && page->pageHost().typeIntoElement(target.substr(1), text)) {
        settle();
        return {};
      }
    if (!input) return fail("type: \"" + target + "\" is not a text input on the screen");
    // An empty text is not sent, so a lone \n just presses return and "" changes nothing.
    if (!text.empty() && !input->typeText(text)) return fail("type: \"" + target + "\" refused the text");
    if (pressesReturn)
      if (auto field = dynamic_cast<TextField*>(view.get())) field->pressReturn();
    settle();
    return {};
  }
  if (command == "swipe") {
    static const std::map<std::string, SwipeDirection> kDirections = {
        {"left", SwipeLeft}, {"right", SwipeRight}, {"up", SwipeUp}, {"down", SwipeDown}};
    auto direction = kDirections.find(rest);
    if (direction == kDirections.end()) return fail("swipe: left, right, up or down");
    if (!swipe(direction->second)) return fail("swipe: nothing on the screen takes swipes");
    return {};
  }
  if (command == "pan") {
    // pan TARGET DX DY: the two numbers at the end, the target before them.
    std::istringstream words(rest);
    std::vector<std::string> parts;
    for (std::string w; words >> w;) parts.push_back(w);
    if (parts.size() < 3) return usage("pan TEXT|#id DX DY");
    const auto dx = finiteNumber(parts[parts.size() - 2]), dy = finiteNumber(parts.back());
    if (!dx || !dy) return fail("pan: DX and DY are numbers");
    std::string target;
    // In pan "My slider" 10 0 the first two words are joined again with one space and then lose
    // their quotes. Several spaces in a row inside a target therefore become one.
    for (std::size_t i = 0; i + 2 < parts.size(); ++i) target += (i ? " " : "") + parts[i];
    target = unquoted(target);
    if (target.empty() || target == "#") return usage("pan TEXT|#id DX DY");
    auto view = find(target);
    if (!view) return fail("pan: nothing on the screen is \"" + target + "\"");
    if (!pan(*view, {*dx, *dy})) return fail("pan: \"" + target + "\" takes no pans");
    return {};
  }
  if (command == "back") {
    if (!back()) return fail("back: there is no screen to go back from");
    return {};
  }
  if (command == "tab") {
    const auto n = wholeNumber(rest);
    // "0" passes this check as a whole number and is refused by selectTab instead.
    if (!n) return usage("tab N (counted from 1)");
    if (!selectTab(*n)) return fail("tab: no tab " + rest + " on the screen");
    return {};
  }
  if (command == "page" || command == "link") {
    // An optional "#id" first names the page.
    std::string id;
    if (rest.starts_with("#")) {
      auto gap = rest.find(' ');
      // For "#12 answer {}" the space is at 3, so two characters from position 1 give the id "12".
      // It is stored without "#", as visiblePage expects.
      id = rest.substr(1, gap == std::string::npos ? std::string::npos : gap - 1);
      rest = gap == std::string::npos ? "" : trimmed(rest.substr(gap + 1));
    }
    if (command == "link") {
      std::string url = unquoted(rest);
      if (url.empty()) return usage("link [#id] URL");
      auto page = visiblePage(id);
      if (!page || !page->pageHost().isPageLoaded()) return fail("link: no page on the screen");
      // Whether the page follows the link is its delegate's decision, not the command's outcome.
      page->tapLink(url);
      settle();
      return {};
    }
    auto gap = rest.find(' ');
    std::string name = rest.substr(0, gap);
    std::string json = gap == std::string::npos ? "" : trimmed(rest.substr(gap + 1));
    if (name.empty() || json.empty()) return usage("page [#id] NAME JSON");
    // Checking first keeps parse below from throwing on bad input, which then fails like any other
    // command.
    if (!nlohmann::ordered_json::accept(json)) return fail("page: " + json + " is not JSON");
    auto page = visiblePage(id);
    // The message goes in through the headless host, so a page shown by another kind of host fails
    // here.
    auto host = page ? page->headlessPageHost() : nullptr;
    if (!host || !host->sendToNative(name, nlohmann::ordered_json::parse(json)))
      return fail("no question page");
    settle();
    return {};
  }
  if (command == "open") {
    if (rest.empty()) return usage("open NAME");
    // screenMaker may be unset, and calling an empty std::function would throw.
    auto screen = screenMaker ? screenMaker(rest) : nullptr;
    if (!screen) return fail("open: no screen named \"" + rest + "\"");
    if (!push(screen)) return fail("open: no navigation stack on the screen");
    return {};
  }
  if (command == "scan") {
    std::string text = unquoted(rest);
    if (text.empty()) return usage("scan TEXT");
    if (!scan(text)) return fail("scan: no scanner on the screen");
    settle();
    return {};
  }
  if (command == "photo") {
    std::string file = unquoted(rest);
    if (file.empty()) return usage("photo FILE|cancel");
    auto picker = visibleImagePicker();
    if (!picker) return fail("photo: no image picker on the screen");
    if (file == "cancel") {
      picker->cancel();
      settle();
      return {};
    }
    // The file is read before the picker hears anything, so an unreadable picture leaves the
    // picker open for another try.
    auto picture = Image::readFile(file);
    if (!picture) return fail("photo: \"" + file + "\" is not a PNG or JPEG picture");
    picker->pickImage(*picture, photoInfo(*picker, file));
    settle();
    return {};
  }
  if (command == "resign" || command == "activate") {
    if (command == "resign") {
      MediaSettings::postWillResignActive();
    } else {
      MediaSettings::postDidBecomeActive();
    }
    settle();
    return {};
  }
  if (command == "shot") return shot(rest);
  if (command == "wait") {
    const auto seconds = finiteNumber(rest);
    if (!seconds || *seconds < 0 || *seconds > kLongestWait) return usage("wait SECONDS (from 0 to 86400)");
    wait(*seconds);
    return {};
  }
  return fail("unknown command: " + command);
}

// Draws either the whole screen or one view to a PNG file. The arguments come in two forms,
// "out.png" and "#7 out.png", and a first character of "#" tells them apart.
ScreenDriver::Result ScreenDriver::shot(const std::string& arguments) {
  auto fail = [](std::string error) { return Result{false, false, "shot: " + std::move(error)}; };
  std::string id, file = unquoted(arguments);
  if (arguments.starts_with("#")) {
    const auto gap = arguments.find(' ');
    // Unlike the id in the page command, this one keeps its "#", because find needs it to look for
    // an id.
    id = arguments.substr(0, gap);
    file = gap == std::string::npos ? "" : unquoted(arguments.substr(gap + 1));
  }
  if (file.empty() || id == "#") return fail("shot [#id] FILE");
  ViewRasteriser rasteriser(GlyphRenderer::shared());
  ViewRasteriser::Result picture;
  if (id.empty()) {
    // Only this branch settles by itself, as find in the other one already does.
    settle();
    picture = rasteriser.screen();
  } else {
    auto view = find(id);
    if (!view) return fail("nothing on the screen is \"" + id + "\"");
    picture = rasteriser.view(*view);
  }
  if (!picture.image) return fail(picture.error);
  if (!writeFileAtomically(file, picture.image->encodePNG())) return fail("cannot write " + file);
  return {};
}

// Returns 0 at the end of the input or on quit, and 1 after printing the first error. Later lines
// are not run then, since they would act on a screen the script did not expect.
int ScreenDriver::runScript(std::istream& in) {
  for (std::string line; std::getline(in, line);) {
    auto result = run(line);
    if (!result.ok) {
      out_ << result.error << "\n";
      return 1;
    }
    if (result.quit) break;
  }
  return 0;
}

}  // namespace zorbe::platform
