// The bytes one change writes to the data, memo, history and side files: the after-images that the
// redo log carries and that are then applied in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zentory::files {

enum class Target : std::uint8_t { kData = 1, kMemo = 2, kHistory = 3, kSide = 4 };
inline constexpr std::size_t kTargetCount = 4;

class ChangeSet {
 public:
  struct Write {
    Target target;
    std::uint64_t offset;
    std::uint32_t position;  // into bytes()
    std::uint32_t length;
  };

  void clear() {
    writes_.clear();
    bytes_.clear();
  }
  // Appends a write and returns its bytes to fill in.
  std::span<std::uint8_t> add(Target target, std::uint64_t offset, std::uint32_t length) {
    const auto position = static_cast<std::uint32_t>(bytes_.size());
    bytes_.resize(bytes_.size() + length);
    writes_.push_back({target, offset, position, length});
    return {bytes_.data() + position, length};
  }
  void add(Target target, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    const std::span<std::uint8_t> to =
        add(target, offset, static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), to.begin());
  }
  bool empty() const { return writes_.empty(); }
  const std::vector<Write>& writes() const { return writes_; }
  std::span<const std::uint8_t> bytes_of(const Write& w) const {
    return {bytes_.data() + w.position, w.length};
  }
  std::size_t byte_count() const { return bytes_.size(); }

 private:
  std::vector<Write> writes_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace zentory::files
