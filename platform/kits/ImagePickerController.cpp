/*
 * Builds the picker's screen and carries the person's choice to the delegate. A tap on the button
 * ends in cancel, while pickImage packs the picture into a media record for the delegate's newer
 * callback, whose default body passes it on to the older one. The delegate is held weakly: once it
 * is gone, a choice goes unheard. Neither choice closes the screen here.
 */
#include "platform/kits/ImagePickerController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"

namespace zorbe::platform {

void ImagePickerControllerDelegate::imagePickerControllerDidFinishPickingMediaWithInfo(
    ImagePickerController& picker, const ImagePickerMediaInfo& media) {
  imagePickerControllerDidFinishPickingImage(
      picker, media.editedImage ? *media.editedImage : media.originalImage, media.info);
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType source) {
  return source != ImagePickerSourceType::Camera || Device::currentDevice().cameraAvailable;
}

void ImagePickerController::loadView() {
  ViewController::loadView();
  auto root = view();
  const Rect screen = Screen::mainScreen().bounds();
  root->setFrame(screen);
  root->setIdentifier(sourceType == ImagePickerSourceType::Camera ? "imagePickerCamera"
                                                                  : "imagePickerLibrary");
  // The platform's own cancel button; the picture itself comes from whoever plays the person.
  auto cancelButton = Button::buttonWithType(ButtonType::System);
  // On a screen 320 wide the button starts at 250 and ends at 310, 10 short of the right edge.
  cancelButton->setFrame({screen.width() - 70, 20, 60, 44});
  cancelButton->setTitle("取消");
  cancelButton->setIdentifier("imagePickerCancel");
  // Held weakly so that the handler stored in the button doesn't keep the picker alive.
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  cancelButton->addTarget(
      [weakSelf](Control&) {
        if (auto self = weakSelf.lock()) static_cast<ImagePickerController&>(*self).cancel();
      },
      ControlEventTouchUpInside);
  root->addSubview(cancelButton);
}

void ImagePickerController::pickImage(Image image, nlohmann::ordered_json info, std::optional<Image> edited) {
  ImagePickerMediaInfo media{std::move(image), std::nullopt, std::move(info)};
  // With editing off, a given `edited` picture is dropped; with it on, a missing one becomes a
  // copy of the original.
  if (allowsEditing) media.editedImage = edited ? std::move(*edited) : media.originalImage;
  if (auto listener = delegate.lock())
    listener->imagePickerControllerDidFinishPickingMediaWithInfo(*this, media);
}

void ImagePickerController::cancel() {
  if (auto listener = delegate.lock()) listener->imagePickerControllerDidCancel(*this);
}

}  // namespace zorbe::platform
