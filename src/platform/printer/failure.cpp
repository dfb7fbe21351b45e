/*
 * Turns error numbers and other text into short ASCII lines for notices; system_error_text passes
 * the system's description through printable, which does the cleaning.
 */
#include "platform/printer/failure.h"

#include <string.h>

namespace zentory::printer {

std::string system_error_text(int code) {
  const char* description = strerrordesc_np(code);
  if (description == nullptr) return "system error " + std::to_string(code);
  return printable(description, 200);
}

std::string printable(std::string_view text, std::size_t limit) {
  std::string result;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const char shown = byte >= 0x80 ? '?' : (byte < 0x20 || byte == 0x7F) ? ' ' : c;
    if (shown == ' ' && (result.empty() || result.back() == ' ')) continue;
    result.push_back(shown);
  }
  // Cutting comes before trimming because the cut can expose a blank: "ab cd" with limit 3 ends as
  // "ab".
  if (result.size() > limit) result.resize(limit);
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

}  // namespace zentory::printer
