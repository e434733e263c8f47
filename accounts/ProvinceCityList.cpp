/*
 * Turns the shipped JSON text into provinces with cities and keeps a picker's place in that list.
 * load reads the file and hands its text to parse, which leaves out unusable entries.
 * RegionSelection then holds two pairs of indices: turning a column moves the pair in progress,
 * confirm copies it to the confirmed pair, and cancel copies it back. The indices are public and
 * can lie outside the list, so lookups go through provinceAt and cityAt, which check the range.
 */
#include "accounts/ProvinceCityList.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace {

namespace text = platform::text;

// Takes whole numbers and non-empty strings: 3 and "3" pass, while 3.5, "", true and null do not.
bool isIdentifier(const nlohmann::ordered_json& value) {
  return value.is_number_integer() || value.is_number_unsigned() ||
         (value.is_string() && !value.get<std::string>().empty());
}

// The contains test has to come first, because operator[] on a const JSON object must not be used
// with a missing key.
bool isName(const nlohmann::ordered_json& object, const char* key) {
  return object.contains(key) && object[key].is_string();
}

}  // namespace

std::vector<Province> ProvinceCityList::parse(const std::string& content) {
  std::vector<Province> provinces;
  // With exceptions turned off, malformed text gives a discarded value. That is not an array
  // either, so the one test below covers both bad syntax and a wrong top level.
  auto json = nlohmann::ordered_json::parse(content, nullptr, false);
  if (!json.is_array()) {
    platform::log::warn("省市列表不可读");
    return provinces;
  }
  for (const auto& item : json) {
    if (!item.is_object() || !item.contains("ID") || !isIdentifier(item["ID"]) ||
        !isName(item, "ProvinceName") || !item.contains("city") || !item["city"].is_array()) {
      continue;
    }
    Province province{text::valueText(item["ID"]), item["ProvinceName"].get<std::string>(), {}};
    for (const auto& c : item["city"]) {
      if (c.is_object() && c.contains("ID") && isIdentifier(c["ID"]) && isName(c, "CityName")) {
        province.city.push_back({text::valueText(c["ID"]), c["CityName"].get<std::string>()});
      }
    }
    // didSelectRow counts on this when it sets the city to row 0: a province that came through
    // parse has that row.
    if (!province.city.empty()) {
      provinces.push_back(std::move(province));
    }
  }
  return provinces;
}

std::vector<Province> ProvinceCityList::load() {
  auto path = platform::Sandbox::pathForResource("province&city", "txt");
  auto content = path.empty() ? std::nullopt : platform::readFile(path);
  if (!content) {
    platform::log::warn("省市列表文件缺失");
    return {};
  }
  return parse(*content);
}

RegionSelection::RegionSelection(std::vector<Province> provinces) : provinces_(std::move(provinces)) {}

const Province* RegionSelection::provinceAt(int index) const {
  if (index < 0 || index >= static_cast<int>(provinces_.size())) {
    return nullptr;
  }
  return &provinces_[index];
}

const City* RegionSelection::cityAt(int provinceIndex, int cityIndex) const {
  const Province* province = provinceAt(provinceIndex);
  // The province is tested before its city list is read, so a bad province row also gives nullptr.
  if (!province || cityIndex < 0 || cityIndex >= static_cast<int>(province->city.size())) {
    return nullptr;
  }
  return &province->city[cityIndex];
}

// Both loops run on after a hit, which is how the last match wins: with the same ID at rows 2 and
// 5, row 5 stays. The rows in progress and the confirmed rows are set together, so a later
// cancel() remains on the region found here.
void RegionSelection::lookUp(const std::string& province, const std::string& city) {
  const long long provinceValue = text::integerValue(province);
  const long long cityValue = text::integerValue(city);
  for (std::size_t p = 0; p < provinces_.size(); ++p) {
    if (text::integerValue(provinces_[p].ID) != provinceValue) {
      continue;
    }
    selectProvinceIndex = selectProvinceIndexOk = static_cast<int>(p);
    const auto& cities = provinces_[p].city;
    for (std::size_t c = 0; c < cities.size(); ++c) {
      if (text::integerValue(cities[c].ID) == cityValue) {
        selectCityIndex = selectCityIndexOk = static_cast<int>(c);
      }
    }
  }
}

long RegionSelection::numberOfRowsInComponent(long component) const {
  if (component == 0) {
    return static_cast<long>(provinces_.size());
  }
  if (component == 1) {
    const Province* province = provinceAt(selectProvinceIndex);
    return province ? static_cast<long>(province->city.size()) : 0;
  }
  return 0;
}

std::string RegionSelection::titleForRow(long row, long component) const {
  if (component == 0) {
    const Province* province = provinceAt(static_cast<int>(row));
    return province ? province->ProvinceName : std::string();
  }
  if (component == 1) {
    const City* city = cityAt(selectProvinceIndex, static_cast<int>(row));
    return city ? city->CityName : std::string();
  }
  return {};
}

void RegionSelection::didSelectRow(long row, long component) {
  if (component == 0 && provinceAt(static_cast<int>(row))) {
    selectProvinceIndex = static_cast<int>(row);
    // The old city row counted within the previous province. Row 7 there may not exist in the new
    // one, so it cannot be carried over.
    selectCityIndex = 0;
  } else if (component == 1 && cityAt(selectProvinceIndex, static_cast<int>(row))) {
    selectCityIndex = static_cast<int>(row);
  }
}

bool RegionSelection::confirm() {
  // Both rows are checked before either is copied, so a failed confirm leaves the confirmed pair
  // untouched.
  if (!cityAt(selectProvinceIndex, selectCityIndex)) {
    return false;
  }
  selectProvinceIndexOk = selectProvinceIndex;
  selectCityIndexOk = selectCityIndex;
  return true;
}

void RegionSelection::cancel() {
  selectProvinceIndex = selectProvinceIndexOk;
  selectCityIndex = selectCityIndexOk;
}

std::optional<std::pair<std::string, std::string>> RegionSelection::confirmedIds() const {
  const City* city = cityAt(selectProvinceIndexOk, selectCityIndexOk);
  if (!city) {
    return std::nullopt;
  }
  // cityAt has already checked the province row, so indexing directly stays in range.
  return std::make_pair(provinces_[selectProvinceIndexOk].ID, city->ID);
}

std::string RegionSelection::inProgressText() const {
  const City* city = cityAt(selectProvinceIndex, selectCityIndex);
  return city ? provinces_[selectProvinceIndex].ProvinceName + "-" + city->CityName : std::string();
}

std::string RegionSelection::inProgressProvinceName() const {
  const Province* province = provinceAt(selectProvinceIndex);
  return province ? province->ProvinceName : std::string();
}

}  // namespace zorbe
