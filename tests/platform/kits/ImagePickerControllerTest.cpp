/*
 * Checks how the image picker reports to its delegate: which picture it hands over, what a cancel
 * does, and when the camera counts as available. Each case that needs a picker presents it from a
 * root controller in a visible window, so the cancel button can be tapped like any other control.
 */
#include <gtest/gtest.h>

#include "platform/kits/ImagePickerController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe::platform {
namespace {

// A delegate that uses the older callback, as the photo uploader does.
class OlderDelegate : public ImagePickerControllerDelegate {
 public:
  void imagePickerControllerDidFinishPickingImage(ImagePickerController&, const Image& image,
                                                  const nlohmann::ordered_json& info) override {
    // Only the width is kept, which is enough to tell the original picture from the edited one
    // because the tests give them different sizes.
    pickedWidth = image.pixelWidth();
    pickedInfo = info;
  }
  void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancels; }
  int pickedWidth = 0;
  nlohmann::ordered_json pickedInfo;
  int cancels = 0;
};

class ImagePickerControllerTest : public test::UiTest {
 protected:
  // Editing and delegate are set before the picker is presented, so it appears already configured.
  std::shared_ptr<ImagePickerController> presentPicker(bool allowsEditing) {
    auto picker = std::make_shared<ImagePickerController>();
    picker->allowsEditing = allowsEditing;
    picker->delegate = delegate;
    root->presentViewController(picker, false);
    return picker;
  }
  std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
  // Members are initialised in the order they are declared, and this initialiser uses root, so
  // root has to stay above it.
  std::shared_ptr<Window> window = [this] {
    auto w = std::make_shared<Window>();
    w->setRootViewController(root);
    w->makeKeyAndVisible();
    return w;
  }();
  std::shared_ptr<OlderDelegate> delegate = std::make_shared<OlderDelegate>();
};

TEST_F(ImagePickerControllerTest, CameraIsAvailableOnlyOnADeviceWithOne) {
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
  Device::currentDevice().cameraAvailable = false;
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
  Device::currentDevice().cameraAvailable = true;
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
}

TEST_F(ImagePickerControllerTest, PickedPictureReachesTheOlderCallbackEditedWhenEditingIsAllowed) {
  const nlohmann::ordered_json info = {
      {"UIImagePickerControllerReferenceURL", "assets-library://asset/a.JPG?id=A&ext=JPG"}};
  // An edited 5 by 5 picture is supplied here too, but with editing off the delegate must receive
  // the original, 30 wide.
  presentPicker(false)->pickImage(Image(30, 20), info, Image(5, 5));
  EXPECT_EQ(delegate->pickedWidth, 30);
  EXPECT_EQ(delegate->pickedInfo, info);

  // Takes the first picker away so that the root controller can present the second.
  root->dismissViewControllerAnimated(false);
  presentPicker(true)->pickImage(Image(30, 20), info, Image(5, 5));
  EXPECT_EQ(delegate->pickedWidth, 5);
}

TEST_F(ImagePickerControllerTest, CancelButtonTellsTheDelegateAndAGoneDelegateHearsNothing) {
  auto picker = presentPicker(false);
  // Goes through the button on screen instead of calling cancel, so the link from button to
  // delegate is covered as well.
  ASSERT_TRUE(driver.run("tap 取消").ok);
  EXPECT_EQ(delegate->cancels, 1);

  // The fixture gives up its reference while the picker is still presented, as when an owner goes
  // away before the user has chosen.
  delegate.reset();
  picker->pickImage(Image(3, 3));  // no delegate left: nothing to call, nothing breaks
  picker->cancel();
}

}  // namespace
}  // namespace zorbe::platform
