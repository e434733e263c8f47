#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/image/Image.h"
#include "platform/ui/ViewController.h"

namespace zorbe::platform {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class ImagePickerCameraCaptureMode { Photo = 0, Video = 1 };

// What the picker hands over for a picked picture.
struct ImagePickerMediaInfo {
  Image originalImage;
  std::optional<Image> editedImage;  // when editing was allowed
  // The platform's info entries other than the pictures: "UIImagePickerControllerReferenceURL"
  // (a library photo), "UIImagePickerControllerMediaMetadata" (a camera photo), ...
  nlohmann::ordered_json info = nlohmann::ordered_json::object();
};

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  // Called for a picked picture; unless overridden it hands over to the older callback below with
  // the edited picture (or the original when there is none) and the info entries.
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const ImagePickerMediaInfo& media);
  virtual void imagePickerControllerDidFinishPickingImage(ImagePickerController& /*picker*/,
                                                          const Image& /*image*/,
                                                          const nlohmann::ordered_json& /*editingInfo*/) {}
  virtual void imagePickerControllerDidCancel(ImagePickerController& /*picker*/) {}
};

// The platform's picker of photos from the camera or the library. There is no camera or photo
// library here: a test or the shell plays the person and hands in the picture (pickImage) or
// cancels; the picker then tells its delegate as the platform would.
class ImagePickerController : public ViewController {
 public:
  std::string typeName() const override { return "ImagePickerController"; }

  // The camera is available when the device has one (Device::cameraAvailable); the library always.
  static bool isSourceTypeAvailable(ImagePickerSourceType source);

  ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
  bool allowsEditing = false;
  ImagePickerCameraCaptureMode cameraCaptureMode = ImagePickerCameraCaptureMode::Photo;
  std::weak_ptr<ImagePickerControllerDelegate> delegate;

  void loadView() override;

  // The person's side: a picture picked with its info entries (and, when editing is allowed, the
  // edited picture; the whole picture when none is given), or the cancel button.
  void pickImage(Image image, nlohmann::ordered_json info = nlohmann::ordered_json::object(),
                 std::optional<Image> edited = std::nullopt);
  void cancel();
};

using ImagePickerControllerPtr = std::shared_ptr<ImagePickerController>;

}  // namespace zorbe::platform
