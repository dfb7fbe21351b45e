#include "records/keyed_record_file.h"

#include <functional>
#include <string>

#include "platform/files/status.h"
#include "records/record_codec.h"

namespace zentory::records {
namespace {

void encode_into(const InventoryRecord& r, files::KeyedFile& f) {
  encode(r, f.record(), f.memo(), f.side());
}
void encode_into(const SiteRecord& r, files::KeyedFile& f) {
  encode(r, f.record());
}
void decode_from(const files::KeyedFile& f, InventoryRecord& r) {
  decode(f.record(), f.memo(), r, f.side());
}
void decode_from(const files::KeyedFile& f, SiteRecord& r) {
  decode(f.record(), r);
}

template <class Record>
class KeyedRecordFile final : public RecordFile<Record> {
 public:
  KeyedRecordFile(files::FileDeclaration declaration, const files::FileOptions& options,
                  Record& buffer, data::LastError& last)
      : file_(std::make_unique<files::KeyedFile>(std::move(declaration), options)),
        buffer_(buffer),
        last_(last) {}

  std::string name() const override { return file_->declaration().name; }

  void open() override { note(file_->open()); }
  void create() override { note(file_->create()); }
  std::vector<files::SetAside> set_aside() const override { return file_->set_aside(); }
  void build() override { note(file_->build()); }
  void close() override {
    cached_key_ = 0;
    note(file_->close());
  }
  bool is_open() const override { return file_->is_open(); }

  void clear(ClearTo how) override {
    clear_record(buffer_, how);
    last_.clear();
  }

  void set(int key) override {
    if (opened()) note(file_->set(index_of(key)));
  }
  void set_at_value(int key) override {
    if (!opened()) return;
    encode_into(buffer_, *file_);
    note(file_->set_at_value(index_of(key)));
  }
  void set_at_pointer(int key, std::int32_t pointer) override {
    if (!opened()) return;
    encode_into(buffer_, *file_);
    note(file_->set_at_pointer(index_of(key), pointer));
  }
  void next() override {
    if (opened() && note(file_->next())) decode_from(*file_, buffer_);
  }
  void previous() override {
    if (opened() && note(file_->previous())) decode_from(*file_, buffer_);
  }
  void skip(int n) override {
    if (opened()) note(file_->skip(n));
  }
  void read_in_order(int key, const std::function<bool()>& each) override {
    if (!opened()) return;
    note(file_->scan(index_of(key), [&] {
      decode_from(*file_, buffer_);
      last_.clear();  // as the next() that read it
      return each();
    }));
  }
  bool eof() const override { return file_->eof(); }
  bool bof() const override { return file_->bof(); }
  std::int32_t pointer() const override { return file_->pointer(); }
  void get(std::int32_t pointer) override {
    if (opened() && note(file_->get(pointer))) decode_from(*file_, buffer_);
  }
  // Counting is a use of the file like any other: a closed file is opened first. The
  // last error stays as it was.
  std::int32_t records() const override { return opened() ? file_->records() : 0; }
  void add() override {
    if (!opened()) return;
    encode_into(buffer_, *file_);
    note(file_->add());
  }
  void put() override {
    if (!opened()) return;
    encode_into(buffer_, *file_);
    note(file_->put());
  }
  void remove() override {
    if (opened()) note(file_->remove());
  }
  void cache_key(int key, double size) override {
    if (!opened()) return;
    if (note(file_->cache_key(index_of(key), size))) cached_key_ = key;
  }
  void release_cache() override {
    if (cached_key_ == 0) {
      last_.clear();
      return;
    }
    const int key = cached_key_;
    cached_key_ = 0;
    // Never the fatal report: the cache is for speed only, and a locate screen lets it
    // go as it is left, also while a fatal error or a quit unwinds it (the report from
    // there would be a second end of the program in the middle of the first).
    const files::Status status = file_->cache_key(index_of(key), 0);
    last_.set(status.code(), status.message());
  }

 private:
  // Key numbers count from 1 (the key file's extension); the manager's from 0. A
  // number outside 1..keys goes on as one past the last key, which the manager refuses.
  std::size_t index_of(int key) const {
    const std::size_t count = file_->declaration().keys.size();
    return key >= 1 && static_cast<std::size_t>(key) <= count ? static_cast<std::size_t>(key - 1)
                                                              : count;
  }

  // Records the status as the last error; a failure the program cannot go on from goes
  // to the fatal report first (which in a running program ends it). True on success.
  bool note(const files::Status& status) const {
    if (status.fatal()) stop_on(status, files::fatal_heading(status.operation()));
    last_.set(status.code(), status.message());
    return status.ok();
  }

  // True when the file is open, after opening it if it was not. A file that cannot be
  // opened here is a fatal error, for no caller checks for it.
  bool opened() const {
    if (file_->is_open()) return true;
    const files::Status status = file_->open();
    if (status.ok() || status.code() == data::kFileOpenedReadOnly) return true;
    stop_on(status, files::fatal_heading(files::Operation::kOpen));
    last_.set(status.code(), status.message());
    return false;
  }

  void stop_on(const files::Status& status, const std::string& heading) const {
    const FatalReport report = fatal_report();
    if (report == nullptr) return;
    std::string text = data::error_text(status.code(), status.message());
    if (!status.where().empty()) text += " - " + status.where();
    report(heading, status.code(), text);
  }

  // Behind a pointer so that the const queries may open the file when they must.
  std::unique_ptr<files::KeyedFile> file_;
  Record& buffer_;
  data::LastError& last_;
  int cached_key_ = 0;
};

}  // namespace

template <class Record>
std::unique_ptr<RecordFile<Record>> make_record_file(files::FileDeclaration declaration,
                                                     const files::FileOptions& options,
                                                     Record& buffer, data::LastError& last) {
  return std::make_unique<KeyedRecordFile<Record>>(std::move(declaration), options, buffer, last);
}

template std::unique_ptr<RecordFile<InventoryRecord>> make_record_file(files::FileDeclaration,
                                                                       const files::FileOptions&,
                                                                       InventoryRecord&,
                                                                       data::LastError&);
template std::unique_ptr<RecordFile<SiteRecord>> make_record_file(files::FileDeclaration,
                                                                  const files::FileOptions&,
                                                                  SiteRecord&, data::LastError&);

}  // namespace zentory::records
