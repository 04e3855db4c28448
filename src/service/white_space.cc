#include "service/white_space.h"

#include "json/text.h"

namespace service {

bool is_white_space(char32_t rune) noexcept {
  switch (rune) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return rune >= 0x2000 && rune <= 0x200A;
  }
}

std::string_view trim_white_space(std::string_view text) noexcept {
  // From the front: decode forward until a character that is not white space.
  std::size_t begin = 0;
  while (begin < text.size()) {
    gocompat::strings::DecodedRune decoded = gocompat::strings::decode_rune(text.substr(begin));
    if (!decoded.valid || !is_white_space(decoded.rune))
      break;
    begin += decoded.size;
  }
  // From the back: white space runs are at most three bytes long, so step back over the
  // continuation bytes of the last character and test it.
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    gocompat::strings::DecodedRune decoded =
        gocompat::strings::decode_rune(text.substr(start, end - start));
    if (!decoded.valid || decoded.size != end - start || !is_white_space(decoded.rune))
      break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace service
