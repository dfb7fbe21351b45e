#include "reports/report_model.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

namespace zentory::reports {

std::int16_t RPT_PAGE = 0;
std::int16_t RPT_LINE = 0;

namespace {

constexpr std::string_view kLineBreak = "\n\r";
constexpr std::string_view kBlockEnd = "\r\n\r";
constexpr char kCarriageReturn = '\r';
constexpr std::string_view kNoticePrefix = "The report had an error: ";

// The width an item takes: its own, or for 0 that of its literal or picture.
int natural_width(const Item& item) {
  if (item.width > 0) return item.width;
  if (const auto* text = std::get_if<Literal>(&item.content))
    return static_cast<int>(text->text.size());
  if (const auto* value = std::get_if<Assigned>(&item.content))
    return value->picture ? value->picture->length() : 0;
  if (const auto* value = std::get_if<BoundPicture>(&item.content)) return value->picture.length();
  return 0;
}

// A stored value may hold any code page 437 byte, and the glyphs below 0x20 and 0x7F are
// control codes to a printer: a line feed would break the count of lines a block takes,
// an ESC would start a printer command in the middle of a listing, a BEL ring it. Inside
// a value they print as blanks; the block's own line ends are in its image, not values.
char printed(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F ? ' ' : c;
}

// True when one of the eight bytes of `word` is a control byte (below 0x20, or 0x7F).
bool holds_control_byte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const std::uint64_t below_blank = (word - 0x20 * kOnes) & ~word & kHighBits;
  const std::uint64_t del = word ^ (0x7F * kOnes);
  const std::uint64_t is_del = (del - kOnes) & ~del & kHighBits;
  return (below_blank | is_del) != 0;
}

// Sixteen bytes as one value of the compiler's vector type, which it maps onto the
// machine's vector instructions (or plain words where it has none); comparing two gives
// all ones in each byte where they compare true.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Mask16 = signed char __attribute__((vector_size(16)));

// Copies the sixteen bytes at `from` to `to` when none of them is a control byte; false,
// with nothing copied, otherwise.
bool copy_16_printable(const char* from, char* to) {
  Bytes16 bytes;
  std::memcpy(&bytes, from, sizeof bytes);
  const Mask16 control = (bytes < 0x20) | (bytes == 0x7F);
  std::uint64_t halves[2];
  std::memcpy(halves, &control, sizeof halves);
  if ((halves[0] | halves[1]) != 0) return false;
  std::memcpy(to, &bytes, sizeof bytes);
  return true;
}

// Copies `n` bytes of a value into the image, each as printed(). A value with no control
// byte, which is nearly every one, goes over in one pass of checked pieces of sixteen or
// eight, the last piece overlapping the ones before where n is no multiple; a value
// with one is copied again byte by byte.
void copy_printed(const char* from, std::size_t n, char* to) {
  if (n >= 16) {
    bool clean = true;
    for (std::size_t i = 0; clean && i + 16 <= n; i += 16) {
      clean = copy_16_printable(from + i, to + i);
    }
    if (clean && n % 16 != 0) clean = copy_16_printable(from + n - 16, to + n - 16);
    if (clean) return;
  } else if (n >= 8) {
    std::uint64_t first, last;
    std::memcpy(&first, from, sizeof first);
    std::memcpy(&last, from + n - 8, sizeof last);
    if (!holds_control_byte(first) && !holds_control_byte(last)) {
      std::memcpy(to, &first, sizeof first);
      std::memcpy(to + n - 8, &last, sizeof last);
      return;
    }
  }
  for (std::size_t i = 0; i < n; ++i) to[i] = printed(from[i]);
}

std::string plain_digits(double value) {
  char digits[64];
  if (value == std::trunc(value) && std::fabs(value) < 1e18) {
    std::snprintf(digits, sizeof digits, "%.0f", value);
  } else {
    std::snprintf(digits, sizeof digits, "%g", value);
  }
  return digits;
}

}  // namespace

Block::Block(int lines, std::vector<Item> items) : lines_(std::max(lines, 0)) {
  if (lines_ == 0) {
    assert(items.empty() && "a block without lines holds no items");
    image_.push_back(kCarriageReturn);
    return;
  }
  std::vector<int> line_length(static_cast<std::size_t>(lines_), 0);
  std::erase_if(items, [this](const Item& item) {
    const bool outside = item.line < 1 || item.line > lines_ || item.column < 1;
    assert(!outside && "item outside its block");
    return outside;
  });
  for (const Item& item : items) {
    int& length = line_length[static_cast<std::size_t>(item.line - 1)];
    length = std::max(length, item.column - 1 + natural_width(item));
  }
  std::vector<std::size_t> line_start;
  for (int line = 0; line < lines_; ++line) {
    if (line > 0) image_ += kLineBreak;
    line_start.push_back(image_.size());
    image_.append(static_cast<std::size_t>(line_length[static_cast<std::size_t>(line)]), ' ');
  }
  image_ += kBlockEnd;

  for (Item& item : items) {
    const std::size_t offset = line_start[static_cast<std::size_t>(item.line - 1)] +
                               static_cast<std::size_t>(item.column - 1);
    items_.push_back({offset, natural_width(item), std::move(item.content)});
    const Placed& placed = items_.back();
    const std::size_t index = items_.size() - 1;
    if (const auto* text = std::get_if<Literal>(&placed.content)) {
      put(placed, text->text);
    } else if (const auto* target = std::get_if<Assigned>(&placed.content)) {
      assert(target->slot >= 0 && "slots count from 0");
      if (target->slot < 0) continue;
      const auto slot = static_cast<std::size_t>(target->slot);
      if (slot >= slots_.size()) slots_.resize(slot + 1);
      slots_[slot].push_back(index);
    } else {
      bound_.push_back(index);
    }
  }
  for (Placed& item : items_) {
    for (const Placed& other : items_) {
      if (&other == &item) continue;
      const bool apart = other.offset + static_cast<std::size_t>(other.width) <= item.offset ||
                         item.offset + static_cast<std::size_t>(item.width) <= other.offset;
      if (!apart) item.shares_places = true;
    }
  }
}

void Block::put(const Placed& item, std::string_view value) {
  put(item, {value});
}

void Block::put(const Placed& item, std::initializer_list<std::string_view> pieces) {
  char* out = image_.data() + item.offset;
  std::size_t room = static_cast<std::size_t>(item.width);
  for (const std::string_view piece : pieces) {
    const std::size_t n = std::min(room, piece.size());
    copy_printed(piece.data(), n, out);
    out += n;
    room -= n;
  }
  std::fill_n(out, room, ' ');
}

void Block::show_number(Placed& item, const data::Picture& picture, double value) {
  if (item.shown_number == value && !item.shares_places) return;
  const auto width = static_cast<std::size_t>(item.width);
  if (width == static_cast<std::size_t>(picture.length())) {
    // A picture's text is its template's characters and digits, never a control byte:
    // it goes into the image as it is.
    picture.format_to(value, std::span<char>(image_.data() + item.offset, width));
  } else {
    put(item, picture.format(value));
  }
  item.shown_number = value;
}

std::span<const std::size_t> Block::items_of(int slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return {};
  return slots_[static_cast<std::size_t>(slot)];
}

void Block::assign(int slot, std::string_view text) {
  for (const std::size_t index : items_of(slot)) {
    Placed& item = items_[index];
    const Assigned& target = std::get<Assigned>(item.content);
    if (target.picture) {
      put(item, target.picture->format_text(text));
    } else {
      put(item, text);
    }
    item.shown_number.reset();
  }
}

void Block::assign(int slot, std::initializer_list<std::string_view> pieces) {
  for (const std::size_t index : items_of(slot)) {
    Placed& item = items_[index];
    const Assigned& target = std::get<Assigned>(item.content);
    if (target.picture) {
      std::string text;
      for (const std::string_view piece : pieces) text += piece;
      put(item, target.picture->format_text(text));
    } else {
      put(item, pieces);
    }
    item.shown_number.reset();
  }
}

void Block::assign(int slot, double value) {
  for (const std::size_t index : items_of(slot)) {
    Placed& item = items_[index];
    const Assigned& target = std::get<Assigned>(item.content);
    if (target.picture) {
      show_number(item, *target.picture, value);
    } else {
      put(item, plain_digits(value));
    }
  }
}

void Block::refresh() {
  for (const std::size_t index : bound_) {
    Placed& item = items_[index];
    if (const auto* view = std::get_if<BoundView>(&item.content)) {
      put(item, view->source());
    } else if (const auto* text = std::get_if<BoundText>(&item.content)) {
      put(item, text->source());
    } else if (const auto* number = std::get_if<BoundPicture>(&item.content)) {
      show_number(item, number->picture, number->source());
    }
  }
}

Report::Report(ReportLayout layout, printer::Printer& printer)
    : layout_(std::move(layout)),
      printer_(&printer),
      lines_(layout_.line_counter != nullptr ? layout_.line_counter : &own_lines_) {}

Report::Report(ReportLayout layout, std::ostream& sink)
    : layout_(std::move(layout)),
      sink_(&sink),
      lines_(layout_.line_counter != nullptr ? layout_.line_counter : &own_lines_) {}

Report::~Report() {
  // Dropped while open: a restart or quit unwinding through a print. What it printed
  // still goes out, unless the wait for the printer is cut short too.
  try {
    flush();
  } catch (...) {
    waiting_.clear();
  }
}

void Report::send(std::string_view bytes) {
  waiting_ += bytes;
  if (waiting_.size() >= chunk_) flush();
}

void Report::flush() {
  if (waiting_.empty()) return;
  if (sink_ != nullptr)
    sink_->write(waiting_.data(), static_cast<std::streamsize>(waiting_.size()));
  else
    printer_->write_taking(waiting_);  // a failure is kept by the printer for the notice
  waiting_.clear();
}

void Report::open() {
  if (!open_) {
    // A failure is kept for the notice; the report runs on without output.
    if (printer_ != nullptr) {
      printer_->open();
      chunk_ = printer_->writes_beside() ? kFileChunk : kPrinterChunk;
    }
    open_ = true;
  }
  if (layout_.page_number != nullptr) *layout_.page_number = 0;
  new_page();
}

void Report::print(Block& block) {
  if (!open_) open();
  const int page_length = layout_.page_length;
  if (page_length > 0 && body_lines_used() + block.lines() > page_length) {
    if (body_lines_used() <= page_length) page_footer();
    new_page();
  }
  block.refresh();
  send(block.text());
  add_lines(block.lines());
}

void Report::close() {
  if (!open_) return;
  page_footer();
  flush();
  if (sink_ != nullptr) sink_->flush();
  open_ = false;
}

std::string Report::failure_notice(const printer::Printer& printer) {
  const printer::Failure& failure = printer.failure();
  if (!failure.failed()) return {};
  return std::string(kNoticePrefix) + failure.text;
}

void Report::new_page() {
  if (layout_.page_number != nullptr) {
    *layout_.page_number = static_cast<std::int16_t>(*layout_.page_number + 1);
  }
  if (layout_.header) {
    layout_.header->refresh();
    send(layout_.header->text());
  }
  *lines_ = 0;
}

void Report::page_footer() {
  if (!layout_.footer) return;
  const int page_length = layout_.page_length;
  const int used = body_lines_used();
  const int filler = page_length > 0 && used <= page_length ? page_length - used : 0;
  Block& footer = *layout_.footer;
  footer.refresh();
  std::string bytes(1, kCarriageReturn);
  bytes.append(static_cast<std::size_t>(filler), '\n');
  bytes += footer.text();
  send(bytes);
  add_lines(filler + footer.lines());
}

void Report::add_lines(int count) {
  *lines_ = static_cast<std::int16_t>(*lines_ + count);
}

namespace {

ReportLayout warm_up_layout() {
  return {.page_length = 0,
          .header = std::nullopt,
          .footer = std::nullopt,
          .page_number = nullptr,
          .line_counter = nullptr};
}

void print_carriage_return(Report& warm_up) {
  Block carriage_return = Block::carriage_return();
  warm_up.print(carriage_return);
  warm_up.close();
}

}  // namespace

void print_warm_up_report(printer::Printer& printer) {
  Report warm_up(warm_up_layout(), printer);
  print_carriage_return(warm_up);
}

void print_warm_up_report(std::ostream& sink) {
  Report warm_up(warm_up_layout(), sink);
  print_carriage_return(warm_up);
}

}  // namespace zentory::reports
