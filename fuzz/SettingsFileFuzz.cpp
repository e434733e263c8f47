// The settings file readers: the application's settings file and a user-defaults domain file.
#include <filesystem>
#include <fstream>

#include "app/AppSettings.h"
#include "fuzz/FuzzSupport.h"
#include "platform/store/Sandbox.h"
#include "platform/store/UserDefaults.h"

using namespace zorbe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::prepareDatabase();
  const auto file = platform::Sandbox::documents() / "fuzzed-settings.json";
  {
    // The block closes the stream, so the bytes are flushed before loadFile opens the path.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto& settings = AppSettings::shared();
  if (!settings.loadFile(file)) settings.apiBaseAddress();
  settings.loadBundle();
  {
    // The same bytes are now read as a defaults file; the scope ends this object before its file
    // is removed.
    platform::UserDefaults defaults(file);
    defaults.stringForKey("userName");
    defaults.integerForKey("loginType");
    defaults.boolForKey("isFirstLaunch");
    defaults.dictionaryForKey("baiduPush");
    defaults.arrayForKey("chosenSubjects");
  }
  std::error_code error;
  // The error_code overloads report failure instead of throwing, so a missing file or .corrupt
  // sibling does not stop the run.
  std::filesystem::remove(file, error);
  std::filesystem::remove(file.string() + ".corrupt", error);
  return 0;
}
