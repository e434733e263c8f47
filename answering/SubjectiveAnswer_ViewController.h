#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "answering/MultiAnswerViewController.h"
#include "app/Util.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

// The older written-answer editor, kept beside the part editor that replaced it (nothing opens it):
// a text and up to three photos, each uploaded as soon as it is picked; done hands the answer HTML
// and its photo pieces to the delegate, which has the part editor's callback. Portrait only.
class SubjectiveAnswer_ViewController : public platform::ViewController,
                                        public platform::TextViewDelegate,
                                        public UpLoadImageDelegate {
 public:
  static constexpr int kSlots = 3;

  SubjectiveAnswer_ViewController() = default;
  std::string typeName() const override { return "SubjectiveAnswer_ViewController"; }

  std::string index;
  std::vector<std::string> imageUrlsArray;  // per photo: its address (earlier content) or its piece
  int count = 0;
  std::optional<MultiAnswerViewController::Contents> contectDic;
  std::weak_ptr<MultiAnswerDelegate> delegate;
  std::shared_ptr<platform::TextView> textV;
  std::array<std::shared_ptr<platform::Button>, kSlots> slots;  // btn1, btn2, btn3
  std::array<std::shared_ptr<platform::Button>, kSlots> XBtn;   // their delete buttons, tags 1 to 3
  std::shared_ptr<platform::Label> label, titleLable;
  std::vector<platform::Image> imageArray;
  std::shared_ptr<Util> uploader() const { return uploader_; }

  void viewDidLoad() override;
  // A slot tapped: the first free one picks a photo.
  void clicked();
  void deleteImg(int tag);
  void doneBtn();
  void goBackBtn();

  void selectPicOK() override;
  void requestFinishForImage(const platform::Image& image, const std::string& url) override;
  void requestFailForImage() override;
  bool shouldChangeTextInRange(platform::TextView& textView, platform::TextRange range,
                               const std::string& replacement) override;

 private:
  void showSlots();
  std::shared_ptr<Util> uploader_;
  std::shared_ptr<platform::ProgressHUD> overlay_;
};

}  // namespace zorbe
