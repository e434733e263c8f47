/*
 * Stores and looks up playback positions in a small property-list file. Both public calls go
 * through readRecords, which hands back an array whatever state the file is in, so neither needs a
 * case for a first run. Adding appends at the end and removes from the front; looking up walks
 * from the end, and this order is what makes the newest record win. Nothing is cached between
 * calls.
 */
#include "answering/DatabaseManager.h"

#include <plist/plist.h>

#include <chrono>
#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/store/Sandbox.h"

namespace zorbe {

namespace {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr std::int64_t kReferenceDateUnixSeconds = 978'307'200;

// Freeing the root node frees the whole tree beneath it, so one owner per document is enough.
// plist_t is a plain void pointer, hence the unique_ptr of void.
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// The stored array, or an empty one when the file is missing, unreadable or not an array.
Plist readRecords() {
  Plist records;
  if (const auto bytes = platform::readFile(DatabaseManager::pathOfArchiveFile());
      bytes && !bytes->empty() && bytes->size() < UINT32_MAX) {
    // The parser takes a 32-bit length, which is why larger files were ruled out above. A failed
    // parse leaves root null and falls through to the new empty array.
    plist_t root = nullptr;
    plist_from_memory(bytes->data(), static_cast<std::uint32_t>(bytes->size()), &root);
    records.reset(root);
  }
  if (!records || plist_get_node_type(records.get()) != PLIST_ARRAY) records.reset(plist_new_array());
  return records;
}

}  // namespace

DatabaseManager& DatabaseManager::defaultDatabaseManager() {
  static DatabaseManager manager;
  return manager;
}

std::filesystem::path DatabaseManager::pathOfArchiveFile() {
  return platform::Sandbox::documents() / "playRecord.plist";
}

void DatabaseManager::addPlayRecordWithIdentifier(const std::string& identifier, double progress) {
  Plist records = readRecords();
  // Index 0 is the oldest record. Removing it before the append keeps a full list at 50.
  if (plist_array_get_size(records.get()) == kMaximumRecords) plist_array_remove_item(records.get(), 0);

  const auto sinceEpoch = platform::currentClock()->now().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() -
                      kReferenceDateUnixSeconds * 1'000'000;
  auto seconds = micros / 1'000'000, fraction = micros % 1'000'000;
  // Division rounds toward zero, so a time before 2001 leaves a negative fraction. For -1,500,000
  // microseconds this turns -1 s and -500,000 into -2 s and +500,000, the same instant.
  if (fraction < 0) {
    fraction += 1'000'000;
    --seconds;
  }
  plist_t record = plist_new_dict();
  // The dictionary takes over the nodes put into it and the array takes over the record, so none
  // of them is freed separately.
  plist_dict_set_item(record, "identifier", plist_new_string(identifier.c_str()));
  plist_dict_set_item(
      record, "date",
      plist_new_date(static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(fraction)));
  plist_dict_set_item(record, "progress", plist_new_real(progress));
  plist_array_append_item(records.get(), record);

  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(records.get(), &xml, &length);
  if (!xml) return;
  const std::string text(xml, length);
  plist_to_xml_free(xml);
  platform::writeFileAtomically(pathOfArchiveFile(), text);
}

double DatabaseManager::getProgressByIdentifier(const std::string& identifier) const {
  const Plist records = readRecords();
  // The index is unsigned, so it is tested before being decreased; an empty array skips the loop.
  // Records of an unexpected shape are passed over.
  for (auto index = plist_array_get_size(records.get()); index-- > 0;) {
    plist_t record = plist_array_get_item(records.get(), index);
    if (plist_get_node_type(record) != PLIST_DICT) continue;
    plist_t key = plist_dict_get_item(record, "identifier");
    if (!key || plist_get_node_type(key) != PLIST_STRING) continue;
    std::uint64_t keyLength = 0;
    const char* keyText = plist_get_string_ptr(key, &keyLength);
    if (!keyText || std::string(keyText, keyLength) != identifier) continue;
    // A progress that is missing or not a real stays 0, which falls under the lower bound below.
    double stored = 0;
    if (plist_t value = plist_dict_get_item(record, "progress")) {
      if (plist_get_node_type(value) == PLIST_REAL) plist_get_real_val(value, &stored);
    }
    // Read as a float, then held against the double bounds: a stored 0.9 comes back just under it.
    const double progress = static_cast<float>(stored);
    // The first match ends the search even if it is out of range: an older record at 0.5 is not
    // used when the newest says 0.95.
    return progress < 0.05 || progress > 0.9 ? 0 : progress;
  }
  return 0;
}

}  // namespace zorbe
