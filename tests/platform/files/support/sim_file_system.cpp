/*
 * Plays a disk in memory: the handles opened on a file share one Inode, reading and changing its
 * current bytes while unsynced changes queue up beside the last synced bytes. Directory changes
 * queue separately, so a synced file can still lose its name until sync_directory() runs. Writes,
 * syncs and name changes pass changing_call() first, then an armed fault of their kind, and only
 * then touch bytes or names; set_bytes() goes around all that. after_power_cut() builds a second
 * file system from the durable state and a random choice among the queued changes, leaving this
 * one as it was.
 */
#include "sim_file_system.h"

#include <algorithm>
#include <cerrno>

namespace zentory::files::testing {

constexpr std::uint64_t kSector = 512;

// Names and handles hold it by shared pointer, so a file renamed or removed while open stays
// usable through its handle.
struct SimFileSystem::Inode {
  struct Pending {
    bool truncate;
    std::uint64_t offset;  // or the new size
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> durable;
  // Changes since the last sync, oldest first; replaying them all whole over durable gives data.
  std::vector<Pending> pending;
  const void* lock_owner = nullptr;
};

class SimFile final : public FileHandle {
 public:
  SimFile(SimFileSystem& fs, std::shared_ptr<SimFileSystem::Inode> inode, bool writable)
      : fs_(fs), inode_(std::move(inode)), writable_(writable) {}
  ~SimFile() override {
    // Another handle may hold the lock, and closing this one must not release it.
    if (inode_->lock_owner == this) inode_->lock_owner = nullptr;
  }

  int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override {
    const auto& d = inode_->data;
    *got = offset >= d.size() ? 0 : std::min<std::size_t>(out.size(), d.size() - offset);
    std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset, d.size())),
                *got, out.begin());
    return 0;
  }
  int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    if (!writable_) return EBADF;
    if (const int e = fs_.changing_call(); e != 0) return e;
    // Counted before the fault is taken, so writes() includes a write failed by fail_write(), but
    // not one refused because the power is off.
    ++fs_.writes_;
    if (const int e = fs_.take_write_fault(); e != 0) return e;
    auto& d = inode_->data;
    if (d.size() < offset + bytes.size()) d.resize(offset + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), d.begin() + static_cast<std::ptrdiff_t>(offset));
    inode_->pending.push_back({false, offset, {bytes.begin(), bytes.end()}});
    return 0;
  }
  int sync() override {
    if (const int e = fs_.changing_call(); e != 0) return e;
    ++fs_.syncs_;
    if (const int e = fs_.take_sync_fault(); e != 0) return e;
    // Only the contents become durable here; a new or changed name still waits for
    // sync_directory().
    inode_->durable = inode_->data;
    inode_->pending.clear();
    return 0;
  }
  int truncate(std::uint64_t size) override {
    if (!writable_) return EBADF;
    if (const int e = fs_.changing_call(); e != 0) return e;
    inode_->data.resize(size, 0);
    inode_->pending.push_back({true, size, {}});
    return 0;
  }
  int size(std::uint64_t* out) override {
    *out = inode_->data.size();
    return 0;
  }
  int lock_exclusive() override {
    // The lock belongs to the handle, not the process: a second handle on the same file is
    // refused, while the holder may ask again.
    if (inode_->lock_owner != nullptr && inode_->lock_owner != this) return EWOULDBLOCK;
    inode_->lock_owner = this;
    return 0;
  }

 private:
  SimFileSystem& fs_;
  std::shared_ptr<SimFileSystem::Inode> inode_;
  bool writable_;
};

SimFileSystem::SimFileSystem() = default;
SimFileSystem::~SimFileSystem() = default;

int SimFileSystem::changing_call() {
  if (power_off_) return EIO;
  // The counter is 0 when nothing is armed. With cut_power_at(2) the first call takes it to 1 and
  // passes; the second takes it to 0 and switches the power off for good.
  if (power_cut_in_ > 0 && --power_cut_in_ == 0) {
    power_off_ = true;
    return EIO;
  }
  return 0;
}

int SimFileSystem::take_write_fault() {
  if (write_fault_in_ > 0 && --write_fault_in_ == 0) return write_fault_err_;
  return 0;
}

int SimFileSystem::take_sync_fault() {
  // sync() and sync_directory() share this countdown, so fail_sync(2, err) can hit the directory
  // sync that follows a file sync. It fires once and then stays at 0.
  if (sync_fault_in_ > 0 && --sync_fault_in_ == 0) return sync_fault_err_;
  return 0;
}

void SimFileSystem::fail_write(int n, int err) {
  write_fault_in_ = n;
  write_fault_err_ = err;
}
void SimFileSystem::fail_sync(int n, int err) {
  sync_fault_in_ = n;
  sync_fault_err_ = err;
}
void SimFileSystem::cut_power_at(int n) {
  power_cut_in_ = n;
}

int SimFileSystem::open(const std::string& path, OpenMode mode, std::unique_ptr<FileHandle>* out) {
  const bool writable = mode != OpenMode::kReadOnly;
  if (writable && read_only_.count(path) != 0) return EACCES;
  const bool made_new = mode == OpenMode::kCreateNew || mode == OpenMode::kCreateNewForUser;
  if (made_new && names_.count(path) != 0) {
    // Making a file anew over an existing one takes two changing calls, the removal and the
    // creation, so a cut can fall between them and leave the name missing. Handles already open
    // keep the old inode.
    if (const int e = remove(path); e != 0) return e;
  }
  auto it = names_.find(path);
  if (it == names_.end()) {
    if (mode != OpenMode::kCreate && !made_new) return ENOENT;
    if (const int e = changing_call(); e != 0) return e;
    auto inode = std::make_shared<Inode>();
    names_[path] = inode;
    pending_names_.push_back({NameChange::kLink, path, inode, {}});
    it = names_.find(path);
  }
  *out = std::make_unique<SimFile>(*this, it->second, writable);
  return 0;
}

int SimFileSystem::rename(const std::string& from, const std::string& to) {
  auto it = names_.find(from);
  if (it == names_.end()) return ENOENT;
  if (const int e = changing_call(); e != 0) return e;
  auto inode = it->second;
  names_.erase(it);
  names_[to] = inode;
  // One change: a rename survives a cut whole or not at all, as the operating system's
  // does (the old name and the new one are never both lost).
  pending_names_.push_back({NameChange::kRename, to, inode, from});
  return 0;
}

int SimFileSystem::remove(const std::string& path) {
  if (names_.count(path) == 0) return ENOENT;
  if (const int e = changing_call(); e != 0) return e;
  names_.erase(path);
  pending_names_.push_back({NameChange::kUnlink, path, nullptr, {}});
  return 0;
}

int SimFileSystem::exists(const std::string& path) {
  return names_.count(path) != 0 ? 0 : ENOENT;
}

int SimFileSystem::sync_directory(const std::string&) {
  if (const int e = changing_call(); e != 0) return e;
  ++syncs_;
  if (const int e = take_sync_fault(); e != 0) return e;
  durable_names_ = names_;
  pending_names_.clear();
  return 0;
}

std::unique_ptr<SimFileSystem> SimFileSystem::copy() const {
  // Each name gets its own inode with everything already durable; faults, counters, locks and the
  // read-only list start afresh.
  auto out = std::make_unique<SimFileSystem>();
  for (const auto& [name, inode] : names_) {
    auto fresh = std::make_shared<Inode>();
    fresh->data = inode->data;
    fresh->durable = inode->data;
    out->names_[name] = fresh;
  }
  out->durable_names_ = out->names_;
  return out;
}

std::unique_ptr<SimFileSystem> SimFileSystem::after_power_cut(std::mt19937_64& rng) const {
  auto coin = [&rng] { return (rng() & 1) != 0; };
  // The directory: what was synced, then the later changes in order up to a random point.
  std::map<std::string, std::shared_ptr<Inode>> survived = durable_names_;
  // Any count from none to all: three queued changes give 0 to 3.
  const std::size_t kept = pending_names_.empty() ? 0 : rng() % (pending_names_.size() + 1);
  for (std::size_t i = 0; i < kept; ++i) {
    const NameChange& c = pending_names_[i];
    if (c.kind == NameChange::kRename) survived.erase(c.from);
    if (c.kind == NameChange::kUnlink)
      survived.erase(c.name);
    else
      survived[c.name] = c.inode;
  }
  // Each file: its durable bytes, then each later write or truncation, or not; a write
  // keeps a random part of its sectors.
  std::map<const Inode*, std::shared_ptr<Inode>> images;
  auto out = std::make_unique<SimFileSystem>();
  for (const auto& [name, inode] : survived) {
    auto& image = images[inode.get()];
    if (!image) {
      image = std::make_shared<Inode>();
      std::vector<std::uint8_t> d = inode->durable;
      for (const Inode::Pending& p : inode->pending) {
        if (p.truncate) {
          if (coin()) d.resize(p.offset, 0);
          continue;
        }
        // Steps from sector boundary to sector boundary: 600 bytes at offset 500 fall into
        // 500-511, 512-1023 and 1024-1099, each kept or lost on its own.
        for (std::uint64_t at = p.offset; at < p.offset + p.bytes.size();) {
          const std::uint64_t end =
              std::min<std::uint64_t>((at / kSector + 1) * kSector, p.offset + p.bytes.size());
          if (coin()) {
            // Earlier pieces may have been lost, so the image can end before this piece starts;
            // the gap is filled with zeros.
            if (d.size() < end) d.resize(end, 0);
            std::copy(p.bytes.begin() + static_cast<std::ptrdiff_t>(at - p.offset),
                      p.bytes.begin() + static_cast<std::ptrdiff_t>(end - p.offset),
                      d.begin() + static_cast<std::ptrdiff_t>(at));
          }
          at = end;
        }
      }
      image->data = d;
      image->durable = std::move(d);
    }
    out->names_[name] = image;
  }
  out->durable_names_ = out->names_;
  return out;
}

std::vector<std::uint8_t> SimFileSystem::bytes(const std::string& path) const {
  auto it = names_.find(path);
  return it == names_.end() ? std::vector<std::uint8_t>{} : it->second->data;
}

void SimFileSystem::set_bytes(const std::string& path, std::vector<std::uint8_t> bytes) {
  auto& inode = names_[path];
  if (!inode) inode = std::make_shared<Inode>();
  inode->data = bytes;
  inode->durable = std::move(bytes);
  // Queued writes would otherwise be replayed over the new bytes at a cut.
  inode->pending.clear();
  durable_names_[path] = inode;
}

std::vector<std::string> SimFileSystem::names() const {
  std::vector<std::string> out;
  for (const auto& [name, inode] : names_) out.push_back(name);
  return out;
}

}  // namespace zentory::files::testing
