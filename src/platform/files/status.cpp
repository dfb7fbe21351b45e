#include "platform/files/status.h"

#include <libdeflate.h>

#include <array>

#include "data/error_codes.h"
#include "platform/files/bytes.h"
#include "platform/files/fault.h"

namespace zentory::files {
namespace {

struct OperationText {
  std::string_view name;
  bool reads;  // the fatal report says "ERROR FROM" for reads and "ERROR IN" otherwise
};

// Indexed by the value of Operation, so the rows must keep the enum's order: kSet is 4 and finds
// "SET".
constexpr std::array<OperationText, 16> kOperations = {{
    {"OPEN", false},
    {"CREATE", false},
    {"BUILD", false},
    {"CLOSE", false},
    {"SET", true},
    {"NEXT", true},
    {"PREVIOUS", true},
    {"SKIP", true},
    {"GET", true},
    {"ADD", false},
    {"PUT", false},
    {"DELETE", false},
    {"CACHE", false},
    {"FLUSH", false},
    {"BEGIN BATCH", false},
    {"COMMIT BATCH", false},
}};

}  // namespace

std::string fatal_heading(Operation op) {
  const OperationText& text = kOperations[static_cast<std::size_t>(op)];
  return std::string(text.reads ? "ERROR FROM " : "ERROR IN ") + std::string(text.name);
}

// The CRC-32 of zlib's crc32() (the same polynomial, reflection and start value, so the
// files carry the same checksums whichever of the two computed them), from libdeflate,
// which folds with carry-less multiplication: several times faster on the short slots and
// pages that every read checks.
std::uint32_t crc_of(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

Fault Fault::from_errno(int err, const std::string& file) {
  std::string message;
  const int code = data::error_code_from_errno(err, &message);
  Fault f = Fault::code(code, std::move(message));
  f.where_ = file;
  return f;
}

Fault Fault::fatal_errno(int err, const std::string& where) {
  Fault f = from_errno(err, where);
  f.fatal_ = true;
  return f;
}

Status Fault::status(Operation op) const {
  if (!failed()) return Status::ok_status(op);
  if (fatal_) return Status::fatal_error(op, code_, where_, message_);
  return Status::error_on(op, code_, where_, message_);
}

}  // namespace zentory::files
