// "/saveimages.ashx" on the resource host: the photo upload. A multipart body with the parts
// "accessToken" and "upload" (a JPEG with its file name); the photo is kept under its name and
// served on the picture host as "/upload/photo/<name>".
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "standin/Multipart.h"
#include "standin/StandinHandlers.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

// Takes a photo from a multipart form, keeps it as Base64 text in a table under its file name, and
// serves it again by that name. saveImages answers in XML, with the photo's path on success or a
// reason on failure, and uploadedPhoto decodes the stored text back to the JPEG bytes. Both apply
// isSafeFileName, so a name that could not be served is not stored. Values go into the XML
// unescaped, so they must hold no markup characters.
StandinReply xmlReply(const std::string& element, const std::string& value, int status) {
  StandinReply reply = StandinReply::text("<?xml version=\"1.0\" encoding=\"utf-8\"?><result><" + element +
                                              ">" + value + "</" + element + "></result>",
                                          status);
  reply.contentType = "text/xml; charset=utf-8";
  return reply;
}

StandinReply refused(const std::string& reason, int status = 400) {
  return xmlReply("error", reason, status);
}

// A name the store can keep and serve: letters, digits, "-", "_" and ".", not starting with ".".
bool isSafeFileName(const std::string& name) {
  // With no slash allowed and no leading dot, names such as "a/b" or ".." are refused. The lambda
  // takes an unsigned char because std::isalnum is undefined for negative values, which bytes
  // above 127 can be in a plain char.
  return !name.empty() && name.size() <= 128 && name.front() != '.' &&
         std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; });
}

std::string base64(const std::string& bytes) {
  // The length from libsodium includes the terminating NUL: 3 bytes need 4 characters and so a
  // buffer of 5.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS uploaded_photos ("
    " name TEXT PRIMARY KEY, jpeg_base64 TEXT NOT NULL);";

StandinReply saveImages(const StandinRequest& request, StandinContext& context) {
  const auto boundary = Multipart::boundaryOf(request.header("Content-Type").value_or(""));
  if (!boundary) return refused("请求内容不是 multipart/form-data");
  const auto parts = Multipart::parse(request.body, *boundary);
  if (!parts) return refused("无法读取请求内容");
  const MultipartPart* token = Multipart::find(*parts, "accessToken");
  if (!token || token->data.empty()) return refused("缺少 accessToken", 401);
  const MultipartPart* upload = Multipart::find(*parts, "upload");
  if (!upload || upload->data.empty()) return refused("缺少图片");
  if (!isSafeFileName(upload->fileName)) return refused("文件名无效");
  // The size test guards the two index accesses. A JPEG starts with FF D8; without the casts a
  // signed char holding FF would compare as -1 and never match.
  const bool isJpeg = upload->data.size() > 3 && static_cast<unsigned char>(upload->data[0]) == 0xFF &&
                      static_cast<unsigned char>(upload->data[1]) == 0xD8;
  if (!isJpeg) return refused("图片不是 JPEG");
  // The name is the primary key, so uploading under a name already in use replaces the earlier
  // photo.
  if (!context.store.execute("INSERT OR REPLACE INTO uploaded_photos (name, jpeg_base64) VALUES (?, ?)",
                             {upload->fileName, base64(upload->data)})) {
    return refused("保存失败", 500);
  }
  // The path must keep the prefix of the GET route, as clients fetch the photo by it.
  return xmlReply("file", "/upload/photo/" + upload->fileName, 200);
}

std::optional<std::string> fromBase64(const std::string& text) {
  // Decoded data is shorter than its text, 4 characters giving at most 3 bytes, so the text's size
  // is room enough; the real length is set afterwards.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  // No characters are ignored and no end pointer is passed, so a stray character anywhere makes
  // the whole decoding fail.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

StandinReply uploadedPhoto(const StandinRequest& request, StandinContext& context) {
  const std::string name = request.path.substr(std::string("/upload/photo/").size());
  if (!isSafeFileName(name)) return StandinReply::error("not_found", "no such photo", 404);
  const auto rows = context.store.query("SELECT jpeg_base64 FROM uploaded_photos WHERE name = ?", {name});
  // A missing row, a NULL value and text that cannot be decoded all end as nullopt and get the
  // same 404.
  const auto bytes = rows.empty() || !rows.front().at("jpeg_base64")
                         ? std::nullopt
                         : fromBase64(*rows.front().at("jpeg_base64"));
  if (!bytes) return StandinReply::error("not_found", "no such photo", 404);
  StandinReply reply;
  reply.body = *bytes;
  reply.contentType = "image/jpeg";
  return reply;
}

}  // namespace

void addPhotoUploadHandlers(StandinHandlers& handlers) {
  handlers.addSchema(kTables);
  handlers.add("POST", "/saveimages.ashx", &saveImages);
  handlers.add("GET", "/upload/photo/*", &uploadedPhoto);
}

}  // namespace zorbe::standin
