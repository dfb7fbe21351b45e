// Letter case in the ASCII range only: a-z and A-Z change, every other byte stays as it
// is. Stored texts are code page 437, whose bytes above 127 a locale's case rules would
// take for other letters or for none; so no text here is folded by the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zentory::data {

constexpr int ascii_upper(int c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}
constexpr int ascii_lower(int c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}
constexpr char ascii_upper(char c) {
  return static_cast<char>(ascii_upper(static_cast<int>(static_cast<unsigned char>(c))));
}
constexpr char ascii_lower(char c) {
  return static_cast<char>(ascii_lower(static_cast<int>(static_cast<unsigned char>(c))));
}

inline std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}
inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

}  // namespace zentory::data
