#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/image/Image.h"
#include "platform/kits/ImagePickerController.h"
#include "platform/net/HttpRequest.h"
#include "platform/time/Time.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

// What a photo uploader tells the screen (or view) that asked for a photo; on the main thread.
class UpLoadImageDelegate {
 public:
  virtual ~UpLoadImageDelegate() = default;
  // A photo was picked and its upload starts.
  virtual void selectPicOK() = 0;
  // The upload succeeded; `url` is the photo's predicted address on the picture host.
  virtual void requestFinishForImage(const platform::Image& image, const std::string& url) = 0;
  virtual void requestFailForImage() = 0;

  // The screen that presents the picker: the delegate itself when it is a screen. A view that is
  // the delegate returns the screen behind it.
  virtual std::shared_ptr<platform::ViewController> presenterForImagePicker();
  // Called before the picker shows: a view that is the delegate ends the editing of its text view.
  virtual void endEditingBeforePicker();
};

// Class operations that many screens share, and (as an instance, one per use) the photo uploader:
// an action sheet "拍照" / "从相册选取", the picker, and the upload of the photo to the resource
// service's "/saveimages.ashx".
class Util : public platform::ActionSheetDelegate,
             public platform::ImagePickerControllerDelegate,
             public platform::HttpRequestDelegate,
             public std::enable_shared_from_this<Util> {
 public:
  // --- dates ---

  // The service's date text "/Date(<milliseconds since 1970>+0800)/" (or the bare digits) as a date;
  // the milliseconds are dropped and a text without digits gives 1 January 1970.
  static platform::time::Date ConvertServerTimeIntervalToNSDate(const std::string& text);
  // The day text ("yyyy-MM-dd") moved by whole calendar days, as day-start text
  // ("yyyy-MM-dd 00:00:00"); empty when `day` is not a day text.
  static std::string GetBeforeOrLaterDateStringWithTimeString(const std::string& day, int days);

  // The week of the recommended practice, from Saturday to the next Saturday, as day-start texts.
  struct RecommendTimes {
    std::string BeginTime;
    std::string EndTime;
  };
  // The window that holds the day text `day`; nullopt when it is not a day text.
  static std::optional<RecommendTimes> GetRecommendBeginTimeAndEndTimeWithDate(const std::string& day);

  // --- network ---

  // Whether the local Wi-Fi or the internet is reachable at this moment.
  static bool reachable();

  // --- pictures and colours ---

  // A picture of the base's size with the overlay drawn over its centre at 30 % of its size.
  static platform::Image addImage(const platform::Image& base, const platform::Image& overlay);
  // The tile colour of a subject id.
  static platform::Color GetSubjectColorWithSubjectID(const std::string& subjectID);

  // --- the photo uploader (an instance made with std::make_shared; UtilPhotoUpload.cpp) ---

  static constexpr const char* kPhotoUploadBoundary = "-----7d4a6d158c9";

  // The screen or view that hears the outcome.
  std::weak_ptr<UpLoadImageDelegate> delegate;
  // The photo as picked.
  platform::Image image;
  // The predicted public address of the photo; empty after a failed upload.
  std::string ImageUrl;
  // Whether the picker offers the platform's crop-and-move editing.
  bool canEdit = false;

  void setDelegate(std::weak_ptr<UpLoadImageDelegate> newDelegate);
  void setCanEdit(bool flag);
  // Shows, over the view, the sheet "拍照", "从相册选取" and "取消"; keeps the flag in canEdit.
  void AlertPickerWithUploadImageAtView(platform::View& view, bool isCanEdit);
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long buttonIndex) override;
  // Presents a picker of that source (the library when the device lacks it) from the delegate's screen.
  void startCamera(platform::ImagePickerSourceType sourceType);
  void imagePickerControllerDidFinishPickingImage(platform::ImagePickerController& picker,
                                                  const platform::Image& picked,
                                                  const nlohmann::ordered_json& editingInfo) override;
  void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;
  // Sends the photo upright, as JPEG of quality 0.4, under the file name; the outcome comes to the
  // HTTP client's callbacks below.
  void sentImage(const platform::Image& photo, const std::string& name);
  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;
  // The picker this uploader presented last.
  std::shared_ptr<platform::ImagePickerController> picker() const { return picker_; }

  // What every sender of the photo upload shares (the answering screens build their own requests).
  // The server name of a picked photo: the library asset's id, or for a camera photo the hash of
  // its capture time ("%08lx"), then the date text ("yyyyMMddHHmmss") and a random part, ".jpg".
  static std::string PhotoFileName(const nlohmann::ordered_json& pickerInfo, const std::string& dateText);
  // The multipart body: the token part, the JPEG part named `fileName`, the closing delimiter.
  static std::string PhotoUploadBody(const std::string& token, const std::string& fileName,
                                     const std::string& jpeg);
  // The POST to the resource host's "/saveimages.ashx" with that body and its content type.
  static std::shared_ptr<platform::HttpRequest> PhotoUploadRequest(const std::string& token,
                                                                   const std::string& fileName,
                                                                   const std::string& jpeg);
  // The test configuration's upload token when the API base address is the test base address,
  // otherwise the pupil's access token.
  static std::string PhotoUploadToken();
  // The one success test of the upload: the reply holds "<file>" and "</file>".
  static bool PhotoUploadAccepted(const std::string& reply);

 private:
  void finishUpload();

  std::shared_ptr<platform::ImagePickerController> picker_;
  // Held from the picker's presentation until the delegate has heard the outcome.
  std::shared_ptr<Util> keepAlive_;
};

}  // namespace zorbe
