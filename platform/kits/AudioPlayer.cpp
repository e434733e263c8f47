/*
 * Works out how long a WAVE or MPEG audio file lasts and then models its playback as a timer on
 * the main run loop; no samples are decoded here. The factory reads the file and refuses one
 * without a measurable duration. After that, play, pause, stop and finish share three values: the
 * timer, where 0 means not playing, the clock time of the last start, and the seconds played
 * before it. Delegate calls come after the state has been updated.
 */
#include "platform/kits/AudioPlayer.h"

#include <cstdint>

#include "platform/store/Sandbox.h"

namespace zorbe::platform {

namespace {

// The caller must have checked that count bytes exist at this position; count is at most 4. The
// little-endian bytes 44 AC 00 00 give 0xAC44, or 44100. The unsigned cast stops bytes above 0x7F
// from being sign-extended.
std::uint32_t bytesAt(const std::string& b, std::size_t at, int count, bool bigEndian) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    const auto byte =
        static_cast<unsigned char>(b[at + static_cast<std::size_t>(bigEndian ? i : count - 1 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

std::optional<double> waveDuration(const std::string& b) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
  std::uint32_t byteRate = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::uint32_t size = bytesAt(b, at + 4, 4, false);
    // The byte rate sits 8 bytes into the chunk's body, after its 8-byte header.
    if (id == "fmt " && size >= 16 && at + 8 + 16 <= b.size()) byteRate = bytesAt(b, at + 8 + 8, 4, false);
    if (id == "data") {
      // The format chunk has to come before the data, as the length in seconds is data size over
      // byte rate: 176400 bytes at 88200 a second last 2 seconds.
      if (byteRate == 0) return std::nullopt;
      return static_cast<double>(size) / byteRate;
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

// MPEG-1/2/2.5 audio frames, layers I to III: each header gives the frame's length and samples.
std::optional<double> mpegDuration(const std::string& b) {
  std::size_t at = 0;
  if (b.size() >= 10 && b.compare(0, 3, "ID3") == 0) {
    // The tag size carries 7 bits in each byte and leaves out the 10-byte header. Bytes 0, 0, 2, 1
    // mean 257, so the audio starts at 267.
    const std::uint32_t size =
        (static_cast<std::uint32_t>(b[6] & 0x7f) << 21) | (static_cast<std::uint32_t>(b[7] & 0x7f) << 14) |
        (static_cast<std::uint32_t>(b[8] & 0x7f) << 7) | static_cast<std::uint32_t>(b[9] & 0x7f);
    at = 10 + size;
  }
  static const int kBitrates[2][3][16] = {
      // MPEG-1: layers I, II, III (kbit/s)
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
      // MPEG-2 and 2.5
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
  static const int kRates[3] = {44100, 48000, 32000};
  double seconds = 0;
  int frames = 0;
  while (at + 4 <= b.size()) {
    const std::uint32_t h = bytesAt(b, at, 4, true);
    // Anything without the 11 sync bits ends the walk, such as a tag after the audio; the frames
    // counted so far still stand.
    if ((h & 0xFFE00000u) != 0xFFE00000u) break;
    const int version = (h >> 19) & 3;  // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    const int layer = (h >> 17) & 3;    // 3 layer I, 2 layer II, 1 layer III
    const int bitrateIndex = (h >> 12) & 15, rateIndex = (h >> 10) & 3, padding = (h >> 9) & 1;
    // These values have no usable table entry: rate index 3 would read past kRates, and bitrate
    // index 0 gives no length to step by.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) break;
    const bool mpeg1 = version == 3;
    const int layerIndex = 3 - layer;  // 0 layer I, 1 II, 2 III
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][layerIndex][bitrateIndex] * 1000;
    // MPEG-2 halves the base rate and MPEG-2.5 quarters it: 44100, 22050, 11025.
    const int rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    int samples = 1152, length = 0;
    if (layerIndex == 0) {
      samples = 384;
      length = (12 * bitrate / rate + padding) * 4;
    } else {
      if (layerIndex == 2 && !mpeg1) samples = 576;
      // An MPEG-1 layer III frame at 128 kbit/s and 44100 Hz takes 144 × 128000 / 44100 = 417
      // bytes, or 418 with padding, and lasts about 26 ms.
      length = samples / 8 * bitrate / rate + padding;
    }
    if (length <= 4) break;
    seconds += static_cast<double>(samples) / rate;
    ++frames;
    at += static_cast<std::size_t>(length);
  }
  if (frames == 0) return std::nullopt;
  return seconds;
}

}  // namespace

std::optional<double> AudioPlayer::audioDuration(const std::string& bytes) {
  if (auto wave = waveDuration(bytes)) return wave;
  return mpegDuration(bytes);
}

std::shared_ptr<AudioPlayer> AudioPlayer::initWithContentsOfURL(const std::filesystem::path& file,
                                                                std::string* error) {
  const auto bytes = readFile(file);
  if (!bytes) {
    if (error) *error = "The file could not be opened: " + file.filename().string();
    return nullptr;
  }
  const auto duration = audioDuration(*bytes);
  if (!duration) {
    if (error) *error = "The file holds no audio: " + file.filename().string();
    return nullptr;
  }
  // The player must be owned by a shared_ptr, because play obtains its weak reference from that
  // ownership.
  return std::shared_ptr<AudioPlayer>(new AudioPlayer(file, *duration));
}

AudioPlayer::~AudioPlayer() {
  if (timer_) RunLoop::main().cancelTimer(timer_);
}

bool AudioPlayer::play() {
  // Playing again while a timer runs neither restarts the sound nor raises the count; resuming
  // after a pause does raise it.
  if (timer_) return true;
  ++playCount_;
  startedAt_ = RunLoop::main().clock()->now();
  // The timer holds only a weak reference, so dropping the last owner destroys the player at once
  // instead of after the sound ends.
  std::weak_ptr<AudioPlayer> weak = weak_from_this();
  // Only the remainder is timed: a 10-second sound paused after 4 seconds gets a 6-second timer.
  timer_ = RunLoop::main().postDelayed(durationFromSeconds(duration_ - elapsedBeforeStart_), [weak] {
    if (auto me = weak.lock()) me->finish();
  });
  return true;
}

void AudioPlayer::pause() {
  if (!timer_) return;
  RunLoop::main().cancelTimer(timer_);
  timer_ = 0;
  // Adds to earlier stretches, so pauses after 4 and then 3 more seconds leave 7. The early return
  // above keeps a second pause from counting the same stretch twice.
  elapsedBeforeStart_ += std::chrono::duration<double>(RunLoop::main().clock()->now() - startedAt_).count();
}

void AudioPlayer::stop() {
  if (timer_) RunLoop::main().cancelTimer(timer_);
  timer_ = 0;
  elapsedBeforeStart_ = 0;
}

// Runs from the timer, which has already fired and needs no cancelling. The state is reset before
// the delegate is told, so the delegate may call play from the callback and start from the
// beginning.
void AudioPlayer::finish() {
  timer_ = 0;
  elapsedBeforeStart_ = 0;
  if (auto d = delegate.lock()) d->audioPlayerDidFinishPlaying(*this, true);
}

void AudioPlayer::raiseDecodeError(const std::string& error) {
  stop();
  if (auto d = delegate.lock()) d->audioPlayerDecodeErrorDidOccur(*this, error);
}

// Pauses rather than stops, so the position survives the interruption.
void AudioPlayer::beginInterruption() {
  pause();
  if (auto d = delegate.lock()) d->audioPlayerBeginInterruption(*this);
}

// Playback does not resume by itself; play has to be called again.
void AudioPlayer::endInterruption() {
  if (auto d = delegate.lock()) d->audioPlayerEndInterruption(*this);
}

}  // namespace zorbe::platform
