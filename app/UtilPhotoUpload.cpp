// The photo uploader role of Util: the action sheet, the picker, the file name and the multipart
// upload to the resource service.
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "app/AppSettings.h"
#include "app/ServiceRequest.h"
#include "app/Util.h"
#include "platform/image/FixOrientation.h"
#include "platform/log/Log.h"
#include "platform/text/StringHash.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"

namespace zorbe {

using namespace platform;

namespace {

constexpr const char* kReferenceURLKey = "UIImagePickerControllerReferenceURL";
constexpr const char* kMediaMetadataKey = "UIImagePickerControllerMediaMetadata";

// The asset id of a library photo's reference URL ("assets-library://asset/asset.JPG?id=X&ext=JPG"):
// the text between the first "id=" and the first "&ext" after it, when it is an id (letters,
// digits and "-"); empty otherwise.
std::string assetId(const std::string& referenceURL) {
  const auto start = referenceURL.find("id=");
  if (start == std::string::npos) return {};
  // The search starts behind "id=", so "?id=AB-12&ext=JPG" gives "AB-12". An address without
  // "&ext" counts as having no id.
  const auto end = referenceURL.find("&ext", start + 3);
  if (end == std::string::npos) return {};
  std::string id = referenceURL.substr(start + 3, end - start - 3);
  // The id becomes part of a file name, an address and a quoted multipart header, so a slash,
  // quote or space rejects it. The unsigned parameter matters because std::isalnum is undefined
  // for negative values.
  const bool isId = !id.empty() && std::all_of(id.begin(), id.end(),
                                               [](unsigned char c) { return std::isalnum(c) || c == '-'; });
  return isId ? id : std::string();
}

// The digit count is a minimum width: 255 with 8 digits gives "000000ff", while a larger value is
// written in full. The buffer holds the 16 digits of the largest value.
std::string lowerHex(std::uint64_t value, int digits) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*llx", digits, static_cast<unsigned long long>(value));
  return buffer;
}

}  // namespace

void UpLoadImageDelegate::endEditingBeforePicker() {}

// The cast goes sideways, from the delegate interface to the controller class, and succeeds when
// the object's class inherits from both. Otherwise the result is null, and startCamera then does
// nothing.
std::shared_ptr<ViewController> UpLoadImageDelegate::presenterForImagePicker() {
  auto* screen = dynamic_cast<ViewController*>(this);
  return screen ? screen->shared_from_this() : nullptr;
}

void Util::setDelegate(std::weak_ptr<UpLoadImageDelegate> newDelegate) { delegate = std::move(newDelegate); }

void Util::setCanEdit(bool flag) { canEdit = flag; }

void Util::AlertPickerWithUploadImageAtView(View& view, bool isCanEdit) {
  canEdit = isCanEdit;
  // The sheet is handed a weak pointer and keepAlive_ is not set until startCamera, so the owner
  // must hold the uploader while the sheet is open.
  auto sheet = std::make_shared<ActionSheet>(std::string(), weak_from_this(), "取消", std::string(),
                                             std::vector<std::string>{"拍照", "从相册选取"});
  sheet->showInView(view);
}

// The indices follow the order of the texts given to the sheet, so both must change together. Any
// other index, such as that of the cancel button, does nothing.
void Util::actionSheetClickedButtonAtIndex(ActionSheet& /*sheet*/, long buttonIndex) {
  if (buttonIndex == 0) startCamera(ImagePickerSourceType::Camera);
  if (buttonIndex == 1) startCamera(ImagePickerSourceType::PhotoLibrary);
}

// The uploader must be owned by a shared_ptr, since shared_from_this throws otherwise. Without a
// delegate or a screen to present from, the method returns before it changes any state.
void Util::startCamera(ImagePickerSourceType sourceType) {
  auto listener = delegate.lock();
  auto presenter = listener ? listener->presenterForImagePicker() : nullptr;
  if (!presenter) return;
  auto picker = std::make_shared<ImagePickerController>();
  picker->delegate = weak_from_this();
  picker->allowsEditing = canEdit;
  picker->sourceType = ImagePickerController::isSourceTypeAvailable(sourceType)
                           ? sourceType
                           : ImagePickerSourceType::PhotoLibrary;
  listener->endEditingBeforePicker();
  picker_ = picker;
  // The uploader keeps itself alive until its delegate has heard how the photo went.
  keepAlive_ = shared_from_this();
  presenter->presentViewController(picker, true);
}

void Util::imagePickerControllerDidFinishPickingImage(ImagePickerController& picker, const Image& picked,
                                                      const nlohmann::ordered_json& editingInfo) {
  // Kept for requestFinished, which hands it to the delegate once the server has answered.
  image = picked;
  // The replace handler swaps invalid UTF-8 for a replacement character; the default handler would
  // throw and stop the upload here.
  log::info("{}", editingInfo.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  picker.dismissViewControllerAnimated(true);
  if (auto listener = delegate.lock()) listener->selectPicOK();
  const std::string name = PhotoFileName(editingInfo, time::format(time::now(), "yyyyMMddHHmmss"));
  // The address is worked out before the server has stored anything, so it holds only if the
  // upload succeeds under this same name. Both failure paths clear it.
  ImageUrl = AppSettings::shared().pictureHost() + "/upload/photo/" + name;
  sentImage(picked, name);
}

// The delegate is told nothing about a cancel; the uploader just lets go of the picker and of
// itself.
void Util::imagePickerControllerDidCancel(ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
  finishUpload();
}

std::string Util::PhotoFileName(const nlohmann::ordered_json& info, const std::string& dateText) {
  std::string prefix;
  // The checks run from the outside in, because reading a missing key of a const object is
  // undefined and converting a non-string throws.
  if (info.is_object() && info.contains(kReferenceURLKey) && info[kReferenceURLKey].is_string()) {
    prefix = assetId(info[kReferenceURLKey].get<std::string>());
  }
  if (prefix.empty()) {
    // A camera photo (or a library address without an id): the hash of its capture time.
    std::string dateTime;
    const auto metadata = info.is_object() && info.contains(kMediaMetadataKey) ? info[kMediaMetadataKey]
                                                                               : nlohmann::ordered_json();
    if (metadata.is_object() && metadata.contains("{TIFF}") && metadata["{TIFF}"].is_object() &&
        metadata["{TIFF}"].contains("DateTime") && metadata["{TIFF}"]["DateTime"].is_string()) {
      dateTime = metadata["{TIFF}"]["DateTime"].get<std::string>();
    }
    // Without a capture time the prefix is "00000000", and the date and random part alone tell
    // such photos apart.
    prefix = lowerHex(dateTime.empty() ? 0 : text::stringHash(dateTime), 8);
  }
  // Two photos of the same second (and of the same capture time on two devices) must not share a
  // name on the server: a random part follows the date.
  static const bool sodiumReady = sodium_init() >= 0;
  (void)sodiumReady;
  const std::uint32_t random = randombytes_random();
  // Id "AB-12", date "20240102030405" and random value 31 give "AB-12202401020304050000001f.jpg".
  // A 32-bit random value always fills exactly 8 digits.
  return prefix + dateText + lowerHex(random, 8) + ".jpg";
}

std::string Util::PhotoUploadBody(const std::string& token, const std::string& fileName,
                                  const std::string& jpeg) {
  // The leading line break belongs to the delimiter, not to the part before it, so the token and
  // the JPEG bytes are added without one of their own. The empty line after each part's headers
  // marks where its data starts.
  const std::string delimiter = std::string("\r\n--") + kPhotoUploadBoundary;
  std::string body;
  body += delimiter + "\r\n";
  body += "Content-Disposition: form-data; name=\"accessToken\"\r\n\r\n";
  body += token;
  body += delimiter + "\r\n";
  body += "Content-Disposition: form-data; name=\"upload\"; filename=\"" + fileName + "\"\r\n";
  body += "Content-Type: image/jpeg\r\n\r\n";
  body += jpeg;
  // The closing delimiter, so that a conforming multipart parser accepts the body.
  body += delimiter + "--\r\n";
  return body;
}

std::shared_ptr<HttpRequest> Util::PhotoUploadRequest(const std::string& token, const std::string& fileName,
                                                      const std::string& jpeg) {
  auto request = HttpRequest::requestWithURL(AppSettings::shared().resourceHost() + "/saveimages.ashx");
  request->setRequestMethod("POST");
  // The header and the body take the boundary from the same constant; if they differed, the server
  // could not split the parts. The two extra dashes belong in the body alone.
  request->addRequestHeader("Content-Type",
                            std::string("multipart/form-data; boundary=") + kPhotoUploadBoundary);
  request->setPostBody(PhotoUploadBody(token, fileName, jpeg));
  return request;
}

std::string Util::PhotoUploadToken() {
  const auto& settings = AppSettings::shared();
  if (settings.apiBaseAddress() == settings.testBaseAddress()) return settings.testUploadToken();
  return ServiceRequest::currentAccessToken();
}

bool Util::PhotoUploadAccepted(const std::string& reply) {
  return text::contains(reply, "<file>") && text::contains(reply, "</file>");
}

void Util::sentImage(const Image& photo, const std::string& name) {
  // The photo is turned upright before encoding, so the server's copy does not depend on an
  // orientation mark.
  const std::string jpeg = fixOrientation(photo).encodeJPEG(40);
  auto request = PhotoUploadRequest(PhotoUploadToken(), name, jpeg);
  // Set before the start so that no answer is missed. The pointer is weak: after a pick keepAlive_
  // holds the uploader, but a caller that uses this method directly must hold it.
  request->setDelegate(weak_from_this());
  request->startAsynchronous();
}

void Util::requestFinished(const std::shared_ptr<HttpRequest>& request) {
  const std::string reply = request->responseString();
  log::info("----{}", reply);
  auto listener = delegate.lock();
  // A finished request only means that an answer came; its text decides between success and
  // failure.
  if (PhotoUploadAccepted(reply)) {
    if (listener) listener->requestFinishForImage(image, ImageUrl);
  } else {
    // Cleared before the delegate is called, so a delegate that reads ImageUrl finds it empty.
    ImageUrl.clear();
    if (listener) listener->requestFailForImage();
  }
  finishUpload();
}

void Util::requestFailed(const std::shared_ptr<HttpRequest>& /*request*/) {
  ImageUrl.clear();
  if (auto listener = delegate.lock()) listener->requestFailForImage();
  finishUpload();
}

// Ends the picker, success and failure paths alike. The uploader may be destroyed as this returns,
// so callers make it their last statement and touch no member afterwards. A second call finds both
// pointers empty and changes nothing.
void Util::finishUpload() {
  picker_.reset();
  // The last reference may be this one: release it after everything else.
  auto self = std::move(keepAlive_);
}

}  // namespace zorbe
