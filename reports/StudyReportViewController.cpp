/*
 * Fetches a paper's percentile rank and those of its outlines in the background, then builds the
 * whole report in one go on the main queue. viewDidLoad shows the header and the progress display,
 * runs the two requests one after the other and sorts the outlines into two lists. The results
 * move into the members on the main queue, and builtUI reads them from there. An unusable reply
 * leaves its part empty and the screen is still built. An ill-formed paper id skips the requests
 * but also ends in builtUI.
 */
#include "reports/StudyReportViewController.h"

#include "app/ApplicationFont.h"
#include "app/NavHeaderView.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "reports/ScoreView.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::Color;
using platform::Rect;

namespace {

const Color kBand{0.949, 0.714, 0.106, 1};
const Color kGoodNumber{0.949, 0.714, 0.106, 1};
const Color kPoorNumber{0.937, 0.329, 0.341, 1};

// The split into good and poor and the rings both read ranks through this, so an outline is sorted
// by the number it shows. The key's case matters: the paper uses "currentpr", the outlines
// "CurrentPr".
long long prOf(const ordered_json& item, const char* key) {
  return platform::text::integerValue(platform::text::valueText(item, key));
}

std::shared_ptr<platform::Label> centred(Rect frame, const std::string& text, platform::Font font,
                                         Color colour) {
  auto label = std::make_shared<platform::Label>(frame);
  label->text = text;
  label->font = std::move(font);
  label->textColor = colour;
  label->textAlignment = platform::TextAlignment::Center;
  // These labels are laid over rings, which an opaque background would hide.
  label->setBackgroundColor(Color::clear());
  return label;
}

// One row of outline rings under its flag.
void addRow(platform::View& parent, double top, const std::vector<ordered_json>& items, Color number,
            const char* flag, const char* title, bool lines) {
  const double width = platform::Screen::mainScreen().bounds().width();
  auto row = std::make_shared<platform::ScrollView>(Rect{0, top, width, 145});
  row->setContentSize({static_cast<double>(items.size()) * 150, 145});
  if (lines) {
    for (double y : {0.0, 140.0}) {
      auto line = std::make_shared<platform::View>(Rect{0, y, width, 1});
      line->setBackgroundColor({0.949, 0.957, 0.961, 1});
      row->addSubview(line);
    }
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const long long pr = prOf(items[i], "CurrentPr");
    // Rings are 50 wide and start every 70 points, so the third begins at 165 and gaps of 20
    // remain.
    const double x = 25 + 70.0 * static_cast<double>(i);
    // The rank is drawn out of 100, so 50 fills half the ring.
    auto ring = std::make_shared<CuteScoreView>(Rect{x, 50, 50, 50}, 9, static_cast<double>(pr), 100);
    ring->setBackgroundColor(Color::white());
    row->addSubview(ring);
    // The frame is in the ring's own coordinates: 60 wide from -5 centres the name under the 50
    // wide ring, 10 points below its edge.
    auto name = centred({-5, 60, 60, 20}, platform::text::valueText(items[i], "OutlineName"),
                        applicationFont(12), Color::rgb255(85, 85, 85));
    ring->addSubview(name);
    // Has the ring's frame but is added to the row after it, so the number lies on top of the
    // drawing.
    row->addSubview(centred({x, 50, 50, 50}, std::to_string(pr), platform::Font::system(20), number));
  }
  parent.addSubview(row);
  // Added to the parent and not to the row, so the flag stays in place while the rings scroll.
  auto button = std::make_shared<platform::Button>(Rect{20, top, 130, 44});
  button->setImage(platform::Picture::named(flag));
  button->setTitle(title);
  button->setTitleColor(Color::black());
  button->titleLabel()->font = applicationFont(14);
  // The button serves only as a picture with a caption.
  button->setUserInteractionEnabled(false);
  parent.addSubview(button);
}

}  // namespace

// The lower bounds are inclusive: 81 gets the first verdict, 80 and 61 the second, 60 the last.
std::string StudyReportViewController::verdictOf(long long currentpr) {
  if (currentpr >= 81) return "知识掌握优秀，请再接再厉";
  if (currentpr >= 61) return "知识掌握良好，还有很大进步空间";
  return "知识掌握较差，奋起直追吧，少年!";
}

std::vector<ordered_json> StudyReportViewController::outlinesOf(const ordered_json& reply) {
  if (!reply.is_array()) return {};
  for (const auto& item : reply) {
    // One item that is no object rejects the whole reply, so the code that reads keys from the
    // items can rely on objects.
    if (!item.is_object()) return {};
  }
  return {reply.begin(), reply.end()};
}

void StudyReportViewController::viewDidLoad() {
  // Stays up until builtUI dismisses it, which is why the path without requests has to call
  // builtUI as well.
  platform::ProgressHUD::showStatus("");
  view()->setBackgroundColor(Color::white());
  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "学习报告";
  header->leftButton->setBackgroundImage(platform::Picture::named("back_n"));
  // The controller's view holds the header and its button holds the handler, so a strong pointer
  // would form a cycle.
  std::weak_ptr<StudyReportViewController> weak =
      std::static_pointer_cast<StudyReportViewController>(shared_from_this());
  header->leftButton->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->popViewController();
      },
      platform::ControlEventTouchUpInside);
  view()->addSubview(header);
  nav = header;

  if (!platform::Url::isWellFormedId(paperID)) {
    platform::log::warn("学习报告没有可用的试卷编号，不请求");
    // Posted to the queue and not called directly, so that the screen is built after viewDidLoad
    // has returned.
    platform::dispatchMain([weak] {
      if (auto me = weak.lock()) me->builtUI();
    });
    return;
  }
  // The id is copied into the closure, so the background work never touches the controller; the
  // weak pointer is locked only back on the main queue.
  platform::dispatchGlobal(platform::QueuePriority::Default, [weak, paper = paperID] {
    struct Replies {
      ordered_json pr = ordered_json::object();
      std::vector<ordered_json> good, poor;
    };
    auto replies = std::make_shared<Replies>();
    const auto first = ServiceRequest(endpoints::report_getpaperpr).pathId(paper).runSynchronous();
    // An empty reply or one that is no object leaves pr as the empty object it starts as.
    if (!first.reply.empty() && first.json.is_object()) replies->pr = first.json;
    const auto second = ServiceRequest(endpoints::report_getpaperoutlinepr).pathId(paper).runSynchronous();
    platform::log::info("好的和差的知识点分别为{}", second.reply);
    // A rank of 50 goes to the poor list and 51 to the good one; each list keeps the order of the
    // reply.
    for (auto& item : outlinesOf(second.json)) {
      (prOf(item, "CurrentPr") <= 50 ? replies->poor : replies->good).push_back(std::move(item));
    }
    platform::dispatchMain([weak, replies] {
      auto me = weak.lock();
      // A reply after the screen has left builds nothing.
      if (!me || !me->navigationController()) return;
      me->prDic = std::move(replies->pr);
      me->goodPrArray = std::move(replies->good);
      me->poorPrArray = std::move(replies->poor);
      me->builtUI();
    });
  });
}

void StudyReportViewController::popViewController() {
  // Without a navigation controller there is nothing to pop and the call does nothing.
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void StudyReportViewController::builtUI() {
  const double width = platform::Screen::mainScreen().bounds().width();
  auto band = std::make_shared<platform::View>(Rect{0, 60, width, 210});
  band->setBackgroundColor(kBand);
  band->setIdentifier("studyBand");
  view()->addSubview(band);
  const long long pr = prOf(prDic, "currentpr");
  auto ring =
      std::make_shared<ScoreView>(Rect{(width - 130) / 2, 30, 130, 130}, 14, static_cast<double>(pr), 100);
  // The same colour as the band and as the ring's inner disc, so neither the view's corners nor
  // its middle stand out.
  ring->setBackgroundColor(kBand);
  band->addSubview(ring);
  band->addSubview(centred(ring->frame(), std::to_string(pr), platform::Font::system(60), Color::white()));
  // The ring ends at 160 within the 210 high band, which leaves the verdict 50 points.
  const double ringBottom = ring->frame().y() + ring->frame().height();
  auto verdict =
      centred({0, ringBottom, width, 210 - ringBottom}, verdictOf(pr), applicationFont(16), Color::white());
  verdict->setIdentifier("verdict");
  band->addSubview(verdict);

  // The first row starts where the band ends, at 270, and the second 145 lower, at 415.
  const double strongTop = 60 + 210;
  addRow(*view(), strongTop, goodPrArray, kGoodNumber, "flags_good", "掌握较好的知识点", false);
  addRow(*view(), strongTop + 145, poorPrArray, kPoorNumber, "flags_poor", "掌握较差的知识点", true);
  // The header was added in viewDidLoad, so the band and the rows now lie above it until it is
  // brought forward.
  if (auto header = nav.lock()) view()->bringSubviewToFront(*header);
  platform::ProgressHUD::dismiss();
}

}  // namespace zorbe
