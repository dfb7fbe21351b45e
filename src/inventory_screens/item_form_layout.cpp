// The item form's screen: three header boxes, the item's fields in four groups, the
// notes, and the key legend.
#include "inventory_screens/item_form_layout.h"

#include <string>

#include "data/picture.h"
#include "records/files.h"

namespace zentory::inventory_screens {

using namespace screen_engine;
namespace {

namespace g = glyphs;
namespace p = data::pictures;

// These four pairings serve the whole form: prompts use the base colours, lines the frame colours,
// header values the yellow, and input fields the last two.
constexpr Attr kBase = kLightGreyOnBlue;
constexpr Attr kFrame = kWhiteOnBlue;
constexpr Attr kHeader = kYellowOnBlue;
constexpr Attr kEntry = kBlackOnLightGrey;
constexpr Attr kSelected = kYellowOnBlack;

// A prompt followed by periods up to and including column `last_col`.
std::string dotted(std::string_view prompt, int col, int last_col) {
  // The length is last_col - col + 1: "Cost:" from column 35 to 67 becomes 33 characters, 5 of
  // prompt and 28 periods. A prompt longer than its span would be cut off, and last_col must not
  // lie left of col, or the cast turns a negative length into a huge one.
  std::string s(prompt);
  s.resize(static_cast<std::size_t>(last_col - col + 1), '.');
  return s;
}

const data::Picture& text_picture(int length) {
  // Text pictures are values; the form keeps one per width for as long as it runs.
  static const data::Picture k6 = data::Picture::text(6), k15 = data::Picture::text(15),
                             k30 = data::Picture::text(30);
  // Any length other than 6 or 15 gets the 30-wide picture, so a new width needs its own static
  // and its own case here.
  return length == 6 ? k6 : length == 15 ? k15 : k30;
}

}  // namespace

// Field numbers follow from the order in which the markers, entries, notes and pause are appended,
// and the constants in the header rely on it: inserting or moving one shifts every later number.
// The entries work directly on the record buffer and on `users`, so that variable must stay alive
// while the screen is in use.
ScreenDefinition item_form_definition(std::int16_t* users) {
  records::InventoryRecord& z = records::ZEN;
  ScreenDefinition s = fixed_window(1, 1, 25, 80, kBase);
  s.help = "UPDATE_1";
  auto& e = s.elements;

  // Frame: three header boxes over the body, single dividers between its groups.
  append(e, title_bar_frame(21, 59, kFrame));
  // The side pieces skip rows 9, 13, 17, 19 and 23, because the dividers there bring their own end
  // characters. Moving a divider means changing the ranges on both sides of it.
  append(e, sides(5, 8, 1, 80, Line::kDouble, kFrame));
  append(e, sides(10, 12, 1, 80, Line::kDouble, kFrame));
  append(e, sides(14, 16, 1, 80, Line::kDouble, kFrame));
  append(e, sides(18, 18, 1, 80, Line::kDouble, kFrame));
  append(e, sides(20, 22, 1, 80, Line::kDouble, kFrame));
  append(e, sides(24, 24, 1, 80, Line::kDouble, kFrame));
  for (int row : {9, 13, 17, 19}) {
    e.push_back(hline(row, 1, 80, g::kDoubleSingleTeeRight, g::kSingleHorizontal,
                      g::kDoubleSingleTeeLeft, kFrame));
  }
  e.push_back(double_divider(23, 1, 80, kFrame));
  e.push_back(
      hline(25, 1, 80, g::kDoubleBottomLeft, g::kDoubleHorizontal, g::kDoubleBottomRight, kFrame));

  // Header.
  e.push_back(text(2, 3, "Item Number:", kBase));
  e.push_back(display(kFormItemId, 2, 16, p::item_number(), kHeader));
  // The area gives the title its colour, as the text takes the one beneath it; its width of 24 is
  // exactly the title's length.
  e.push_back(area(2, 29, 1, 24, kHeader));
  e.push_back(text(2, 29, "ZenTory Inventory Update", kFromBeneath));
  e.push_back(text(2, 61, "Date:", kBase));
  e.push_back(display(kFormDateId, 2, 67, p::medium_date(), kHeader));
  e.push_back(screen_string(kFormMessageId, 3, 26, 30, kHeader));
  e.push_back(marker(3, 56));  // field 1

  // Prompts, then the entry fields in accept order (fields 2 to 16).
  e.push_back(text(5, 5, "Product Name:", kBase));
  // Prompts start where their colons line up: "No of Users:" has 12 characters from column 51 and
  // ends in 62, like the two above it, two columns before the entries at 64.
  e.push_back(text(5, 53, "Serial No:", kBase));
  e.push_back(text(6, 8, "Publisher:", kBase));
  e.push_back(text(6, 55, "Version:", kBase));
  e.push_back(text(7, 7, "Pub. Phone:", kBase));
  e.push_back(text(7, 33, "Ext:", kBase));
  e.push_back(text(7, 51, "No of Users:", kBase));
  e.push_back(text(8, 4, "Registered To:", kBase));
  e.push_back(text(10, 3, dotted("Location Where Installed", 3, 47), kBase));
  e.push_back(text(11, 3, dotted("Location of Original Disks or Tapes", 3, 47), kBase));
  e.push_back(text(12, 3, dotted("Location of Documentation", 3, 47), kBase));
  e.push_back(text(14, 3, "Date Purchased...", kBase));
  e.push_back(text(14, 35, dotted("Cost:", 35, 67), kBase));
  e.push_back(text(15, 3, dotted("Date of Last Upgrade", 3, 69), kBase));
  e.push_back(text(16, 3, dotted("Sale or Disposal Date", 3, 69), kBase));

  FieldOptions required;
  required.required = true;
  FieldOptions insert;
  insert.insert_mode = true;
  // Copied from `insert`, so the phone field has insert mode as well as number lock.
  FieldOptions phone = insert;
  phone.number_lock = true;
  FieldOptions left_justify;
  left_justify.left_justify = true;

  e.push_back(entry(5, 19, text_picture(30), z.PRODUCT, kEntry, kSelected, required));
  e.push_back(entry(5, 64, text_picture(15), z.SERIAL, kEntry, kSelected));
  e.push_back(entry(6, 19, text_picture(30), z.PUB, kEntry, kSelected));
  e.push_back(entry(6, 64, text_picture(6), z.VERSION, kEntry, kSelected));
  e.push_back(entry(7, 19, p::telephone(), &z.PUB_PHONE, kEntry, kSelected, phone));
  e.push_back(entry(7, 38, p::item_number(), &z.PUB_EXT, kEntry, kSelected, insert));
  // Field 8 edits the caller's variable instead of the buffer; nothing here copies the number into
  // the record.
  e.push_back(entry(7, 64, p::small_count(), users, kEntry, kSelected, insert));
  e.push_back(entry(8, 19, text_picture(30), z.REG_TO, kEntry, kSelected));
  e.push_back(entry(10, 49, text_picture(30), z.WHEREINS, kEntry, kSelected));
  e.push_back(entry(11, 49, text_picture(30), z.WHERESTO, kEntry, kSelected));
  e.push_back(entry(12, 49, text_picture(30), z.WHEREDOCS, kEntry, kSelected, left_justify));
  e.push_back(entry(14, 22, p::short_date_blank(), &z.ACQUIRED, kEntry, kSelected));
  e.push_back(entry(14, 69, p::money(), &z.COST, kEntry, kSwapColours, insert));
  e.push_back(entry(15, 71, p::short_date_blank(), &z.UPGRADED, kEntry, kSelected));
  e.push_back(entry(16, 71, p::short_date_blank(), &z.DISPOSED, kEntry, kSelected, insert));

  // Notes (field 17), the save marker (18) and the delete confirmation stop (19).
  e.push_back(text(18, 33, "Notes and Comments", kBase));
  // Three rows of 70 fill rows 20 to 22, columns 6 to 75, so the marker and the pause at column 76
  // sit just past the notes.
  e.push_back(text_field(20, 6, 3, 70, z.COMMENTS, kEntry, kSelected));
  e.push_back(marker(20, 76));
  e.push_back(pause(20, 76, "", kBase));

  // Legend.
  e.push_back(area(24, 36, 1, 9, kFrame));
  e.push_back(area(24, 57, 1, 7, kFrame));
  // The braces build a two-character string from the glyphs; parentheses would read the first as a
  // repeat count.
  e.push_back(text(24, 7, std::string{g::kUpArrow, g::kDownArrow}, kFrame));
  e.push_back(text(24, 11, "To Move Through Fields", kBase));
  e.push_back(text(24, 36, "Ctl-Enter", kFromBeneath));
  e.push_back(text(24, 46, "to Accept", kBase));
  e.push_back(text(24, 57, "Ctl-Esc", kFromBeneath));
  e.push_back(text(24, 65, "to Cancel", kBase));
  return s;
}

}  // namespace zentory::inventory_screens
