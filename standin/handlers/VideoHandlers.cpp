// The video lessons of the demo bank: "/video/<id>.mp4" on any host, a small MP4 (file type and
// movie header boxes, no picture) with the lesson's length from the bank's "videos.json".
#include <cctype>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/store/Sandbox.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinQuestions.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

std::string bigEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}

std::string box(const std::string& type, const std::string& payload) {
  return bigEndian(payload.size() + 8, 4) + type + payload;
}

// A file of "ftyp" and "moov" with a version-0 "mvhd" of the length (time scale 1000).
std::string movieOfLength(double seconds) {
  const auto units = static_cast<std::uint32_t>(seconds * 1000);
  std::string header = std::string(4, '\0') + std::string(8, '\0') + bigEndian(1000, 4) + bigEndian(units, 4);
  header += bigEndian(0x00010000, 4) + bigEndian(0x0100, 2) + std::string(10, '\0');  // rate, volume
  header += bigEndian(0x00010000, 4) + std::string(12, '\0') + bigEndian(0x00010000, 4) +
            std::string(12, '\0') + bigEndian(0x40000000, 4);  // the identity matrix
  header += std::string(24, '\0') + bigEndian(2, 4);           // pre-defined, next track id
  return box("ftyp", "isom" + bigEndian(512, 4) + "isomiso2mp41") + box("moov", box("mvhd", header));
}

StandinReply videoLesson(const StandinRequest& request, StandinContext& context) {
  const std::string name = request.path.substr(std::string("/video/").size());
  const auto dot = name.size() > 4 ? name.size() - 4 : 0;
  std::string id = dot ? name.substr(0, dot) : "";
  bool digits = !id.empty() && name.compare(dot, 4, ".mp4") == 0;
  for (unsigned char c : id) digits = digits && std::isdigit(c);
  if (!digits) return StandinReply::error("not_found", "no such lesson", 404);
  const auto text = platform::readFile(StandinQuestions::bankFolder(context.bank) / "videos.json");
  const auto lengths = nlohmann::json::parse(text.value_or("{}"), nullptr, false);
  if (!lengths.is_object() || !lengths.contains(id) || !lengths[id].is_number()) {
    return StandinReply::error("not_found", "no such lesson", 404);
  }
  StandinReply reply;
  reply.contentType = "video/mp4";
  reply.body = movieOfLength(lengths[id].get<double>());
  // The server cuts the body to a Range header's bytes itself (or answers 416 past the end); the
  // reply's status says that it is a part.
  if (request.header("Range")) reply.status = 206;
  return reply;
}

}  // namespace

void addVideoHandlers(StandinHandlers& handlers) { handlers.add("GET", "/video/*", &videoLesson); }

}  // namespace zorbe::standin
