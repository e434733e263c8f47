#include <gtest/gtest.h>

#include <regex>

#include "app/AppSettings.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/Util.h"
#include "platform/image/FixOrientation.h"
#include "platform/log/Log.h"
#include "platform/text/StringHash.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TestSandbox.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using namespace platform;
using standin::StandinScript;

constexpr const char* kAccessToken = "5f65f7fbad74c1373f3b2458eef21574";
// The part between "id=" and "&ext" becomes the start of the uploaded file's name.
constexpr const char* kLibraryURL =
    "assets-library://asset/asset.JPG?id=1E3F2A3B-AAAA-4C5D-9E8F-0123456789AB&ext=JPG";
// 1'700'000'000 s after 1970 in Shanghai, the manual clock's start.
constexpr const char* kDateText = "20231115061320";

// The profile screen's part: it asks for a photo and hears how the upload went.
class PhotoScreen : public ViewController, public UpLoadImageDelegate {
 public:
  void selectPicOK() override { events.push_back("selectPicOK"); }
  // The width tells which picture came back: 4 for the photo as picked, 2 for its upright copy, 3
  // for the edited one.
  void requestFinishForImage(const Image& image, const std::string& url) override {
    events.push_back("finished " + url);
    finishedWidth = image.pixelWidth();
  }
  void requestFailForImage() override { events.push_back("failed"); }
  std::vector<std::string> events;
  int finishedWidth = 0;
};

// A 4 x 2 camera bitmap taken in portrait (stored sideways, orientation Right): left half red,
// right half blue, so that upright it is 2 x 4 with red on top.
Image portraitPhoto() {
  Image photo(4, 2, 1, Color::rgb255(255, 0, 0));
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x) photo.setPixel(x, y, Color::rgb255(0, 0, 255));
  // Changes how the bitmap is to be read, not its pixels: the stored width stays 4 until
  // fixOrientation turns the photo.
  photo.setOrientation(ImageOrientation::Right);
  return photo;
}

// Spells out the multipart body byte for byte. The boundary in the Content-Type header has five
// dashes; a delimiter line puts two more in front, which makes the seven here, and the last one
// also ends in two. The CRLF before each delimiter belongs to the delimiter, so the JPEG bytes end
// exactly where that CRLF begins.
std::string expectedBody(const std::string& token, const std::string& name, const std::string& jpeg) {
  return "\r\n-------7d4a6d158c9\r\n"
         "Content-Disposition: form-data; name=\"accessToken\"\r\n\r\n" +
         token +
         "\r\n-------7d4a6d158c9\r\n"
         "Content-Disposition: form-data; name=\"upload\"; filename=\"" +
         name +
         "\"\r\n"
         "Content-Type: image/jpeg\r\n\r\n" +
         jpeg + "\r\n-------7d4a6d158c9--\r\n";
}

class PhotoUploadTest : public test::UiTest {
 protected:
  PhotoUploadTest() {
    // File names carry a local date text, and kDateText holds only for this zone.
    time::setCurrentTimeZone("Asia/Shanghai");
    auto config = std::make_shared<SystemConfig>();
    config->setAccessToken(kAccessToken);
    Single::sharedSingle().setSystemConfig(config);
    // The screen has to be in a visible window before a test opens the sheet on its view and has
    // the screen present the picker.
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    uploader->setDelegate(screen);
  }
  ~PhotoUploadTest() override {
    // The configuration and the time zone outlive the fixture, so both are put back for the tests
    // that follow.
    Single::sharedSingle().setSystemConfig(nullptr);
    time::setCurrentTimeZone("");
  }

  // Opens the sheet, chooses `button` and returns the picker that shows.
  std::shared_ptr<ImagePickerController> choose(const std::string& button) {
    uploader->AlertPickerWithUploadImageAtView(*screen->view(), false);
    EXPECT_TRUE(driver.screenContains("拍照"));
    EXPECT_TRUE(driver.screenContains("从相册选取"));
    EXPECT_TRUE(driver.run("tap " + button).ok);
    // The clock is manual: this moves it past the transition before the presented controller is
    // read.
    advance(ViewController::kTransitionDuration);
    // Null when the screen presents nothing or something that is no picker; the test of the
    // sheet's cancel button relies on it.
    return std::dynamic_pointer_cast<ImagePickerController>(screen->presentedViewController());
  }
  // Counts finished and failed uploads together and leaves out selectPicOK, which comes at the
  // pick and says nothing about the upload. The count covers the events since the list was last
  // cleared, so three uploads in one test need a count of 3. Returns what runUntil reports, so
  // callers assert it before they read results.
  bool waitForOutcome(std::size_t count) {
    return RunLoop::main().runUntil([&] {
      return std::count_if(screen->events.begin(), screen->events.end(), [](const std::string& e) {
               return e != "selectPicOK";
             }) >= static_cast<long>(count);
    });
  }

  // Members are destroyed in reverse order, so the uploader, window and screen go before the
  // server and the sandbox they work with.
  TestSandbox sandbox;
  test::StandinFixture standin;
  std::shared_ptr<PhotoScreen> screen = std::make_shared<PhotoScreen>();
  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::shared_ptr<Util> uploader = std::make_shared<Util>();
};

TEST_F(PhotoUploadTest, LibraryPhotoGoesFromTheSheetThroughThePickerToTheByteExactUpload) {
  auto picker = choose("从相册选取");
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->sourceType, ImagePickerSourceType::PhotoLibrary);
  EXPECT_FALSE(picker->allowsEditing);

  picker->pickImage(portraitPhoto(), {{"UIImagePickerControllerReferenceURL", kLibraryURL}});
  ASSERT_TRUE(waitForOutcome(1));
  advance(ViewController::kTransitionDuration);
  // The test never dismisses the picker itself; picking a photo has to do that.
  EXPECT_EQ(screen->presentedViewController(), nullptr);

  // The asset id, the date text, eight random hexadecimal digits.
  const std::string url = uploader->ImageUrl;
  std::smatch name;
  // The first group captures the bare file name, which must appear again as the filename in the
  // request body.
  ASSERT_TRUE(std::regex_match(
      url, name,
      std::regex(AppSettings::shared().pictureHost() + "/upload/photo/(1E3F2A3B-AAAA-4C5D-9E8F-0123456789AB" +
                 kDateText + "[0-9a-f]{8}\\.jpg)")))
      << url;
  EXPECT_EQ(screen->events, (std::vector<std::string>{"selectPicOK", "finished " + url}));

  const auto uploads = standin.requestsTo("/saveimages.ashx");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].method, "POST");
  EXPECT_EQ(uploads[0].header("Content-Type"), "multipart/form-data; boundary=-----7d4a6d158c9");
  // Repeats the uploader's steps, upright first and then JPEG at quality 40. Comparing whole
  // bodies works because the encoder gives the same bytes for the same picture.
  const std::string jpeg = fixOrientation(portraitPhoto()).encodeJPEG(40);
  EXPECT_EQ(uploads[0].body, expectedBody(kAccessToken, name[1], jpeg));
  // What went up is the photo as a person sees it: 2 x 4, red on top, blue below.
  const auto sent = Image::decode(jpeg);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->pixelWidth(), 2);
  EXPECT_EQ(sent->pixelHeight(), 4);
  // JPEG is lossy, so the colours are tested with a margin instead of for exactly 255.
  EXPECT_GT(sent->pixel(0, 0).red255(), 200);
  EXPECT_GT(sent->pixel(1, 3).blue255(), 200);
}

TEST_F(PhotoUploadTest, CameraPhotosAreNamedByTheHashOfTheirCaptureTime) {
  Device::currentDevice().cameraAvailable = true;
  const nlohmann::ordered_json metadata = {
      {"UIImagePickerControllerMediaMetadata", {{"{TIFF}", {{"DateTime", "2023:11:15 06:13:20"}}}}}};
  // Eight is the least number of digits, not the most: a 64-bit hash can take 16, and with the
  // terminating zero that still fits into 24.
  char hash[24];
  std::snprintf(hash, sizeof hash, "%08llx",
                static_cast<unsigned long long>(text::stringHash("2023:11:15 06:13:20")));

  std::vector<std::string> names, dates;
  // Two photos with the same capture time and one without any.
  for (const auto& info : {metadata, metadata, nlohmann::ordered_json::object()}) {
    auto picker = choose("拍照");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->sourceType, ImagePickerSourceType::Camera);
    // Read right before the pick, because opening the sheet and closing the picker both move the
    // clock; each name is checked against its own date.
    dates.push_back(time::format(time::now(), "yyyyMMddHHmmss"));
    picker->pickImage(portraitPhoto(), info);
    // The address is already set when pickImage returns. It is read now because the next pick
    // overwrites it.
    names.push_back(uploader->ImageUrl.substr(uploader->ImageUrl.rfind('/') + 1));
    advance(ViewController::kTransitionDuration);
  }
  ASSERT_TRUE(waitForOutcome(3));

  EXPECT_TRUE(std::regex_match(names[0], std::regex(std::string(hash) + dates[0] + "[0-9a-f]{8}\\.jpg")));
  EXPECT_TRUE(std::regex_match(names[1], std::regex(std::string(hash) + dates[1] + "[0-9a-f]{8}\\.jpg")));
  // Without a capture time eight zeros stand where the hash would be.
  EXPECT_TRUE(std::regex_match(names[2], std::regex("00000000" + dates[2] + "[0-9a-f]{8}\\.jpg")));
  EXPECT_EQ(standin.requestsTo("/saveimages.ashx").size(), 3u);
}

TEST_F(PhotoUploadTest, CameraWithoutADeviceCameraOpensTheLibraryAndCancelLeavesNothing) {
  Device::currentDevice().cameraAvailable = false;
  auto picker = choose("拍照");
  ASSERT_NE(picker, nullptr);
  // The camera button still works on a device without a camera; it falls back to the library.
  EXPECT_EQ(picker->sourceType, ImagePickerSourceType::PhotoLibrary);
  ASSERT_TRUE(driver.run("tap 取消").ok);  // the picker's own cancel button
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(screen->presentedViewController(), nullptr);

  EXPECT_EQ(choose("取消"), nullptr);  // the sheet's cancel: no picker
  // Gives an upload or a callback that was queued by mistake the chance to show itself before the
  // lists are checked for being empty.
  RunLoop::main().runPending();
  EXPECT_TRUE(screen->events.empty());
  EXPECT_TRUE(standin.requests().empty());
}

TEST_F(PhotoUploadTest, EditingPickerUploadsTheEditedPicture) {
  // Opens the sheet directly, because choose() passes false for editing.
  uploader->AlertPickerWithUploadImageAtView(*screen->view(), true);
  ASSERT_TRUE(driver.run("tap 从相册选取").ok);
  advance(ViewController::kTransitionDuration);
  auto picker = std::dynamic_pointer_cast<ImagePickerController>(screen->presentedViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(uploader->canEdit);
  EXPECT_TRUE(picker->allowsEditing);

  // Differs from the picked photo in size and colour, so neither the upload nor the callback can
  // mix up the two.
  const Image cropped(3, 3, 1, Color::rgb255(0, 255, 0));
  picker->pickImage(portraitPhoto(), {{"UIImagePickerControllerReferenceURL", kLibraryURL}}, cropped);
  ASSERT_TRUE(waitForOutcome(1));
  const auto uploads = standin.requestsTo("/saveimages.ashx");
  ASSERT_EQ(uploads.size(), 1u);
  // The JPEG is looked up inside the body, since the random digits in the file name make the whole
  // body differ from run to run.
  EXPECT_NE(uploads[0].body.find(cropped.encodeJPEG(40)), std::string::npos);
  EXPECT_EQ(screen->finishedWidth, 3);
}

// A view that asks for the photo itself (an answer panel): it ends its text view's editing and lets
// the screen behind it present the picker.
class PhotoPanel : public View, public UpLoadImageDelegate {
 public:
  void selectPicOK() override { ++picks; }
  void requestFinishForImage(const Image&, const std::string&) override { ++outcomes; }
  void requestFailForImage() override { ++outcomes; }
  // A view cannot present a controller, so it names the screen that does. Null once that screen is
  // gone.
  std::shared_ptr<ViewController> presenterForImagePicker() override { return screen.lock(); }
  void endEditingBeforePicker() override { textView->resignFirstResponder(); }
  // Weak because the screen's view holds the panel; a strong reference back would keep both alive
  // for good.
  std::weak_ptr<ViewController> screen;
  std::shared_ptr<TextView> textView = std::make_shared<TextView>();
  int picks = 0, outcomes = 0;
};

TEST_F(PhotoUploadTest, AViewAsDelegateEndsItsEditingAndItsScreenPresentsThePicker) {
  auto panel = std::make_shared<PhotoPanel>();
  panel->screen = screen;
  panel->addSubview(panel->textView);
  screen->view()->addSubview(panel);
  // The panel is already in the window's view tree here. Without this assertion the later check
  // that editing has ended could pass for a text view that never had the focus.
  ASSERT_TRUE(panel->textView->becomeFirstResponder());
  uploader->setDelegate(panel);

  // Goes straight to the picker and skips the sheet.
  uploader->startCamera(ImagePickerSourceType::PhotoLibrary);
  advance(ViewController::kTransitionDuration);

  EXPECT_FALSE(panel->textView->isFirstResponder());
  EXPECT_EQ(screen->presentedViewController(), uploader->picker());
  uploader->picker()->pickImage(portraitPhoto(), {{"UIImagePickerControllerReferenceURL", kLibraryURL}});
  // Reported during pickImage, before the run loop turns; the outcome on the next line needs the
  // loop.
  EXPECT_EQ(panel->picks, 1);
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return panel->outcomes == 1; }));
}

TEST_F(PhotoUploadTest, NameRulesForLibraryAddressesAndUniqueNames) {
  const struct {
    std::string referenceURL;
    std::string prefix;
  } cases[] = {
      {kLibraryURL, "1E3F2A3B-AAAA-4C5D-9E8F-0123456789AB"},
      {"assets-library://asset/asset.PNG?id=ABC&ext=PNG&id=X", "ABC"},
      // Without "&ext", or with an id that is no id, the photo is named like a camera photo.
      {"assets-library://asset/asset.JPG?id=ABC", "00000000"},
      {"assets-library://asset/asset.JPG?id=../../x&ext=JPG", "00000000"},
      {"assets-library://asset/asset.JPG?id=&ext=JPG", "00000000"},
  };
  // Each name is the prefix, the date text and eight hexadecimal digits. The second address has
  // two ids, and the one before "&ext" counts.
  for (const auto& c : cases) {
    const std::string name =
        Util::PhotoFileName({{"UIImagePickerControllerReferenceURL", c.referenceURL}}, kDateText);
    EXPECT_TRUE(std::regex_match(name, std::regex(c.prefix + kDateText + "[0-9a-f]{8}\\.jpg")))
        << c.referenceURL;
  }
  // Two photos of one second with one capture time (the same library photo picked twice, or two
  // devices' camera photos) still get two names.
  const nlohmann::ordered_json camera = {
      {"UIImagePickerControllerMediaMetadata", {{"{TIFF}", {{"DateTime", "2023:11:15 06:13:20"}}}}}};
  const nlohmann::ordered_json library = {{"UIImagePickerControllerReferenceURL", kLibraryURL}};
  // The info and the date text are equal in both calls, so only the random digits can differ;
  // eight of them give 16^8, about 4.3 billion values.
  for (const auto& info : {camera, library})
    EXPECT_NE(Util::PhotoFileName(info, kDateText), Util::PhotoFileName(info, kDateText));
}

TEST_F(PhotoUploadTest, OutcomeFollowsTheFileElementsOfTheReply) {
  const struct {
    const char* label;
    std::optional<StandinScript> reply;  // none: the stand-in's own handler answers
    bool accepted;
  } cases[] = {
      {"stand-in handler", std::nullopt, true},
      {"file element", StandinScript::text("<result><file>/upload/photo/a.jpg</file></result>"), true},
      {"opening tag only", StandinScript::text("<file>/upload/photo/a.jpg"), false},
      {"closing tag only", StandinScript::text("/upload/photo/a.jpg</file>"), false},
      {"error element", StandinScript::text("<result><error>denied</error></result>"), false},
      {"empty reply", StandinScript::text(""), false},
      {"dropped connection", StandinScript::dropped(), false},
  };
  // Acceptance needs both the opening and the closing file tag; one alone, another element, an
  // empty reply and a lost connection count as failures.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The row without a reply stands first in the table, while nothing is scripted for this path
    // yet.
    if (c.reply) standin.script("/saveimages.ashx", *c.reply);
    // Without this the previous row's outcome would satisfy waitForOutcome(1) at once.
    screen->events.clear();
    // sentImage is called without a pick, so the address and the photo that a pick would have
    // stored are set by hand. The delegate is later told this address.
    uploader->ImageUrl = "http://pic.zorbe.test/upload/photo/a.jpg";
    uploader->image = portraitPhoto();
    uploader->sentImage(uploader->image, "a.jpg");
    ASSERT_TRUE(waitForOutcome(1));
    if (c.accepted) {
      EXPECT_EQ(screen->events,
                (std::vector<std::string>{"finished http://pic.zorbe.test/upload/photo/a.jpg"}));
      // The upload holds an upright copy 2 pixels wide, while the delegate gets the original.
      EXPECT_EQ(screen->finishedWidth, 4);  // the photo as picked
    } else {
      EXPECT_EQ(screen->events, (std::vector<std::string>{"failed"}));
      // A failed upload must not leave behind an address at which there is no picture.
      EXPECT_EQ(uploader->ImageUrl, "");
    }
  }
}

TEST_F(PhotoUploadTest, TestConfigurationSendsItsUploadTokenAndNoTokenReachesTheLog) {
  // Starts capturing before the first upload step, so that the whole run is searched for the
  // tokens.
  log::CapturedLines lines;
  // Making the test address equal to the address in use is what switches PhotoUploadToken to the
  // test token.
  AppSettings::shared().setValue("testBaseAddress", AppSettings::shared().apiBaseAddress());
  const std::string testToken = AppSettings::shared().testUploadToken();
  EXPECT_EQ(Util::PhotoUploadToken(), testToken);

  auto picker = choose("从相册选取");
  ASSERT_NE(picker, nullptr);
  picker->pickImage(portraitPhoto(), {{"UIImagePickerControllerReferenceURL", kLibraryURL}});
  ASSERT_TRUE(waitForOutcome(1));

  const auto uploads = standin.requestsTo("/saveimages.ashx");
  ASSERT_EQ(uploads.size(), 1u);
  // The blank line before and the delimiter after show that the token is the complete value of its
  // field and not part of something longer.
  EXPECT_NE(uploads[0].body.find("\r\n\r\n" + testToken + "\r\n--"), std::string::npos);
  EXPECT_EQ(uploads[0].body.find(kAccessToken), std::string::npos);
  for (const auto& line : lines.lines()) {
    EXPECT_EQ(line.find(testToken), std::string::npos) << line;
    EXPECT_EQ(line.find(kAccessToken), std::string::npos) << line;
  }
}

TEST_F(PhotoUploadTest, UploaderOutlivesTheScreensReferenceUntilTheOutcomeIsHeard) {
  auto picker = choose("从相册选取");
  ASSERT_NE(picker, nullptr);
  std::weak_ptr<Util> weakUploader = uploader;
  // Drops the fixture's reference. From here the uploader lives on what the picker and the running
  // upload hold.
  uploader.reset();
  picker->pickImage(portraitPhoto(), {{"UIImagePickerControllerReferenceURL", kLibraryURL}});
  ASSERT_TRUE(waitForOutcome(1));
  // Searching backwards from position 0 can match only there, so this tests for a prefix.
  EXPECT_EQ(screen->events.back().rfind("finished ", 0), 0u);
  advance(ViewController::kTransitionDuration);
  RunLoop::main().runPending();
  // Once the picker has gone and the queued work has run, nothing may hold the uploader; a
  // reference cycle would show here.
  EXPECT_TRUE(weakUploader.expired());
}

TEST_F(PhotoUploadTest, StandInRefusesUploadsWithoutTokenOrWithAnUnsafeName) {
  const struct {
    const char* label;
    std::string token, name;
  } cases[] = {{"no token", "", "a.jpg"}, {"path in the name", kAccessToken, "../a.jpg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto request = Util::PhotoUploadRequest(c.token, c.name, fixOrientation(portraitPhoto()).encodeJPEG(40));
    // Blocks until the reply is in, so the status can be read on the next line without the run
    // loop.
    request->startSynchronous();
    EXPECT_GE(request->responseStatusCode(), 400);
    EXPECT_FALSE(Util::PhotoUploadAccepted(request->responseString()));
  }
}

TEST_F(PhotoUploadTest, StandInAlsoAcceptsTheBodyThatEndsWithoutAClosingDelimiter) {
  auto request =
      Util::PhotoUploadRequest(kAccessToken, "b.jpg", fixOrientation(portraitPhoto()).encodeJPEG(40));
  std::string body = request->postBody();
  ASSERT_TRUE(body.ends_with("-------7d4a6d158c9--\r\n"));
  // Removes the last four characters, "--" and CRLF, and puts the CRLF back, so the body ends in
  // an ordinary delimiter line.
  body.replace(body.size() - 4, 4, "\r\n");  // as older senders write it
  request->setPostBody(body);
  request->startSynchronous();
  EXPECT_EQ(request->responseStatusCode(), 200);
  EXPECT_TRUE(Util::PhotoUploadAccepted(request->responseString()));
}

}  // namespace
}  // namespace zorbe
