/*
 * Plays spoken feedback through a single shared player. The event methods boil down to a list of
 * sound names handed to playSoundWithID, which finds the files, picks one, replaces the current
 * player and calls play. The pupil's setting is looked at only in play, so a silenced request
 * still loads its sound. Greetings and runs of answers first work out their list from the date or
 * the count.
 */
#include "answering/SoundManager.h"

#include <map>

#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
#include "platform/time/ChineseCalendar.h"
#include "platform/time/Time.h"

namespace zorbe {

namespace {

// Keys are month and day with two digits each, as the "MM-dd" format in greetingSounds writes
// them; "5-1" would never be found.
const std::map<std::string, std::string>& solarHolidays() {
  static const std::map<std::string, std::string> table = {
      {"01-01", "01-01.mp3"}, {"05-01", "05-01.mp3"}, {"06-01", "06-01.mp3"}, {"09-10", "09-10.mp3"},
      {"10-01", "10-01.mp3"}, {"12-24", "12-24.mp3"}, {"12-25", "12-25.mp3"}};
  return table;
}

// Keys here carry no leading zeros, because greetingSounds joins the plain numbers: month 8, day
// 15 gives "8-15".
const std::map<std::string, std::string>& lunarHolidays() {
  static const std::map<std::string, std::string> table = {{"5-5", "duanwujie.mp3"},
                                                           {"8-15", "zhongqiujie.mp3"}};
  return table;
}

// A run of answers: one list for 1, 3 and 5 in a row, nothing for other counts.
std::vector<std::string> countSounds(unsigned long count, std::vector<std::string> one,
                                     std::vector<std::string> three, std::vector<std::string> five) {
  // Only the exact counts speak. A run of 2, 4 or 6 gives an empty list, so no new sound starts
  // and one already playing goes on.
  switch (count) {
    case 1:
      return one;
    case 3:
      return three;
    case 5:
      return five;
    default:
      return {};
  }
}

}  // namespace

std::shared_ptr<SoundManager> SoundManager::shared() {
  // The constructor is private, which rules out make_shared. The shared_ptr is needed all the
  // same, since weak_from_this works only on an object owned by one.
  static const std::shared_ptr<SoundManager> manager(new SoundManager());
  return manager;
}

SoundManager& SoundManager::defaultManager() { return *shared(); }

std::filesystem::path SoundManager::pathOfSound(const std::string& name) {
  const auto pieces = platform::text::split(name, ".");
  const std::string base = pieces.size() < 2 ? name : pieces[0];
  const std::string extension = pieces.size() < 2 ? "mp3" : pieces[1];
  if (base.empty()) return {};
  return platform::Sandbox::pathForResource(base, extension);
}

void SoundManager::playSoundWithID(const std::vector<std::string>& names) {
  std::vector<std::filesystem::path> found;
  for (const auto& name : names) {
    // A name listed twice is kept twice and so is twice as likely to be picked.
    if (auto path = pathOfSound(name); !path.empty()) found.push_back(std::move(path));
  }
  // Leaving before the stop below keeps the current sound when nothing was found, and spares the
  // random pick an empty range.
  if (found.empty()) return;
  const auto& chosen = found[randomSource->below(static_cast<std::uint32_t>(found.size()))];
  if (audioPlayer_) audioPlayer_->stop();
  audioPlayer_ = platform::AudioPlayer::initWithContentsOfURL(chosen);
  // The delegate is held weakly, so the player does not keep its manager alive in a cycle.
  if (audioPlayer_) audioPlayer_->delegate = weak_from_this();
  play();
}

void SoundManager::play() {
  // Without a configuration the setting is empty, which counts as sound allowed.
  const auto setting = Single::sharedSingle().systemConfig()
                           ? Single::sharedSingle().systemConfig()->voiceOrShake()
                           : std::string();
  if (setting == "2" || setting == "4") return;
  if (audioPlayer_) audioPlayer_->play();
}

void SoundManager::stop() {
  if (audioPlayer_) audioPlayer_->stop();
}

void SoundManager::playSoundForProtectEye() {
  platform::log::info("播放保护眼睛语音");
  playSoundWithID({"huyan.mp3"});
}
void SoundManager::playSoundForJiuCuo() { playSoundWithID({"jiucuo.mp3"}); }
void SoundManager::playSoundForPingJia() { playSoundWithID({"pingjia.mp3"}); }
void SoundManager::playSoundForFinishFirstPaper() { playSoundWithID({"wanchengdiyitaoshijuan.mp3"}); }
void SoundManager::playSoundForWeiClass() { playSoundWithID({"weike.mp3"}); }
void SoundManager::playSoundForShare() { playSoundWithID({"fenxiang.mp3"}); }
void SoundManager::playSoundForLessThen60() { playSoundWithID({"d-a.mp3", "d-b.mp3"}); }
void SoundManager::playSoundForMoreThen60() { playSoundWithID({"g-a.mp3", "g-b.mp3", "g-c.mp3"}); }
void SoundManager::playSoundForExitLogIn() { playSoundWithID({"seeyou.mp3"}); }
void SoundManager::playSoundForSuccessResgister() { playSoundWithID({"successful-zhuce.mp3"}); }

std::vector<std::string> SoundManager::greetingSounds() {
  const auto today = platform::time::now();
  std::string found;
  // The solar table is asked first and wins: on 1 October that is also lunar 8-15, the greeting is
  // "10-01.mp3".
  if (auto solar = solarHolidays().find(platform::time::format(today, "MM-dd"));
      solar != solarHolidays().end()) {
    found = solar->second;
  } else {
    const auto lunar = platform::time::chineseLunarMonthDay(today);
    const auto key = std::to_string(lunar.month) + "-" + std::to_string(lunar.day);
    if (auto entry = lunarHolidays().find(key); entry != lunarHolidays().end()) found = entry->second;
  }
  if (found.empty()) return {"h-a.mp3", "h-b.mp3"};
  // A table entry may name several recordings separated by commas, from which playSoundWithID then
  // picks one.
  return platform::text::split(found, ",");
}

void SoundManager::playSoundForLogIn() {
  platform::log::info("进入首页播放登录语音");
  playSoundWithID(greetingSounds());
}

// The log line is written for each count, including those for which nothing is played.
void SoundManager::playSoundForWrongCount(unsigned long count) {
  platform::log::info("连续答错{}题", count);
  playSoundWithID(
      countSounds(count, {"eyouwei2.mp3", "haokexia.mp3"}, {"nidejiayoua1.mp3"}, {"wodouyunle.mp3"}));
}

void SoundManager::playSoundForRigntCount(unsigned long count) {
  platform::log::info("连续答对{}题", count);
  playSoundWithID(
      countSounds(count, {"binggo.mp3", "fighting.mp3"}, {"nizhenbang.mp3"}, {"wasainizhenniu.mp3"}));
}

// The finished player is kept, so play() can start the same sound again until another request or
// setplayerNil replaces or drops it.
void SoundManager::audioPlayerDidFinishPlaying(platform::AudioPlayer&, bool) {
  platform::log::info("播放结束");
}
void SoundManager::audioPlayerDecodeErrorDidOccur(platform::AudioPlayer&, const std::string& error) {
  platform::log::info("播放失败---{}", error);
}
void SoundManager::audioPlayerBeginInterruption(platform::AudioPlayer&) { platform::log::info("播放被中断"); }
void SoundManager::audioPlayerEndInterruption(platform::AudioPlayer&) { platform::log::info("播放被中断"); }

}  // namespace zorbe
