// The report model that the listings and the order form share: a report sends print
// blocks to the printer page by page. A page is the page header, a body of other blocks
// and the page footer, which fills the body to the page length with line feeds; no form
// feed is ever sent.
//
// Printing a block:
//   1. If the report is closed, open it (which prints the first page header).
//   2. With paging (a page length above 0), when the block does not fit in what is left
//      of the body: the page footer, unless the page is already over-full, then a new
//      page header. A block is never split across pages.
//   3. Refresh the block's bound fields and write its text.
//   4. The body lines used grow by the block's lines.
// A page header adds 1 to the page number, refreshes its own bound fields, is written and
// sets the body lines used to 0. A page footer writes a CR, then one line feed for every
// body line left (none without paging or on an over-full page), then its own text.
//
// Blocks are built from layout tables that read like the printed forms:
//
//   enum DetailSlot { kProductLine, kPublisherLine };
//   Block detail(6, {
//       {1, 2, 4, bound(ZEN.ITEM, data::pictures::item_number())},
//       {1, 10, 40, assigned(kProductLine)},
//       {1, 53, 15, bound(ZEN.SERIAL)},
//       {2, 10, 41, assigned(kPublisherLine)},
//   });
//   detail.assign(kPublisherLine, "Publisher: " + publisher);
//   listing.print(detail);
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "data/fixed_text.h"
#include "data/picture.h"
#include "platform/printer/printer.h"

namespace zentory::reports {

// The page number and the body lines used on the current page: one pair for every
// report, since the program never has two reports printing at once.
extern std::int16_t RPT_PAGE;
extern std::int16_t RPT_LINE;

using TextSource = std::function<std::string()>;
using NumberSource = std::function<double()>;

// What an item of a block shows.
struct Literal {
  std::string text;  // stays as laid out
};
struct Assigned {
  int slot;  // the procedure's name for the item, given to Block::assign
  std::optional<data::Picture> picture;
};
struct BoundText {
  TextSource source;  // copied into the image every time the block is printed
};
// Like BoundText, for a source that can show its text where it stands (a record field):
// nothing is copied on the way. The view is used at once, before anything changes.
using ViewSource = std::function<std::string_view()>;
struct BoundView {
  ViewSource source;
};
struct BoundPicture {
  NumberSource source;  // formatted and copied every time the block is printed
  data::Picture picture;
};
using ItemContent = std::variant<Literal, Assigned, BoundText, BoundView, BoundPicture>;

inline ItemContent literal(std::string_view text) {
  return Literal{std::string(text)};
}
inline ItemContent assigned(int slot) {
  return Assigned{slot, std::nullopt};
}
inline ItemContent assigned(int slot, const data::Picture& picture) {
  return Assigned{slot, picture};
}
inline ItemContent bound(TextSource source) {
  return BoundText{std::move(source)};
}
// `source` must return a view of text that outlives the call (never of a temporary).
inline ItemContent bound_view(ViewSource source) {
  return BoundView{std::move(source)};
}
inline ItemContent bound(NumberSource source, const data::Picture& picture) {
  return BoundPicture{std::move(source), picture};
}
// A record field or global text; it must outlive the block.
template <std::size_t N>
ItemContent bound(const data::FixedText<N>& field) {
  return BoundView{[&field] { return field.view(); }};
}
// A record field or global number shown through a picture; it must outlive the block.
template <class Number>
requires std::is_arithmetic_v<Number> ItemContent bound(const Number& value,
                                                        const data::Picture& picture) {
  return BoundPicture{[&value] { return static_cast<double>(value); }, picture};
}

// One row of a layout table. Line and column count from 1. A width of 0 takes the
// literal's or the picture's own width. Values are cut or blank-filled to the width.
struct Item {
  int line;
  int column;
  int width;
  ItemContent content;
};

class Block {
 public:
  // A block of `lines` lines. Its text image: the lines, each as long as its rightmost
  // item reaches, separated by LF CR and ended by CR LF CR; with no lines, a single CR.
  // Items outside the block's lines are a layout mistake and are left out.
  explicit Block(int lines, std::vector<Item> items = {});

  // A block of no lines: a single carriage return.
  static Block carriage_return() { return Block(0); }

  // The lines the block takes on a page: the number of line feeds in its text.
  int lines() const { return lines_; }

  // Sets every item of `slot`: text as it is, or through the item's picture. A slot is a
  // small number from 0 up; no item has a negative one.
  void assign(int slot, std::string_view text);
  // Text items of `slot` get the pieces one after the other, as if joined first.
  void assign(int slot, std::initializer_list<std::string_view> pieces);
  // A number through the item's picture; without one, as plain decimal digits.
  void assign(int slot, double value);

  // Copies every bound source into the image.
  void refresh();
  // The bytes the block sends, as they stand.
  const std::string& text() const { return image_; }

 private:
  struct Placed {
    std::size_t offset;  // where the item starts in the image
    int width;
    ItemContent content;
    // The number a picture item shows in the image now; empty when it shows text.
    std::optional<double> shown_number{};
    // Another item takes some of the same places: what the image shows there depends
    // on the order of the writes, so every write is made again.
    bool shares_places = false;
  };
  void put(const Placed& item, std::string_view value);
  void put(const Placed& item, std::initializer_list<std::string_view> pieces);
  // `value` through `picture` into the item's places, unless they show it already.
  void show_number(Placed& item, const data::Picture& picture, double value);

  int lines_;
  std::string image_;
  std::vector<Placed> items_;
  // The places in items_ of the items of `slot` (none for a slot no item has).
  std::span<const std::size_t> items_of(int slot) const;

  // Where assign() and refresh() look, so that neither walks the whole layout: the
  // places in items_ of each slot's assigned items (slots are small numbers, the
  // procedures' enumerations) and of the bound items, in layout order.
  std::vector<std::vector<std::size_t>> slots_;
  std::vector<std::size_t> bound_;
};

struct ReportLayout {
  int page_length = 0;                     // body lines per page; 0: no paging
  std::optional<Block> header;             // printed at the top of every page
  std::optional<Block> footer;             // printed at the end of every page, after the filler
  std::int16_t* page_number = &RPT_PAGE;   // nullptr: the report numbers no pages
  std::int16_t* line_counter = &RPT_LINE;  // nullptr: the report counts for itself
};

// Bytes go to the printer in pieces of kPrinterChunk (and at close), not block by block:
// a listing is tens of thousands of small blocks, and one system call each would cost
// many times the writing itself. A file, written beside the print, takes pieces of
// kFileChunk: fewer hand-overs between the two, each still small enough to stay in the
// processor's cache.
inline constexpr std::size_t kPrinterChunk = 64 * 1024;
inline constexpr std::size_t kFileChunk = 256 * 1024;

class Report {
 public:
  // The report prints on `printer`, which must outlive it. Several reports may print on
  // one printer job in turn (the warm-up and a listing): a print is one job.
  Report(ReportLayout layout, printer::Printer& printer);
  // A report whose bytes go to `sink` instead of the printer (zentory --list writes a
  // listing to standard output so). The sink must outlive the report; its own state
  // tells whether the writes succeeded.
  Report(ReportLayout layout, std::ostream& sink);
  // What is still waiting goes to the printer.
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Starts the printer's job when none is open (forgetting an earlier job's failure),
  // sets the page number to 0 and prints the first page header.
  void open();
  // Prints one block by the page-break rule, opening the report first if it is closed.
  void print(Block& block);
  // Prints the page footer and hands every byte to the printer. The printer's job stays
  // open: the print ends it. Nothing when already closed.
  void close();

  bool is_open() const { return open_; }
  Block* header() { return layout_.header ? &*layout_.header : nullptr; }
  Block* footer() { return layout_.footer ? &*layout_.footer : nullptr; }
  int body_lines_used() const { return *lines_; }

  // The first failure of the printer's job: its system error number (0 = none), and the
  // one-line notice for the user ("" = none). A failure shows once the bytes it concerns
  // have gone out: at the latest when the job has ended.
  int error_code() const { return printer_ != nullptr ? printer_->failure().code : 0; }
  std::string error_notice() const {
    return printer_ != nullptr ? failure_notice(*printer_) : std::string();
  }

  // The notice for the failure of `printer`'s job, "" when it has none.
  static std::string failure_notice(const printer::Printer& printer);

 private:
  void new_page();
  void page_footer();
  void add_lines(int count);
  void send(std::string_view bytes);
  void flush();

  ReportLayout layout_;
  printer::Printer* printer_ = nullptr;  // one of the two
  std::ostream* sink_ = nullptr;
  std::string waiting_;  // bytes not yet handed to the printer
  std::size_t chunk_ = kPrinterChunk;  // how many go at once
  bool open_ = false;
  std::int16_t own_lines_ = 0;
  std::int16_t* lines_;
};

// The warm-up report: a single carriage return on `printer`, sent as a report of its
// own with no header, footer or page number, then closed; the printer's job stays open
// for the report that follows it.
void print_warm_up_report(printer::Printer& printer);
// The same carriage return, to `sink` instead of the printer.
void print_warm_up_report(std::ostream& sink);

}  // namespace zentory::reports
