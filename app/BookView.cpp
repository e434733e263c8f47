/*
 * Builds a loading overlay once, in the constructor, and then moves only its progress bar. Each
 * received chunk goes to setProcessRequest, which adds it to a running byte total and compares
 * that with the announced length. The total is not reset here, so an overlay reused for another
 * download needs setResponselength(0) first.
 */
#include "app/BookView.h"

#include "app/ApplicationFont.h"
#include "platform/net/HttpRequest.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

BookView::BookView(Rect frame) : View(frame) {
  auto backdrop = std::make_shared<platform::View>(frame);
  backdrop->setBackgroundColor(Color{0, 0, 0, 0.4});
  addSubview(backdrop);

  Rect screen = platform::Screen::mainScreen().bounds();
  auto panel = std::make_shared<platform::View>(Rect{0, 0, 250, 100});
  // The panel is centred on the screen, not on the frame passed in.
  panel->setCenter({screen.midX(), screen.midY()});
  panel->layer.cornerRadius = 8;
  panel->setBackgroundColor(Color::rgb255(196, 76, 52));
  addSubview(panel);

  auto picture = std::make_shared<platform::ImageView>(Rect{40, 20, 32, 32});
  for (const char* name : {"one_1.png", "two_2.png", "three_3.png", "four_4.png"})
    picture->animationImages.push_back(platform::Picture::named(name));
  picture->animationDuration = 0.8;
  picture->animationRepeatCount = 0;
  picture->startAnimating();
  panel->addSubview(picture);

  auto label = std::make_shared<platform::Label>(Rect{80, 20, 270, 40});
  label->text = "数据加载中,请稍候...";
  label->setBackgroundColor(Color::clear());
  label->textColor = Color::white();
  label->font = applicationFont(15);
  panel->addSubview(label);

  processPaper = std::make_shared<platform::ProgressView>(Rect{30, 70, 190, 10});
  processPaper->tag = 111111;
  processPaper->progressImage = platform::Picture::named("progress-green");
  processPaper->trackImage = platform::Picture::named("progress-bg");
  panel->addSubview(processPaper);
}

void BookView::setProcessRequest(const platform::HttpRequest& request, std::string_view data) {
  long long expected = platform::text::integerValue(request.responseHeader("Content-Length"));
  // Bytes are counted before the length is tested, so the total stays right even for replies that
  // cannot move the bar.
  responselength_ += static_cast<long long>(data.size());
  if (expected <= 0) return;
  // With a length of 2000, chunks of 500 and 700 bytes set the bar to 0.25 and then 0.6.
  processPaper->setProgress(static_cast<double>(responselength_) / static_cast<double>(expected), true);
}

}  // namespace zorbe
