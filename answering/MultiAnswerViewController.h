#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "platform/kits/ImagePickerController.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class NavHeaderView;

// Where the part editor hands its answer: the part's HTML, its photo pieces in order, and the part
// number as the page gave it.
class MultiAnswerDelegate {
 public:
  virtual ~MultiAnswerDelegate() = default;
  virtual void GetTextAndImageUrls(const std::string& html, const std::vector<std::string>& imageUrls,
                                   const std::string& answerIndex) = 0;
};

// The editor of one part of a written answer (a text and up to three photos), presented modally by
// the answering screen. "确定 " uploads the photos picked here (all at once, off the main thread),
// writes the part's HTML (PartAnswerHtml) and hands it to the delegate once every upload of that
// save has been accepted; " 取消" closes it and changes nothing.
class MultiAnswerViewController : public platform::ViewController,
                                  public platform::ActionSheetDelegate,
                                  public platform::ImagePickerControllerDelegate,
                                  public platform::TextViewDelegate {
 public:
  // A part's current answer: its text (absent when it has none) and its photos: pictures (a null
  // picture for one the picture cache lacks), addresses and the sizes their elements gave, index for
  // index.
  struct Contents {
    std::optional<std::string> text;
    std::vector<platform::Image> imageArray;
    std::vector<std::string> imageUrlArray;
    std::vector<platform::Size> imageSizeArray;
  };
  static constexpr int kMaxSlots = 3;
  static constexpr long kDeleteTagBase = 12315;
  static constexpr const char* kUploadFailedText = "上传失败，请稍后再试";
  static constexpr const char* kNothingToSaveText = "请输入内容后提交！";

  MultiAnswerViewController() = default;
  std::string typeName() const override { return "MultiAnswerViewController"; }

  std::weak_ptr<MultiAnswerDelegate> delegate;  // the answering screen, which outlives the editor
  std::string index;
  std::optional<Contents> contectDic;  // none for an untouched part

  // The photos in strip order: pictures, addresses and the upload names of those picked here.
  std::vector<platform::Image> imageArray() const;
  std::vector<std::string> imageURLArray() const;
  std::vector<std::string> imageNameArray() const;
  std::shared_ptr<platform::View> addBgView() const { return addBgView_.lock(); }
  std::shared_ptr<platform::TextView> inputField() const { return inputField_.lock(); }
  std::shared_ptr<platform::View> bgView() const { return bgView_.lock(); }
  std::shared_ptr<NavHeaderView> navView;
  double picBgY = 0;
  std::string text;        // the answer HTML of the last save
  std::int64_t times = 0;  // the uploads of the current save accepted so far

  void viewDidLoad() override;
  void setupNav();
  void updateAddPicUI();
  void addTextInputField();
  void addBtnClick();
  void startCamera(platform::ImagePickerSourceType source);
  // Adds a picked photo under its upload name and public address.
  void addPhoto(const platform::Image& picture, const nlohmann::ordered_json& pickerInfo);
  void deleteImage(long tag);
  void imageClick(std::size_t slot);
  void doneBtn();
  void cancel();

  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long buttonIndex) override;
  void imagePickerControllerDidFinishPickingImage(platform::ImagePickerController& picker,
                                                  const platform::Image& image,
                                                  const nlohmann::ordered_json& editingInfo) override;
  void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;
  bool shouldChangeTextInRange(platform::TextView& textView, platform::TextRange range,
                               const std::string& replacement) override;

 private:
  struct Photo {
    platform::Image image;
    std::string url;
    std::optional<std::string> name;  // picked here: uploaded at each save under this name
    platform::Size elementSize;       // the size its element gave (a photo that came with the part)
  };
  void endEditing();
  void uploadFinished(std::uint64_t save, bool accepted);
  void finishSave();

  std::vector<Photo> photos_;
  std::vector<std::string> elements_;
  std::weak_ptr<platform::View> addBgView_, bgView_;
  std::weak_ptr<platform::TextView> inputField_;
  std::uint64_t save_ = 0;    // the number of the current save; late results of older ones are dropped
  std::int64_t uploads_ = 0;  // the uploads the current save started
  bool failed_ = false;       // an upload of the current save failed
};

}  // namespace zorbe
