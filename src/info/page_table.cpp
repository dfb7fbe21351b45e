// The contents of the six information pages, and the procedures that show them.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "data/conversions.h"
#include "data/maker.h"
#include "info/closing.h"
#include "info/order_menu.h"
#include "info/page.h"

namespace zentory::info {
namespace {

using namespace screen_engine;

// Keeps the blue background of the body, so a heading or a price changes the letters and leaves no
// patch of another colour.
constexpr Attr kHeading = kYellowOnBlue;
// Shared by the address panel and the four lines on it. The two must match, or the lines would
// stand out as strips against the panel.
constexpr Attr kAddressBox = kYellowOnBrown;

// The column that centres a prompt on the 80-column row.
constexpr int centred_col(std::string_view prompt) {
  // The integer division rounds down, so an odd leftover blank falls to the right: 37 characters
  // give 43 / 2 + 1 = column 22, with 21 blanks before the prompt and 22 after. The + 1 is there
  // because screen columns count from 1. The prompt's own leading and trailing blanks count in its
  // length.
  return (80 - static_cast<int>(prompt.size())) / 2 + 1;
}

// At 35 characters this exactly fills the middle title cell, columns 24-58. A longer subtitle
// would not fit there.
constexpr std::string_view kProductSubtitle = "ZenTory Software Inventory Database";

// Body lines are light cyan on blue, the page's base colour, unless they say otherwise.

// ---- CLOSING: what the program is for. ----
constexpr std::array kClosingLines = {
    BodyLine{6, kCentred, "About ZenTory Software Inventory Database", kHeading},
    BodyLine{8, 5, "As an organization grows, so does the software it owns: new titles, new"},
    BodyLine{9, 5, "versions, more copies, and more licenses to keep track of every year."},
    BodyLine{11, 5, "ZenTory answers the questions that come up every day. Where is it"},
    BodyLine{12, 5, "installed? Where are the original disks? What is the publisher's phone"},
    BodyLine{13, 5, "number, and which serial number was this copy registered under?"},
    BodyLine{15, 5, "It shows how many users each title is licensed for, so that the copies"},
    BodyLine{16, 5, "in use never outnumber the licenses you have paid for."},
    BodyLine{18, 5, "Purchase dates, upgrades, costs and disposals are kept in one place, ready"},
    BodyLine{19, 5, "for depreciation schedules, expense reports and the tax records."},
    BodyLine{21, 5, "Network versions of ZenTory are available for sites where several people"},
    BodyLine{22, 5, "keep the inventory together."},
};

// ---- CLOSING_2: planned features and the invitation to register. ----
constexpr std::array kClosing2Lines = {
    BodyLine{6, kCentred, "Planned for the Next Version", kHeading},
    BodyLine{8, 9, "\x07 A hardware inventory: which machines each title is installed on"},
    BodyLine{9, 9, "\x07 License counts checked against the installations on record"},
    BodyLine{10, 9, "\x07 Listings sent to a disk file as well as to the printer"},
    BodyLine{11, 9, "\x07 Reminders of maintenance contracts and upgrade renewals"},
    BodyLine{12, 9, "\x07 Existing software lists read in from other programs"},
    BodyLine{14, kCentred, "Please Register", kHeading},
    BodyLine{16, 5, "ZenTory is shareware: you may try it free of charge, and if you go on"},
    BodyLine{17, 5, "using it we ask you to register. Registered users receive the latest"},
    BodyLine{18, 5, "version without these closing pages, a printed manual, notice of every"},
    BodyLine{19, 5, "upgrade, and a say in which of the features above comes first."},
    BodyLine{21, 5, "The pages that follow give the license terms and tell you how to order."},
};
// Named apart from its page because the text is needed twice, as the prompt and as the length that
// centred_col measures. Changing the words moves the prompt by itself.
constexpr std::string_view kClosing2Prompt = " Press [ENTER] For the License Terms ";

// ---- LICENSE: the distribution terms. ----
constexpr std::array kLicenseLines = {
    BodyLine{6, kCentred, "ZenTory Shareware License", kHeading},
    BodyLine{8, 5, "You may copy ZenTory and pass the copies on to others, provided that:"},
    BodyLine{10, 7, "1. the program and its files are copied complete and unchanged;"},
    BodyLine{11, 7, "2. no fee is charged beyond a small charge for the disk and postage;"},
    BodyLine{12, 7, "3. it is not sold together with other products or services without"},
    BodyLine{13, 7, "   written permission from Orivel Data Systems."},
    BodyLine{15, 5, "You may use ZenTory for a trial period of 30 days. After that, please"},
    BodyLine{16, 5, "register it or stop using it. A registered copy may be used by one"},
    BodyLine{17, 5, "person on one computer at a time; site licenses are available."},
    BodyLine{19, 5, "ZenTory is supplied as it is, without warranty of any kind. Orivel Data"},
    BodyLine{20, 5, "Systems is not liable for any loss arising from its use or from being"},
    BodyLine{21, 5, "unable to use it."},
};
// 40 characters, so centred_col puts it at (80 - 40) / 2 + 1 = column 21 and it ends at column 60.
constexpr std::string_view kLicensePrompt = " Press [ENTER] To Find Out How to Order ";

// ---- CLOSING_3: how to order. ----
namespace maker = data::maker;

// The box's inside is columns 23-58: 36 columns, as wide as the body's centring lets a
// line stand between its sides.
constexpr BodyBox kAddressPanel{14, 22, 6, 38, kAddressBox};
// The two columns taken off are the panel's sides. A text of 36 characters is centred at 2 + (78 -
// 36 + 1) / 2 = column 23 and ends at 58; one of 37 also starts at 23 and would overwrite the
// right side at column 59.
constexpr std::size_t kAddressRoom = kAddressPanel.cols - 2;
// Kept as a constant so that the width check below and the assembled line use the same label. Its
// 10 characters, with the trailing blank, leave 26 for the number.
constexpr std::string_view kTelephone = "Telephone ";
// Stops the build when a maker's text is too wide for the panel. The telephone line is assembled
// at run time, so its two parts are measured instead.
static_assert(maker::kName.size() <= kAddressRoom && maker::kStreet.size() <= kAddressRoom &&
              maker::kTown.size() <= kAddressRoom &&
              kTelephone.size() + maker::kTelephone.size() <= kAddressRoom);

// BodyLine holds a view, not a copy, so the assembled text needs a string that lives as long as
// the page. It must also be defined before kClosing3Lines, since objects in a file are initialised
// in order. The fixed words take 61 of the 75 columns from 5 to 79, which leaves 14 for price and
// shipping together.
const std::string kPriceLine =
    data::joined({"The registered version of ZenTory costs $", maker::kPrice, ", plus $",
                  maker::kShipping, " for postage"});
// The state's name opens the sentence, and the literals add no percent sign, so the rate has to
// bring its own.
const std::string kTaxLine = data::joined(
    {maker::kTaxState, " State residents please add ", maker::kTaxRate, " sales tax."});
// Owns the text that row 18 of the panel views, so like the two strings above it has to come
// before the table.
const std::string kTelephoneLine = data::joined({kTelephone, maker::kTelephone});

// One panel, but still an array, because a page takes its boxes as a span and the span needs
// storage that outlasts it.
constexpr std::array kClosing3Boxes = {kAddressPanel};
// Built at startup, as three of its lines view the strings above. Rows 15-18 are the whole inside
// of the panel, whose sides lie on rows 14 and 19 and whose shadow falls on row 20; another
// address line needs a taller panel.
const std::array kClosing3Lines = {
    BodyLine{6, kCentred, "How to Order ZenTory", kHeading},
    BodyLine{8, 5, kPriceLine},
    BodyLine{9, 5, "and shipping. It is sent on the disk size of your choice and arrives"},
    BodyLine{10, 5, "within two weeks of your order."},
    BodyLine{12, 5, kTaxLine},
    BodyLine{15, kCentred, maker::kName, kAddressBox},
    BodyLine{16, kCentred, maker::kStreet, kAddressBox},
    BodyLine{17, kCentred, maker::kTown, kAddressBox},
    BodyLine{18, kCentred, kTelephoneLine, kAddressBox},
    BodyLine{22, 5, "The last menu prints an order form with your name and address on it."},
};

// ---- ABOUT_ME: the maker's company profile. ----
constexpr std::array kAboutMeLines = {
    BodyLine{6, 5, "Orivel Data Systems is a small firm of consultants that designs, builds"},
    BodyLine{7, 5, "and looks after database software for businesses, schools and public"},
    BodyLine{8, 5, "offices, from a single PC to a whole network."},
    BodyLine{10, kCentred, "\"Software that fits the way you already work.\"", kHeading},
    BodyLine{12, kCentred, "Our Specialties", kHeading},
    BodyLine{14, 9, "\x07 Database design"},
    BodyLine{15, 9, "\x07 Custom business software"},
    BodyLine{16, 9, "\x07 Inventory and asset control"},
    BodyLine{17, 9, "\x07 Accounting interfaces"},
    BodyLine{18, 9, "\x07 Software license audits"},
    BodyLine{14, 45, "\x07 Network installation"},
    BodyLine{15, 45, "\x07 Data conversion"},
    BodyLine{16, 45, "\x07 Training and seminars"},
    BodyLine{17, 45, "\x07 Program maintenance"},
    BodyLine{18, 45, "\x07 Technical writing"},
    BodyLine{21, 5, "Call us to talk a project over; the first consultation is free."},
};

// ---- ABOUT_ORIVEL: the maker's other products. ----
constexpr std::array kAboutOrivelLines = {
    BodyLine{5, kCentred, "Other Products from Orivel Data Systems and Pinecrow Software",
             kHeading},
    BodyLine{7, 5, "Orivel CallBook", kHeading},
    BodyLine{7, 68, "$39.00", kHeading},
    BodyLine{8, 7, "Names, addresses and telephone numbers of every contact, with a log of"},
    BodyLine{9, 7, "each call and a reminder list for the calls still to make."},
    BodyLine{11, 5, "Orivel HourLog", kHeading},
    BodyLine{11, 68, "$59.00", kHeading},
    BodyLine{12, 7, "Time and billing for consultants: hours by client and project, and"},
    BodyLine{13, 7, "invoices printed from them at the end of the month."},
    BodyLine{15, 5, "Pinecrow ShelfMark", kHeading},
    BodyLine{15, 68, "$29.00", kHeading},
    BodyLine{16, 7, "A catalog for small libraries and collections: books, tapes and"},
    BodyLine{17, 7, "manuals by title, author and shelf, with loans and returns."},
    BodyLine{20, 5, "Each runs on the same PCs as ZenTory and is ordered the same way."},
};

// The head of the chain. It alone asks for Esc to act as Enter, and show_page does not undo that
// mapping on the way out, so the pages opened from here need not ask again. The 36-character
// prompt at column 23 is centred.
constexpr Page kClosing{
    .help = "CLOSING",
    .subtitle = kProductSubtitle,
    .lines = kClosingLines,
    .boxes = {},
    .prompt = " Press [ENTER] For More Information ",
    .prompt_col = 23,
    .prompt_colour = kBlueOnLightGrey,
    .dated = true,
    .maps_esc_to_enter = true,
    .next = CLOSING_2,
};
// With its 37 characters the prompt starts at column 22, and the marker for passing it stands just
// behind, at column 59.
constexpr Page kClosing2{
    .help = "CLOSING2",
    .subtitle = kProductSubtitle,
    .lines = kClosing2Lines,
    .boxes = {},
    .prompt = kClosing2Prompt,
    .prompt_col = centred_col(kClosing2Prompt),
    .prompt_colour = kBlueOnLightGrey,
    .dated = true,
    .maps_esc_to_enter = false,
    .next = LICENSE,
};
// Undated, so the right title cell stays empty and the prompt runs without the refresh that sets
// today's date.
constexpr Page kLicense{
    .help = "LICENSE",
    .subtitle = "Distribution License",
    .lines = kLicenseLines,
    .boxes = {},
    .prompt = kLicensePrompt,
    .prompt_col = centred_col(kLicensePrompt),
    .prompt_colour = kBlueOnLightGrey,
    .dated = false,
    .maps_esc_to_enter = false,
    .next = CLOSING_3,
};
// The step after this page is a menu, not another page, yet the same rule applies: if ACTION is 0
// when ORDER_MENU returns, this page returns as well, and if it is still 2 the prompt waits again.
// The page must follow the line and box tables it views.
const Page kClosing3{
    .help = "CLOSING3",
    .subtitle = kProductSubtitle,
    .lines = kClosing3Lines,
    .boxes = kClosing3Boxes,
    .prompt = " Press [Enter] For The Last of the Propaganda ",
    .prompt_col = 18,
    .prompt_colour = kBlackOnLightGrey,
    .dated = false,
    .maps_esc_to_enter = false,
    .next = ORDER_MENU,
};
// With no next page, passing the prompt sets ACTION to 0 and returns to the caller. The lists on
// rows 14-18 stand side by side because their lines share rows at columns 9 and 45.
constexpr Page kAboutMe{
    .help = "ABOUT_ME",
    .subtitle = "Technology  Consultants",
    .lines = kAboutMeLines,
    .boxes = {},
    .prompt = " Press [ENTER] to Return to Previous ",
    .prompt_col = 23,
    .prompt_colour = kBlueOnLightGrey,
    .dated = false,
    .maps_esc_to_enter = false,
    .next = nullptr,
};
// The help topic differs from the procedure's name, so the two have to be looked up separately. A
// product's name and its price are separate lines on one row, at columns 5 and 68, which keeps the
// prices aligned.
constexpr Page kAboutOrivel{
    .help = "PRODUCTS",
    .subtitle = "Pinecrow Software",
    .lines = kAboutOrivelLines,
    .boxes = {},
    .prompt = " Press [ENTER] To Return to Previous ",
    .prompt_col = 23,
    .prompt_colour = kBlueOnLightGrey,
    .dated = false,
    .maps_esc_to_enter = false,
    .next = nullptr,
};

}  // namespace

// The pages nest: this call stays open while the later ones run, and returns when one of them
// finishes the sequence or the user leaves this page. A caller that sets ACTION to 3 beforehand
// gets this page alone, and finds ACTION 0 once its prompt is passed.
void CLOSING() {
  show_page(kClosing);
}
// Entered from CLOSING with ACTION 2. Backing out leaves the 2 in place, which makes CLOSING wait
// at its prompt again.
void CLOSING_2() {
  show_page(kClosing2);
}
// A finish further on passes through here untouched: CLOSING_3 returns with ACTION 0 and this page
// returns at once, leaving the 0 for CLOSING_2 to see.
void LICENSE() {
  show_page(kLicense);
}
// Must not run before this file's startup initialisation, which builds the price, tax and
// telephone texts.
void CLOSING_3() {
  show_page(kClosing3);
}
// Run as an item of the order menu. Passing the prompt leaves ACTION at 0, so backing out of the
// menu afterwards ends the sequence; leaving early keeps the earlier value.
void ABOUT_ME() {
  show_page(kAboutMe);
}
// Acts on ACTION just as ABOUT_ME does, and returns to the menu that called it.
void ABOUT_ORIVEL() {
  show_page(kAboutOrivel);
}

}  // namespace zentory::info
