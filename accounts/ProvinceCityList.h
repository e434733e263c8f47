#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zorbe {

// The shipped list of provinces and their cities (bundle resource "province&city.txt": one JSON
// array of {"ID", "ProvinceName", "city": [{"ID", "CityName"}]}), in file order. Identifiers keep
// the text form of the file's value ("3" for 3 or "3").
struct City {
  std::string ID;
  std::string CityName;
};

struct Province {
  std::string ID;
  std::string ProvinceName;
  std::vector<City> city;
};

class ProvinceCityList {
 public:
  // Reads the bundle's list. A missing or unreadable file, or one that is not an array, gives an
  // empty list (logged); entries without an identifier, a name or a city are left out, so every
  // province of the list has at least one city.
  static std::vector<Province> load();
  static std::vector<Province> parse(const std::string& text);
};

// The rows of a region picker: the rows in progress under the picker's indicator and the last
// confirmed rows, all 0 on a fresh screen. Main thread only, like the screens that own it.
class RegionSelection {
 public:
  explicit RegionSelection(std::vector<Province> provinces = ProvinceCityList::load());

  const std::vector<Province>& provinceArray() const { return provinces_; }
  int selectProvinceIndex = 0;
  int selectCityIndex = 0;
  int selectProvinceIndexOk = 0;
  int selectCityIndexOk = 0;

  // Stored identifiers to rows, matched by integer value; the last match wins; rows stay as they
  // were when nothing matches.
  void lookUp(const std::string& province, const std::string& city);

  // The picker: column 0 lists provinces, column 1 the cities of the province in progress.
  long numberOfRowsInComponent(long component) const;
  std::string titleForRow(long row, long component) const;
  // Turning a column: a province brings the city column back to its first city.
  void didSelectRow(long row, long component);
  // Confirm: the confirmed rows take the rows in progress; false when the list is empty.
  bool confirm();
  // Cancel: the rows in progress go back to the confirmed rows.
  void cancel();

  // The confirmed region's identifiers; nullopt when the list has nothing at those rows.
  std::optional<std::pair<std::string, std::string>> confirmedIds() const;
  // "ProvinceName-CityName" of the rows in progress, or empty when either row is outside the list.
  std::string inProgressText() const;
  // The province name of the rows in progress (the personal tab's header).
  std::string inProgressProvinceName() const;

 private:
  const Province* provinceAt(int index) const;
  const City* cityAt(int provinceIndex, int cityIndex) const;

  std::vector<Province> provinces_;
};

}  // namespace zorbe
