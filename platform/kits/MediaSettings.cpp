/*
 * Keeps one process-wide set of media values behind a single mutex, which each getter and setter
 * takes for its whole body. Both levels pass through one range check before they are stored.
 */
#include "platform/kits/MediaSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"

namespace zorbe::platform {

namespace {
// 1.7 becomes 1 and -0.2 becomes 0. NaN and both infinities become 0, so positive infinity does
// not end at the top of the range.
double unit(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }
}  // namespace

MediaSettings& MediaSettings::shared() {
  static MediaSettings settings;
  return settings;
}

std::string MediaSettings::audioCategory() const {
  std::lock_guard lock(mutex_);
  return category_;
}

void MediaSettings::setAudioCategory(const std::string& category) {
  std::lock_guard lock(mutex_);
  category_ = category;
}

double MediaSettings::volume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

void MediaSettings::setVolume(double volume) {
  std::lock_guard lock(mutex_);
  volume_ = unit(volume);
}

double MediaSettings::brightness() const {
  std::lock_guard lock(mutex_);
  return brightness_;
}

void MediaSettings::setBrightness(double brightness) {
  std::lock_guard lock(mutex_);
  brightness_ = unit(brightness);
  // Logs the held value, not the requested one: setting 1.7 logs 1. Setting the same value twice
  // logs it twice.
  brightnessLog_.push_back(brightness_);
}

std::vector<double> MediaSettings::brightnessLog() const {
  std::lock_guard lock(mutex_);
  return brightnessLog_;
}

// Takes no lock, so an observer may read or change the settings without blocking on mutex_.
void MediaSettings::postWillResignActive() {
  NotificationCenter::defaultCenter().post(kApplicationWillResignActiveNotification);
}

void MediaSettings::postDidBecomeActive() {
  NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
}

void MediaSettings::resetForTesting() {
  std::lock_guard lock(mutex_);
  category_.clear();
  volume_ = brightness_ = 0.5;
  brightnessLog_.clear();
}

}  // namespace zorbe::platform
