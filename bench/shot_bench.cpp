// A screenshot of a full screen like the result screen (a band, a ring that draws, fifteen labels of
// Chinese text, a grid of ten titled buttons with rounded corners, a stretched picture) at two pixels a
// point: painting the view tree against encoding the same picture as a PNG, which every `shot` does
// as well. The ratio is printed last; a shot (both together) should stay well under a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/GlyphRenderer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewRasteriser.h"

namespace zorbe {
namespace {

using namespace platform;

std::shared_ptr<View> resultLikeScreen() {
  auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
  root->setBackgroundColor(Color::white());
  auto band = std::make_shared<View>(Rect{0, 0, 320, 390});
  band->setBackgroundColor({0.98, 0.67, 0.25, 0.8});
  root->addSubview(band);
  auto ring = std::make_shared<CircularProgressView>(Rect{85, 72, 150, 150});
  ring->setProgress(0.7);
  band->addSubview(ring);
  for (int i = 0; i < 15; ++i) {
    auto label = std::make_shared<Label>(Rect{15, 230.0 + i * 20, 290, 20});
    label->text = i % 2 ? "本次做题量" : "共10题,答对7题，知识掌握良好";
    label->font = Font::system(i % 3 ? 15 : 20);
    label->textColor = i < 8 ? Color::white() : Color{0.5, 0.5, 0.5, 1};
    label->shadowColor = i == 0 ? Color::black() : Color::clear();
    root->addSubview(label);
  }
  for (int i = 0; i < 10; ++i) {
    auto button = std::make_shared<Button>(Rect{15 + 59.0 * (i % 5), 420 + 31.0 * (i / 5), 54, 26});
    button->setTitle(std::to_string(i + 1));
    button->setBackgroundColor(i % 3 ? Color{0.53, 0.77, 0.29, 0.8} : Color{0.98, 0.45, 0.37, 0.8});
    button->layer.cornerRadius = 4;
    root->addSubview(button);
  }
  Image stripes(8, 8, 2, Color::white());
  for (int x = 0; x < 8; ++x) stripes.setPixel(x, x, {0.2, 0.4, 0.8, 1});
  auto picture = std::make_shared<ImageView>(Rect{0, 510, 320, 58});
  picture->setImage(Picture::fromImage(stripes, "stripes").resizableWithCapInsets({1, 1, 1, 1}));
  root->addSubview(picture);
  return root;
}

void BM_ShotPaint(benchmark::State& state) {
  auto screen = resultLikeScreen();
  ViewRasteriser rasteriser(GlyphRenderer::shared());
  for (auto _ : state) {
    auto result = rasteriser.view(*screen);
    if (!result.image) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result);
  }
}

void BM_ShotPaintBaseline(benchmark::State& state) {
  auto screen = resultLikeScreen();
  auto picture = ViewRasteriser(GlyphRenderer::shared()).view(*screen);
  if (!picture.image) {
    state.SkipWithError(picture.error.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(picture.image->encodePNG());
}

}  // namespace
}  // namespace zorbe

int main(int argc, char** argv) {
  using namespace zorbe;
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("BM_ShotPaint", BM_ShotPaint)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ShotPaintBaseline", BM_ShotPaintBaseline)->Unit(benchmark::kMillisecond);
  std::vector<std::pair<std::string, std::string>> pairs{{"BM_ShotPaint", "BM_ShotPaintBaseline"}};
  bench::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
