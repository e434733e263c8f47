/*
 * Chooses by case-sensitive prefix: "/upload/a.png" gets the host in front, while an empty text
 * gives nullopt.
 */
#include "app/PictureAddress.h"

#include "app/AppSettings.h"

namespace zorbe {

std::optional<std::string> pictureAddress(const std::string& picture) {
  if (picture.rfind("http", 0) == 0) return picture;
  if (picture.rfind("/upload", 0) == 0) return AppSettings::shared().pictureHost() + picture;
  return std::nullopt;
}

}  // namespace zorbe
