// Fixed-length text of code page 437 bytes, padded on the right with spaces and
// without a terminator: the form every text field of the records takes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zentory::data {

template <std::size_t N>
class FixedText {
 public:
  FixedText() { bytes_.fill(' '); }
  FixedText(std::string_view text) { assign(text); }  // NOLINT: assigned like a variable

  // Cut or padded with spaces to N.
  void assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), N);
    std::copy_n(text.begin(), n, bytes_.begin());
    std::fill(bytes_.begin() + n, bytes_.end(), ' ');
  }
  FixedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  void fill(char c) { bytes_.fill(c); }

  static constexpr std::size_t size() { return N; }
  std::string_view view() const { return {bytes_.data(), N}; }
  std::string str() const { return std::string(view()); }
  // Without trailing blanks.
  std::string_view trimmed() const {
    std::size_t n = N;
    while (n > 0 && bytes_[n - 1] == ' ') --n;
    return {bytes_.data(), n};
  }
  bool blank() const { return trimmed().empty(); }
  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }
  char& operator[](std::size_t i) { return bytes_[i]; }
  char operator[](std::size_t i) const { return bytes_[i]; }

  friend bool operator==(const FixedText&, const FixedText&) = default;

 private:
  std::array<char, N> bytes_;
};

}  // namespace zentory::data
