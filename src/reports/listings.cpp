// The listing procedure, shared by the four listings, and the table of the four.
//
//   1. The printer warning; cancelled: return, nothing printed, nothing changed.
//   2. Remember the current inventory record; clear the buffer to lowest values; send
//      the warm-up carriage return as a report of its own, on the same printer job as
//      the listing: the print is one job.
//   3. Position at the start of the listing's key and read the first item (an empty
//      inventory still gets page 1's header, then ends).
//   4. Assign the header's address lines and the As-Of date, open the report (page 1's
//      header).
//   5. For every item: the detail block; the note lines 2 up to the last one that is
//      not blank (a blank line 2 prints when line 3 does not); the dotted line; read the
//      next item. After the detail block and after each note line the keyboard is
//      checked: Ctrl-Esc stops the listing there, other keys are thrown away.
//   6. The end block, a last check, then close: the footer fills the page to its 49 body
//      lines. Restore the current record. End the printer job; a printer failure is
//      told once, now. Keys read while a write waited for the printer reach the next
//      check; those typed while the job ends are thrown away.
// write_listing() runs steps 2 to 6 with a stream in the printer's place: the command
// line's listing to standard output.
#include "reports/listings.h"

#include <cstdint>
#include <string>

#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "reports/confirm.h"
#include "reports/listings_layout.h"
#include "reports/print_job.h"
#include "reports/report_model.h"
#include "screen_engine/screen.h"

namespace zentory::reports {
namespace {

using records::ZEN;

struct ListingVariant {
  records::InventoryKey key;  // the reading order
  listing::Titles titles;
};

constexpr ListingVariant kByItem{records::BY_ITEM, {"SORTED BY ITEM NUMBER  Page:", 48, "", 0}};
constexpr ListingVariant kByProduct{records::BY_PRODUCT,
                                    {"SORTED BY PRODUCT NAME   Page:", 46, "", 0}};
constexpr ListingVariant kByInstallation{records::BY_WHEREINS,
                                         {"SORTED BY INSTALLATION  Page:", 47, "LOCATION", 54}};
constexpr ListingVariant kByStorage{
    records::BY_WHERESTO, {"SORTED BY DISK STORAGE  Page:", 47, "LOCATION (Originals)", 48}};

// Reads every waiting key; true when one of them was Ctrl-Esc.
bool stop_requested() {
  while (screen_engine::KEY_WAITING() != 0) {
    if (screen_engine::READ_KEY() == terminal::kCtrlEsc) return true;
  }
  return false;
}

// The inventory's current record: remembered before the listing moves through the file,
// and read back afterwards.
class CurrentRecord {
 public:
  CurrentRecord() : pointer_(records::ZENTORY_FILE().pointer()), buffer_(ZEN) {}
  // Reads the remembered record again. With none (nothing read yet, or it has gone), the
  // buffer gets its remembered contents instead of the last item listed.
  void restore() const {
    if (pointer_ != 0) {
      records::ZENTORY_FILE().get(pointer_);
      if (records::error_code() == 0) return;
    }
    ZEN = buffer_;
  }

 private:
  std::int32_t pointer_;
  records::InventoryRecord buffer_;
};

class Listing {
 public:
  // One of `printer` and `sink` is given: where the bytes go.
  Listing(const ListingVariant& variant, printer::Printer* printer, std::ostream* sink)
      : variant_(variant),
        report_(sink != nullptr ? Report(layout(variant), *sink)
                                : Report(layout(variant), *printer)) {}

  // Prints the whole inventory, or up to a Ctrl-Esc, then closes the report.
  void print() {
    print_items();
    report_.close();
  }

 private:
  static ReportLayout layout(const ListingVariant& variant) {
    return {.page_length = listing::kPageLength,
            .header = listing::header(variant.titles),
            .footer = Block::carriage_return()};
  }

  void print_items() {
    // The header shows no item: it is laid out after the first read, and page 1 comes
    // with the first item, or alone when there is none. A read that fails ends the
    // listing there, as the end of the items does.
    bool stopped = false;
    records::ZENTORY_FILE().read_in_order(variant_.key, [&] {
      if (!report_.is_open()) open_report();
      stopped = !print_item();
      return !stopped;
    });
    if (stopped) return;
    if (!report_.is_open()) open_report();
    report_.print(end_);
    stop_requested();  // the report closes next either way
  }

  void open_report() {
    listing::assign_header(*report_.header(), records::SIT, runtime::TODAY());
    report_.open();
  }

  // The item in the buffer: its detail block, its note lines and the dotted line; false
  // when a Ctrl-Esc stopped the listing.
  bool print_item() {
    listing::assign_detail(detail_, ZEN, records::SIT);
    report_.print(detail_);
    if (stop_requested()) return false;
    const int last = listing::last_note_line(ZEN);
    for (int line = 2; line <= last; ++line) {
      note_.assign(listing::kNoteText, ZEN.comment_line(line));
      report_.print(note_);
      if (stop_requested()) return false;
    }
    if (stop_requested()) return false;
    report_.print(dotted_);
    return true;
  }

  const ListingVariant& variant_;
  Report report_;
  Block detail_ = listing::detail();
  Block note_ = listing::note_line();
  Block dotted_ = listing::dotted_line();
  Block end_ = Block::carriage_return();
};

// Steps 2 to 6, to the printer (one print job, a failure told at its end) or to `sink`.
void list_inventory(const ListingVariant& variant, std::ostream* sink) {
  const CurrentRecord current;
  records::ZENTORY_FILE().clear(records::ClearTo::kLowest);
  if (sink != nullptr) {
    print_warm_up_report(*sink);
    Listing(variant, nullptr, sink).print();
    current.restore();
    return;
  }
  PrintJob job;
  print_warm_up_report(job.printer());
  Listing(variant, &job.printer(), nullptr).print();
  current.restore();
  // Keys typed while printing are the listing's, which throws away all but Ctrl-Esc,
  // however long the printer took: none acts on the menus afterwards.
  job.finish(PrintJob::TypedKeys::kDropped);
}

void print_listing(const ListingVariant& variant) {
  if (!CONFIRM()) return;
  list_inventory(variant, nullptr);
}

const ListingVariant& variant_of(ListingOrder order) {
  switch (order) {
    case ListingOrder::kByItem:
      break;
    case ListingOrder::kByProduct:
      return kByProduct;
    case ListingOrder::kByInstallation:
      return kByInstallation;
    case ListingOrder::kByStorage:
      return kByStorage;
  }
  return kByItem;
}

}  // namespace

void write_listing(ListingOrder order, std::ostream& sink) {
  list_inventory(variant_of(order), &sink);
}

void RPT_ITEM() {
  print_listing(kByItem);
}
void RPT_PRODUCT() {
  print_listing(kByProduct);
}
void RPT_WHEREINS() {
  print_listing(kByInstallation);
}
void RPT_WHERESTO() {
  print_listing(kByStorage);
}

}  // namespace zentory::reports
