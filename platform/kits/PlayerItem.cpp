/*
 * Finds a media item's duration and reports it as a single change of status. A worker reads the
 * start of the file or reply and searches its MP4 boxes, then hands the duration or a failure text
 * to the main thread, which marks the item. Marking stores the result first and then tells the
 * observers. The worker and the main-thread step hold the item weakly, so a result for a released
 * item is dropped.
 */
#include "platform/kits/PlayerItem.h"

#include <fstream>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/net/HttpRequest.h"
#include "platform/text/Text.h"

namespace zorbe::platform {

namespace {

// Callers check that `at + count` lies within `b`. The bytes 00 00 03 E8 give 1000; the unsigned
// cast keeps bytes above 7F from being sign-extended.
std::uint64_t bigEndian(std::string_view b, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i)
    value = (value << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return value;
}

// The payload of the first box of `type` among the boxes that fill `bytes` (nullopt when none).
std::optional<std::string_view> findBox(std::string_view bytes, std::string_view type) {
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    std::uint64_t size = bigEndian(bytes, at, 4);
    std::size_t header = 8;
    // A size of 1 means the real size follows in 8 bytes, making the header 16 long; a size of 0
    // means the box runs to the end.
    if (size == 1) {
      if (at + 16 > bytes.size()) return std::nullopt;
      size = bigEndian(bytes, at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = bytes.size() - at;
    }
    // A box smaller than its own header would make the payload length wrap around, and a length of
    // 0 would never advance the loop.
    if (size < header) return std::nullopt;
    const std::size_t available = bytes.size() - at;
    // A wanted box that runs past the bytes is returned cut short, since its start may be enough:
    // in 65536 bytes, a longer box at 32 yields 65496 bytes of payload.
    const std::size_t length = size > available ? available : static_cast<std::size_t>(size);
    if (bytes.substr(at + 4, 4) == type) return bytes.substr(at + header, length - header);
    // The next box would begin beyond the bytes at hand.
    if (size > available) return std::nullopt;
    at += length;
  }
  return std::nullopt;
}

// The first kHeaderBytes of a file address's file; nullopt when it cannot be read.
std::optional<std::string> fileHead(const std::string& url) {
  std::string path = url.substr(std::string_view("file://").size());
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(PlayerItem::kHeaderBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer ends the read early; only the bytes really read are kept.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace

std::optional<double> PlayerItem::mp4Duration(std::string_view bytes) {
  const auto movie = findBox(bytes, "moov");
  if (!movie) return std::nullopt;
  const auto header = findBox(*movie, "mvhd");
  if (!header || header->empty()) return std::nullopt;
  const int version = static_cast<unsigned char>((*header)[0]);
  std::uint64_t scale = 0, duration = 0;
  bool indefinite = false;
  // Version 1 has 8-byte creation and modification times and duration, which moves the time scale
  // from offset 12 to 20. Other versions are read with the 4-byte layout.
  if (version == 1) {
    if (header->size() < 32) return std::nullopt;
    scale = bigEndian(*header, 20, 4);
    duration = bigEndian(*header, 24, 8);
    indefinite = duration == UINT64_MAX;
  } else {
    if (header->size() < 20) return std::nullopt;
    scale = bigEndian(*header, 12, 4);
    duration = bigEndian(*header, 16, 4);
    indefinite = duration == UINT32_MAX;
  }
  // Gives 0 rather than nullopt, so the item still turns ready, though Player does not move in an
  // item of length 0.
  if (scale == 0 || indefinite) return 0.0;
  // A duration of 3000 at a scale of 600 is 5 seconds.
  return static_cast<double>(duration) / static_cast<double>(scale);
}

std::shared_ptr<PlayerItem> PlayerItem::playerItemWithURL(const std::string& url) {
  std::shared_ptr<PlayerItem> item(new PlayerItem(url));
  // Called after the shared_ptr exists, because load takes weak_from_this.
  item->load();
  return item;
}

std::shared_ptr<PlayerItem> PlayerItem::scriptedItem(const std::string& url) {
  return std::shared_ptr<PlayerItem>(new PlayerItem(url));
}

void PlayerItem::load() {
  std::weak_ptr<PlayerItem> weak = weak_from_this();
  // Copied so that the worker needs nothing from the item itself.
  const std::string url = url_;
  dispatchGlobal(QueuePriority::Default, [weak, url] {
    std::optional<std::string> head;
    std::string failure;
    if (text::hasPrefix(url, "file://")) {
      head = fileHead(url);
      if (!head) failure = "the file cannot be read";
    } else {
      auto request = HttpRequest::requestWithURL(url);
      request->addRequestHeader("Range", "bytes=0-" + std::to_string(kHeaderBytes - 1));
      request->startSynchronous();
      const int status = request->responseStatusCode();
      if (auto error = request->error()) {
        failure = error->message.empty() ? "the request failed" : error->message;
      } else if (status < 200 || status > 299) {
        failure = "HTTP status " + std::to_string(status);
      } else {
        head = request->responseData();
        // A server may ignore the range and send the whole file.
        if (head->size() > kHeaderBytes) head->resize(kHeaderBytes);
      }
    }
    std::optional<double> duration;
    if (head) {
      duration = mp4Duration(*head);
      if (!duration) failure = "no movie header";
    }
    dispatchMain([weak, duration, failure] {
      auto item = weak.lock();
      if (!item) return;
      if (duration) {
        item->markReadyToPlay(*duration);
      } else {
        item->markFailed(failure);
      }
    });
  });
}

PlayerItem::ObserverToken PlayerItem::addStatusObserver(std::function<void(PlayerItem&)> observer) {
  const auto token = nextToken_++;
  observers_.emplace(token, std::move(observer));
  return token;
}

void PlayerItem::removeStatusObserver(ObserverToken token) { observers_.erase(token); }

void PlayerItem::markReadyToPlay(double duration) {
  // The first result wins; later marks change nothing and tell no one.
  if (status_ != PlayerItemStatus::Unknown) return;
  // Negative values and NaN become 0.
  duration_ = duration > 0 ? duration : 0;
  changeStatus(PlayerItemStatus::ReadyToPlay);
}

void PlayerItem::markFailed(std::string error) {
  if (status_ != PlayerItemStatus::Unknown) return;
  error_ = std::move(error);
  changeStatus(PlayerItemStatus::Failed);
}

void PlayerItem::changeStatus(PlayerItemStatus status) {
  status_ = status;
  // Keeps the item alive should an observer drop the last other reference to it.
  auto keep = shared_from_this();
  // An observer may remove itself or others while it runs: walk a copy of the tokens.
  std::vector<ObserverToken> tokens;
  for (const auto& [token, observer] : observers_) tokens.push_back(token);
  for (auto token : tokens) {
    auto it = observers_.find(token);
    if (it == observers_.end()) continue;
    // Copied so that an observer removing itself does not destroy the function being run.
    auto observer = it->second;
    observer(*this);
  }
}

}  // namespace zorbe::platform
