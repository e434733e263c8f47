// The play-record file reader: any bytes as "playRecord.plist", read and then added to.
#include <fstream>

#include "answering/DatabaseManager.h"
#include "fuzz/FuzzSupport.h"

using namespace zorbe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::prepareDatabase();
  {
    std::ofstream out(DatabaseManager::pathOfArchiveFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto& records = DatabaseManager::defaultDatabaseManager();
  records.getProgressByIdentifier("lesson-1");
  records.addPlayRecordWithIdentifier("lesson-1", 0.5);
  records.getProgressByIdentifier("lesson-1");
  return 0;
}
