#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ThinScreenViewController.h"
#include "platform/image/Image.h"

namespace zorbe {

// Where the part editor hands its answer: the part's HTML, its photo pieces in order, and the part
// number as the page gave it.
class MultiAnswerDelegate {
 public:
  virtual ~MultiAnswerDelegate() = default;
  virtual void GetTextAndImageUrls(const std::string& html, const std::vector<std::string>& imageUrls,
                                   const std::string& answerIndex) = 0;
};

// The editor of one part of a written answer (a text and up to three photos), presented modally by
// the answering screen.
class MultiAnswerViewController : public ThinScreenViewController {
 public:
  // A part's current answer: its text (absent when it has none) and its pictures with their
  // addresses, index for index.
  struct Contents {
    std::optional<std::string> text;
    std::vector<platform::Image> imageArray;
    std::vector<std::string> imageUrlArray;
  };

  MultiAnswerViewController() : ThinScreenViewController("", Kind::Presented) {}
  std::string typeName() const override { return "MultiAnswerViewController"; }

  std::weak_ptr<MultiAnswerDelegate> delegate;  // the answering screen, which outlives the editor
  std::string index;
  std::optional<Contents> contectDic;  // none for an untouched part
};

}  // namespace zorbe
