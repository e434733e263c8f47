#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorbe::platform {

enum class PlayerItemStatus { Unknown, ReadyToPlay, Failed };

// One media item of the platform's player: an address, a status that starts unknown and turns
// ready-to-play or failed once, and a duration. Nothing decodes video here: an item made for an
// address reads the MP4 movie header ("mvhd") in the first 64 KiB of the file (through the HTTP
// client for http and https, from the disk for file addresses) off the main thread, and turns
// ready with that duration, or failed on a transport failure, a reply other than 2xx or no movie
// header. A scripted item waits for a test to tell it. Status observers run on the main thread.
class PlayerItem : public std::enable_shared_from_this<PlayerItem> {
 public:
  static constexpr std::size_t kHeaderBytes = 64 * 1024;

  // Starts reading the item's duration at once.
  static std::shared_ptr<PlayerItem> playerItemWithURL(const std::string& url);
  // An item that stays unknown until markReadyToPlay or markFailed.
  static std::shared_ptr<PlayerItem> scriptedItem(const std::string& url);

  const std::string& url() const { return url_; }
  PlayerItemStatus status() const { return status_; }
  // Seconds; 0 while unknown and for an item that failed or has no definite length.
  double duration() const { return duration_; }
  const std::string& error() const { return error_; }

  using ObserverToken = std::uint64_t;
  // `observer` runs at the status change (main thread). Removing a token twice does nothing.
  ObserverToken addStatusObserver(std::function<void(PlayerItem&)> observer);
  void removeStatusObserver(ObserverToken token);
  std::size_t statusObserverCount() const { return observers_.size(); }

  // Main thread: the change of status (only from unknown), told to the observers.
  void markReadyToPlay(double duration);
  void markFailed(std::string error);

  // The movie's duration in seconds from the mvhd box inside a top-level moov box of `bytes`;
  // nullopt when there is none; 0 for an indefinite duration or a time scale of 0.
  static std::optional<double> mp4Duration(std::string_view bytes);

 private:
  explicit PlayerItem(std::string url) : url_(std::move(url)) {}
  void load();
  void changeStatus(PlayerItemStatus status);
  std::string url_;
  PlayerItemStatus status_ = PlayerItemStatus::Unknown;
  double duration_ = 0;
  std::string error_;
  ObserverToken nextToken_ = 1;
  std::map<ObserverToken, std::function<void(PlayerItem&)>> observers_;
};

}  // namespace zorbe::platform
