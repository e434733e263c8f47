/*
 * Builds the page with a pupil's invite QR code, the friends already invited and a share sheet for
 * the invite link. viewDidLoad starts the invitations request, then adds the header, the QR area
 * and a dismissed sheet. The reply arrives later in requestFinished, which hands a bad one on to
 * requestFailed; both place their views below the QR background and then lift the sheet to the
 * front again. A non-null request means that an answer is still awaited, so back() and the
 * destructor cancel only then.
 */
#include "social/myErWeiMaViewController.h"

#include "app/ApplicationFont.h"
#include "app/PageViewLog.h"
#include "app/PictureAddress.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "content/CurrentUser.h"
#include "platform/kits/QrCodeImage.h"
#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageDownloadCache.h"
#include "platform/ui/NavigationController.h"
#include "social/InviteLink.h"
#include "social/VBShareView.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

namespace {
const Color kGrey{0.4, 0.4, 0.4, 1};

// Gives an empty string for a missing key, a null or a number, where a bare get<std::string>()
// would throw on a value of another type.
std::string textOf(const ordered_json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

InvitedPerson::InvitedPerson(const ordered_json& student) {
  if (!student.is_object()) return;
  name = textOf(student, "RealName");
  icon = textOf(student, "Picture");
}

// Each element of "data" yields one person, so the list keeps the array's length: [{"Student":
// {"RealName": "A"}}, 5] gives "A" and then a person with empty fields.
std::vector<InvitedPerson> InvitedPerson::listOf(const ordered_json& reply) {
  std::vector<InvitedPerson> persons;
  // The key has to be known to exist before the const operator[] is used, since that operator does
  // not insert a missing key and is undefined for one.
  if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_array()) return persons;
  for (const auto& element : reply["data"])
    persons.emplace_back(element.is_object() && element.contains("Student") ? element["Student"]
                                                                            : ordered_json());
  return persons;
}

InvitedPersonCell::InvitedPersonCell(std::string reuseIdentifier)
    : CollectionViewCell(std::move(reuseIdentifier)) {
  // The frames add up to the 45 × 55 item size set in requestFinished: 5 + 35 + 5 across, and a
  // label from 37 to 55 down. A change to one needs a change to the other.
  iconView = std::make_shared<ImageView>(Rect{5, 0, 35, 35});
  iconView->layer.cornerRadius = 6;
  iconView->layer.masksToBounds = true;
  nameLabel = std::make_shared<Label>(Rect{0, 37, 45, 18});
  nameLabel->font = applicationFont(11);
  nameLabel->textAlignment = TextAlignment::Center;
  addSubview(iconView);
  addSubview(nameLabel);
}

// Cells are reused, so both the picture and the name are set on every call; skipping one for an
// empty field would leave the previous person's on show.
void InvitedPersonCell::setInvitedPerson(const InvitedPerson& person) {
  invitedPerson = person;
  ImageDownloadCache::shared().setImage(iconView, pictureAddress(person.icon).value_or(""),
                                        Picture::named("user@2x.png"));
  nameLabel->text = person.name;
}

myErWeiMaViewController::~myErWeiMaViewController() {
  // Covers a page released without back(). After back() or an answer the pointer is already null
  // and nothing is cancelled twice.
  if (request) request->clearDelegatesAndCancel();
}

void myErWeiMaViewController::viewDidLoad() {
  view()->setBackgroundColor(Color::white());
  // The page owns navView, which owns the buttons and their closures. A strong pointer captured
  // there would close a cycle and keep the page alive for good.
  std::weak_ptr<myErWeiMaViewController> weak =
      std::static_pointer_cast<myErWeiMaViewController>(shared_from_this());
  request = ServiceRequest(endpoints::user_getmyinvite)
                .query("page", "1")
                .query("size", "100")
                .startAsynchronous(kInviteTag,
                                   std::static_pointer_cast<myErWeiMaViewController>(shared_from_this()));
  navView = std::make_shared<NavHeaderView>();
  navView->titleLabel->text = "我的二维码";
  navView->titleLabel->setBackgroundColor(Color::clear());
  navView->titleLabel->adjustsFontSizeToFitWidth = true;
  navView->titleLabel->font = applicationFont(navView->titleLabel->font.size);
  navView->leftButton->setBackgroundImage(Picture::named("back_n"));
  navView->leftButton->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->back();
      },
      ControlEventTouchUpInside);
  navView->rightButon->setBackgroundImage(Picture::named("share"));
  navView->rightButon->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->share();
      },
      ControlEventTouchUpInside);
  view()->addSubview(navView);
  setupQrArea();
  // The sheet goes in last, above the QR area, and is dismissed at once so that it waits unseen
  // until share(). shareView_ is the page's owning pointer, while vbShareView is a weak one that
  // the other methods lock before use.
  shareView_ = std::make_shared<VBShareView>(std::vector<std::string>{}, view());
  shareView_->delegate = std::static_pointer_cast<myErWeiMaViewController>(shared_from_this());
  view()->addSubview(shareView_);
  shareView_->dissmissShareView();
  vbShareView = shareView_;
}

// Everything scales from S, the screen width less 24 points on either side. On a screen 375 wide S
// is 327, so the background is 327 × 397 and ends at y = 463, where the heading of the invited
// friends begins.
void myErWeiMaViewController::setupQrArea() {
  const double S = Screen::mainScreen().bounds().width() - 48;
  auto background = std::make_shared<ImageView>(Rect{24, 66, S, S + 70});
  background->setImage(Picture::named("myewm"));
  auto code = std::make_shared<ImageView>(Rect{5, 70, S - 10, S - 20});
  code->setIdentifier("myQrCode");
  // When no code image can be made the view stays blank and the rest of the page still works.
  if (auto image = qrCodeImage(InviteLink::of(currentUserID()), S - 10))
    code->setImage(Picture::fromImage(*image, "qrcode"));
  background->addSubview(code);
  view()->addSubview(background);
  // bgImgView is weak, so it has to be set from a view that the page's view already holds as a
  // subview.
  bgImgView = background;
}

void myErWeiMaViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void myErWeiMaViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

// Cancels before popping, so that a late answer does not add views to a page on its way out.
void myErWeiMaViewController::back() {
  if (request) request->clearDelegatesAndCancel();
  request.reset();
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void myErWeiMaViewController::share() {
  log::info("点击了分享按钮");
  auto sheet = vbShareView.lock();
  if (!sheet) return;
  sheet->showShareView(*view());
  // Hidden at every opening, because answers() accepts only ShareToNormal and this page has no
  // handling for a choice of "我的好友".
  sheet->shareToMyFriendBtn->setHidden(true);
  sheet->shareToMyFriendLabel->setHidden(true);
}

void myErWeiMaViewController::shareToNormal(int platformType) {
  auto sheet = vbShareView.lock();
  if (!sheet) return;
  const std::string link = InviteLink::of(currentUserID());
  // The link is passed twice, at the end of the text and as the address of the shared item.
  sheet->shareWithTitle(kShareTitle, std::string(kShareText) + link, "icon", link, platformType);
}

// The offset counts from the bottom edge of the QR background, or from 0 if that view is gone.
// With the edge at 463, an offset of 20 puts the notice at 483, just under the 20-point heading.
void myErWeiMaViewController::showNotice(const std::string& text, double offset) {
  auto background = bgImgView.lock();
  const double bottom = background ? background->frame().maxY() : 0;
  auto label = std::make_shared<Label>(Rect{44, bottom + offset, 200, 40});
  label->text = text;
  label->textColor = kGrey;
  label->font = applicationFont(14);
  view()->addSubview(label);
}

void myErWeiMaViewController::requestFinished(const std::shared_ptr<HttpRequest>& finished) {
  request.reset();
  // A null request counts as status 0 and so takes the failure path below.
  const int status = finished ? finished->responseStatusCode() : 0;
  const std::string reply = finished ? finished->responseString() : std::string();
  // A refused or failed reply is no list of invitations.
  if (status < 200 || status > 299 || ServiceRequest::replyContainsError(reply)) {
    requestFailed(finished);
    return;
  }
  auto background = bgImgView.lock();
  const double bottom = background ? background->frame().maxY() : 0;
  auto heading = std::make_shared<Label>(Rect{24, bottom, 100, 20});
  heading->text = "我邀请的好友";
  heading->textColor = kGrey;
  heading->font = applicationFont(13);
  view()->addSubview(heading);
  // The list must be filled before reloadData, since the data source methods read it for the count
  // and the cells.
  invitedPersons = InvitedPerson::listOf(ServiceRequest::parseReply(reply));
  if (!invitedPersons.empty()) {
    CollectionViewFlowLayout layout;
    // Five cells of 45 fit into the grid's 260 points, as a sixth would need 270. Its height of
    // 100 shows less than two full rows of 55.
    layout.itemSize = {45, 55};
    layout.minimumInteritemSpacing = 0;
    layout.minimumLineSpacing = 0;
    auto grid = std::make_shared<CollectionView>(
        Rect{heading->frame().x() + 5, heading->frame().y() + 25, 260, 100}, layout);
    grid->setBackgroundColor(Color::white());
    grid->showsVerticalScrollIndicator = false;
    grid->registerClass<InvitedPersonCell>(InvitedPersonCell::kReuseIdentifier);
    auto me = std::static_pointer_cast<myErWeiMaViewController>(shared_from_this());
    grid->dataSource = me;
    grid->setDelegate(me);
    view()->addSubview(grid);
    grid->reloadData();
    invitePersonView = grid;
  } else {
    showNotice("还没邀请好友哦，快去邀请吧~", 20);
  }
  // Views added after the sheet lie above it, so without this the heading and the grid would cover
  // an open sheet.
  if (auto sheet = vbShareView.lock()) view()->bringSubviewToFront(*sheet);
}

void myErWeiMaViewController::requestFailed(const std::shared_ptr<HttpRequest>&) {
  request.reset();
  showNotice("暂时不能获取邀请好友信息~", 50);
  if (auto sheet = vbShareView.lock()) view()->bringSubviewToFront(*sheet);
}

long myErWeiMaViewController::numberOfItemsInSection(CollectionView&, long) {
  return static_cast<long>(invitedPersons.size());
}

// The row indexes invitedPersons directly, so the list must not shrink without a reload of the
// grid. A cell of another class comes back as null.
std::shared_ptr<CollectionViewCell> myErWeiMaViewController::cellForItemAtIndexPath(CollectionView& grid,
                                                                                    IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<InvitedPersonCell>(
      grid.dequeueReusableCellWithReuseIdentifier(InvitedPersonCell::kReuseIdentifier, indexPath));
  if (cell) cell->setInvitedPerson(invitedPersons[static_cast<std::size_t>(indexPath.row)]);
  return cell;
}

}  // namespace zorbe
