// The question pages' HTML readers: a written part's answer (text and photos) and the picture-size
// rule that rewrites every picture of a question's HTML.
#include "answering/PartAnswerHtml.h"
#include "app/Single.h"
#include "fuzz/FuzzSupport.h"

using namespace zorbe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string html(fuzz::textOf(data, size));
  const auto parsed = PartAnswerHtml::read(html);
  // What was read writes back and reads back again.
  std::vector<std::string> photos;
  for (const auto& photo : parsed.photos)
    photos.push_back(PartAnswerHtml::photoElement(photo.url, photo.size));
  PartAnswerHtml::read(PartAnswerHtml::write(parsed.text, photos));
  PartAnswerHtml::decodeEntities(html);
  Single::ChangePictureSizeForm(html);
  return 0;
}
