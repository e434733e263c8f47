#pragma once

#include "platform/ui/View.h"

namespace zorbe {

// The study report's rings, drawn: a circle line, a disc whose sector from the top, clockwise over
// current x 360 / total degrees, has its own colour, and an inner disc inset by the ring's width so
// that only a ring shows. ScoreView is the paper's ring (white sector on yellow), CuteScoreView an
// outline's (yellow sector on grey).
class ScoreView : public platform::View {
 public:
  ScoreView(platform::Rect frame, double arcWidth, double current, double total);
  std::string typeName() const override { return "ScoreView"; }

  double arcWidth() const { return arcWidth_; }
  // Degrees; 0 with a total of 0.
  double angle() const { return angle_; }

  bool drawsContent() const override { return true; }
  void drawRect(platform::Canvas& canvas, platform::Rect rect) override;

 protected:
  struct Colours {
    platform::Color line, rest, sector, inner;
    double lineOutset;
  };
  virtual Colours colours() const;

 private:
  double arcWidth_;
  double angle_;
};

class CuteScoreView : public ScoreView {
 public:
  CuteScoreView(platform::Rect frame, double ringWidth, double current, double total)
      : ScoreView(frame, ringWidth, current, total) {}
  std::string typeName() const override { return "CuteScoreView"; }

 protected:
  Colours colours() const override;
};

}  // namespace zorbe
