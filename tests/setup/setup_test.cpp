// The setup introduction and the site form, driven from the main menu (F9) and on their
// own, on real site files.
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "data/conversions.h"
#include "data/error_codes.h"
#include "platform/files/file_system.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "records/globals.h"
#include "run/main_menu.h"
#include "setup/setup_intro.h"
#include "setup/site_form.h"
#include "site_fixture.h"
#include "support/os_files.h"

namespace zentory::testing {
namespace {

using namespace terminal;

// Plays scripted keys into the setup introduction and the site form, then checks the display, the
// site file, the site record in memory and the printed listing. Tests start either from the main
// menu, where F9 opens the introduction and its prompt leads to the form, or from the form alone.
// Keys are queued before the run, and a run that uses them all up while still waiting counts as
// not having ended, which is how a test looks at a window left open. The last tests swap in a file
// system whose writes can be made to fail.
constexpr std::uint8_t kIntroBase = 0x1B, kIntroPrompt = 0x71, kShadow = 0x00;
constexpr std::uint8_t kFormBase = 0x13, kPanel = 0x70, kLabel = 0x1E, kEntry = 0x0E,
                       kEntrySelected = 0x70;

// F9 on the main menu with the bar on item 1 (row 9, columns 24-58): the pop-up (10 x 67)
// fits below the bar, so it starts on row 10; it fits neither right of the bar nor
// ending at its column, so it is centred: column (80 - 67) / 2 + 1 = 7.
constexpr int kIntroTop = 10, kIntroLeft = 7;
// The prompt stands at row 17, column 27, and is 27 characters long, so it ends at column 53.
constexpr int kPromptRow = kIntroTop + 7, kPromptCol = kIntroLeft + 20;
constexpr std::string_view kIntroTitle = "Introduction to ZenTory Setup";
constexpr std::string_view kPrompt = " Press [Enter] to Continue ";
constexpr std::string_view kFormTitle = "ZenTory Initialization and Setup";

// The record most tests start from. Its ZIP is already in the stored form with the hyphen and its
// second address is blank, so writing it unchanged must give the same fields back.
const Site kAcme{.company = "Acme Widgets",
                 .address_1 = "14 Quay Street",
                 .address_2 = "",
                 .city = "Port Townsend",
                 .state = "WA",
                 .zip = "98368-1234"};

class SetupTest : public SiteTest {
 protected:
  // True when the procedure returned by itself rather than waiting when the script ran out.
  bool ran_to_the_end(void (*procedure)()) { return run(procedure) != runtime::kExitScriptEnded; }

  // The site form on its own, called as the introduction calls it.
  bool run_form() {
    // ACTION goes in as 2 and tells the outcome afterwards: 0 when the record was written, still 2
    // when the form was left without writing. It is set inside the run, so repeated calls in one
    // test start alike.
    return run([] {
             records::ACTION = 2;
             setup::SET_UP();
           }) != runtime::kExitScriptEnded;
  }

  bool intro_showing(const terminal::CellScreen& s) {
    return s.text(kIntroTop + 1, kIntroLeft + 19, static_cast<int>(kIntroTitle.size())) ==
           kIntroTitle;
  }
  bool prompt_showing(const terminal::CellScreen& s) {
    return s.text(kPromptRow, kPromptCol, static_cast<int>(kPrompt.size())) == kPrompt;
  }
  bool form_showing(const terminal::CellScreen& s) {
    return s.text(9, 25, static_cast<int>(kFormTitle.size())) == kFormTitle;
  }
  // Counts over the recorded frames rather than the final display, so a test can tell that the
  // form was opened and closed again, or that it did not appear at all.
  int form_frames() {
    int n = 0;
    for (const auto& f : script().frames()) n += form_showing(f) ? 1 : 0;
    return n;
  }

  // Keys that clear the current entry field and type `text` into it.
  void retype(std::string_view text) {
    // This only adds to the script. The call has to stand between the keys that reach the field
    // and those that leave it, because keys are played in the order they were queued.
    script().key(kCtrlHome);
    script().type(text);
  }
};

// ---- The introduction ----

TEST_F(SetupTest, IntroductionOpensBelowTheMenuBarWithItsBoxTextsAndShadow) {
  site_file(kAcme);
  script().key(kF9);
  // F9 is the only key, so the run stops with the introduction waiting at its prompt, and that is
  // the display examined below.
  EXPECT_FALSE(ran_to_the_end(run::MAIN));
  const auto& s = shown();
  const int menu = frame_with(6, 37, "MAIN MENU");
  ASSERT_GE(menu, 0);
  // The menu as it looked without the pop-up, kept to compare the two corner cells that the shadow
  // leaves open.
  const terminal::CellScreen beneath = frame(menu);

  // The box takes rows 10 to 18 and columns 7 to 72; the shadow adds column 73 and row 19, which
  // makes up the 10 x 67 window.
  const int top = kIntroTop, left = kIntroLeft, right = left + 65, bottom = top + 8;
  EXPECT_TRUE(shows(s, top, left, "\xC9" + std::string(64, '\xCD') + "\xBB"));
  for (int row : {top + 2, top + 6}) {
    EXPECT_TRUE(shows(s, row, left, "\xCC" + std::string(64, '\xCD') + "\xB9")) << row;
  }
  EXPECT_TRUE(shows(s, bottom, left, "\xC8" + std::string(64, '\xCD') + "\xBC"));
  for (int row : {top + 1, top + 3, top + 4, top + 5, top + 7}) {
    EXPECT_TRUE(shows(s, row, left, "\xBA")) << row;
    EXPECT_TRUE(shows(s, row, right, "\xBA")) << row;
  }
  for (int row = top; row <= bottom; ++row) {
    // The prompt has a colour of its own, so its row is left out here and only the 20 cells before
    // the prompt are checked below.
    if (row != kPromptRow) {
      EXPECT_TRUE(coloured(s, row, left, 66, kIntroBase)) << row;
    }
  }
  EXPECT_TRUE(coloured(s, kPromptRow, left, kPromptCol - left, kIntroBase));

  EXPECT_TRUE(shows(s, top + 1, left + 19, kIntroTitle));
  EXPECT_TRUE(
      shows(s, top + 3, left + 2, "Setup is where you tell ZenTory the name and address that you"));
  EXPECT_TRUE(
      shows(s, top + 4, left + 2, "want to appear on  your  reports.   It writes a single record"));
  EXPECT_TRUE(shows(s, top + 5, left + 2, "data file, SITEINFO.DAT"));
  EXPECT_TRUE(shows(s, kPromptRow, kPromptCol, kPrompt));
  EXPECT_TRUE(coloured(s, kPromptRow, kPromptCol, static_cast<int>(kPrompt.size()), kIntroPrompt));

  // The shadow down the right and along the bottom; its two corner cells show the menu.
  for (int row = top + 1; row <= top + 9; ++row)
    EXPECT_TRUE(coloured(s, row, left + 66, 1, kShadow)) << row;
  EXPECT_TRUE(coloured(s, top + 9, left + 1, 66, kShadow));
  EXPECT_EQ(s.at(top, left + 66), beneath.at(top, left + 66));
  EXPECT_EQ(s.at(top + 9, left), beneath.at(top + 9, left));
  // Gives the corner comparison its meaning: had the menu's own cell been in the shadow's colour,
  // a shadow painted there could have gone unnoticed.
  EXPECT_NE(beneath.at(top, left + 66).attr, kShadow);
}

TEST_F(SetupTest, EscOnThePromptReturnsToTheMenuWithNothingReadOrWritten) {
  site_file(kAcme);
  const std::string before = file_bytes("SITEINFO.DAT");
  // Memory differs from the file on purpose. If anything on this path read the file, the company
  // would turn into "Acme Widgets".
  site_in_memory({.company = "Typed Before"});
  // Esc leaves the prompt for the menu, and Ctrl-Esc then leaves the menu so that the run ends by
  // itself.
  script().keys({kF9, kEsc, kCtrlEsc});

  EXPECT_TRUE(ran_to_the_end(run::MAIN));
  EXPECT_EQ(records::SIT.COMPANY.trimmed(), "Typed Before");
  EXPECT_EQ(file_bytes("SITEINFO.DAT"), before);
  EXPECT_EQ(form_frames(), 0);
  EXPECT_FALSE(intro_showing(shown()));
  EXPECT_TRUE(shows(shown(), 6, 37, "MAIN MENU"));
  EXPECT_EQ(records::ACTION, 0);
}

TEST_F(SetupTest, ALetterOnThePromptBeepsAndThePromptWaitsAgain) {
  site_file(kAcme);
  script().keys({kF9, 'x', kEsc, kCtrlEsc});
  EXPECT_TRUE(ran_to_the_end(run::MAIN));
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(form_frames(), 0);
}

TEST_F(SetupTest, CtrlEscOnTheFormShowsThePromptAgainAndEscThenReturns) {
  site_file(kAcme);
  const std::string before = file_bytes("SITEINFO.DAT");
  script().keys({kF9, kEnter, kCtrlEsc});
  // The script runs out after Ctrl-Esc on the form, so the prompt must be waiting again. The
  // second run adds the Esc that goes back to the menu and the Ctrl-Esc that ends it.
  EXPECT_FALSE(ran_to_the_end(run::MAIN));
  EXPECT_GT(form_frames(), 0);
  EXPECT_FALSE(form_showing(shown()));
  EXPECT_TRUE(intro_showing(shown()));
  EXPECT_TRUE(prompt_showing(shown()));

  records::ACTION = 0;  // the run above was abandoned inside the setup
  script().keys({kF9, kEnter, kCtrlEsc, kEsc, kCtrlEsc});
  EXPECT_TRUE(ran_to_the_end(run::MAIN));
  EXPECT_FALSE(intro_showing(shown()));
  EXPECT_EQ(file_bytes("SITEINFO.DAT"), before);
  EXPECT_EQ(records::ACTION, 0);  // the menu keeps its own
}

TEST_F(SetupTest, CtrlEnterOnThePromptOpensTheFormAndCtrlEscThereShowsThePromptAgain) {
  site_file(kAcme);
  script().keys({kF9, kCtrlEnter, kCtrlEsc});
  EXPECT_FALSE(ran_to_the_end(run::MAIN));
  EXPECT_GT(form_frames(), 0);
  EXPECT_FALSE(form_showing(shown()));
  EXPECT_TRUE(prompt_showing(shown()));
}

TEST_F(SetupTest, EnterOnThePromptAgainReadsTheSavedRecordAnew) {
  site_file(kAcme);
  // Enter passes the prompt; three Downs go from the company over both address lines to the city.
  script().keys({kF9, kEnter, kDown, kDown, kDown});
  retype("Elsewhere");
  // The first Enter completes the city, Ctrl-Esc drops the form, and the last Enter opens it
  // again. It must show the file's city, padded to the 25 columns of the field, and not
  // "Elsewhere".
  script().keys({kEnter, kCtrlEsc, kEnter});
  EXPECT_FALSE(ran_to_the_end(run::MAIN));
  EXPECT_TRUE(form_showing(shown()));
  EXPECT_TRUE(shows(shown(), 15, 27, "Port Townsend            "));
}

TEST_F(SetupTest, AChangedCityIsWrittenAndPrintedInTheNextListing) {
  site_file(kAcme);
  script().keys({kF9, kEnter, kDown, kDown, kDown});
  retype("Springfield");
  script().keys({kEnter, kEnter, kEnter});  // city, state, ZIP: the record is written
  // Reports, the first listing, confirmed; the keys after it wait until it has printed.
  script().keys({'6', kEnter, kEnter, kEnter}).pause(10).keys({kCtrlEsc, kCtrlEsc});
  EXPECT_TRUE(ran_to_the_end(run::MAIN));

  // Checks the file itself; the company shows that fields which were not touched went back
  // unchanged.
  EXPECT_EQ(stored_site().CITY.trimmed(), "Springfield");
  EXPECT_EQ(stored_site().COMPANY.trimmed(), "Acme Widgets");
  // Both windows closed before the reports menu came.
  const int reports = frame_with(7, 34, "Menu of Reports");
  // Must be above 0, not just found, because the frame before it is looked at next.
  ASSERT_GT(reports, 0);
  EXPECT_TRUE(shows(frame(reports - 1), 6, 37, "MAIN MENU"));
  EXPECT_FALSE(form_showing(frame(reports - 1)));
  EXPECT_FALSE(intro_showing(frame(reports - 1)));

  const auto listing = printed();
  ASSERT_TRUE(listing.has_value());
  // City, state and ZIP are joined on one line of the listing, so this also shows that the new
  // city is printed with the old state and ZIP.
  EXPECT_NE(listing->find("\n\rSpringfield, WA    98368-1234"), std::string::npos);
  EXPECT_EQ(listing->find("Port Townsend"), std::string::npos);
}

// ---- The site form ----

TEST_F(SetupTest, TheFormStandsAtRowTwoColumnFiveWithItsFramesLabelsAndValues) {
  site_file(kAcme);
  // With no keys queued the form stops at its first field, which is why the company alone is
  // expected in the selected colour.
  EXPECT_FALSE(run_form());
  const auto& s = shown();

  EXPECT_TRUE(shows(s, 2, 5, "\xC9" + std::string(70, '\xCD') + "\xBB"));
  EXPECT_TRUE(shows(s, 4, 5, "\xCC" + std::string(70, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(s, 21, 5, "\xCC" + std::string(70, '\xCD') + "\xB9"));
  EXPECT_TRUE(shows(s, 24, 5, "\xC8" + std::string(70, '\xCD') + "\xBC"));
  for (int row : {3, 5, 12, 20, 22, 23}) {
    EXPECT_TRUE(shows(s, row, 5, "\xBA")) << row;
    EXPECT_TRUE(shows(s, row, 76, "\xBA")) << row;
  }
  for (int row : {2, 4, 21, 24}) EXPECT_TRUE(coloured(s, row, 5, 72, kPanel)) << row;
  for (int row = 5; row <= 20; ++row) EXPECT_TRUE(coloured(s, row, 5, 2, kPanel)) << row;
  // Outside the window the display is untouched.
  EXPECT_TRUE(blank_area(s, 1, 1, 1, 80, 0x07));
  EXPECT_TRUE(blank_area(s, 2, 1, 23, 4, 0x07));

  struct Text {
    int row, col;
    std::string text;
    std::uint8_t colour;
  };
  // Values are padded to the full width of their fields (12 + 24 = 36 for the company, 13 + 12 =
  // 25 for the city), so a stray character after the text or a field of the wrong colour or width
  // fails too.
  const Text texts[] = {
      {3, 11, "ZenTory", 0x71},
      {3, 19, "Software Management and License Compliance Data Base", kPanel},
      {5, 9, "SEP 30,1993", kFormBase},
      {5, 20, "\xDC", kPanel},
      {6, 8, std::string(13, '\xDF'), kPanel},
      {6, 34, "Version 1.0", kPanel},
      {6, 45, "1", kPanel},
      {8, 16, "\xC9" + std::string(48, '\xCD') + "\xBB", kFormBase},
      {9, 25, std::string(kFormTitle), kLabel},
      {10, 16, "\xCC" + std::string(48, '\xCD') + "\xB9", kFormBase},
      {18, 16, "\xC8" + std::string(48, '\xCD') + "\xBC", kFormBase},
      {12, 18, "Company:", kLabel},
      {13, 18, "Address:", kLabel},
      {15, 21, "City:", kLabel},
      {15, 54, "State:", kLabel},
      {16, 43, "Zip Code:", kLabel},
      {22, 12, "Please Enter the Information As You Want It to Appear on", kLabel},
      {23, 12, "Your Screens and Reports.   Press [F1] Key for More Info", kLabel},
      // The values: the company field waits with the cursor, the others rest.
      {12, 27, "Acme Widgets" + std::string(24, ' '), kEntrySelected},
      {13, 27, "14 Quay Street" + std::string(22, ' '), kEntry},
      {14, 27, std::string(36, ' '), kEntry},
      {15, 27, "Port Townsend" + std::string(12, ' '), kEntry},
      {15, 61, "WA", kEntry},
      {16, 53, "98368-1234", kEntry},
  };
  for (const Text& t : texts) {
    EXPECT_TRUE(shows(s, t.row, t.col, t.text));
    EXPECT_TRUE(coloured(s, t.row, t.col, static_cast<int>(t.text.size()), t.colour)) << t.text;
  }
  // The maker's credit, in the panel's colours.
  EXPECT_NE(s.text(5, 26, 40), std::string(40, ' '));
  // The wording is not compared, only that the 40 cells are not all blank and have the right
  // colour.
  EXPECT_TRUE(coloured(s, 5, 26, 40, kPanel));
  // The inner box's shadow: row 19 from column 16 to 66, column 67 from row 9 to 19.
  EXPECT_TRUE(coloured(s, 19, 16, 51, kShadow));
  for (int row = 9; row <= 19; ++row) EXPECT_TRUE(coloured(s, row, 67, 1, kShadow)) << row;
  // The shadow starts one row below the top of the inner box, so the cell at row 8 still belongs
  // to the panel.
  EXPECT_TRUE(coloured(s, 8, 67, 1, kPanel));
}

// Each row types into one field and ends with Ctrl-Enter, which writes at once.
struct Typed {
  // Becomes part of the test's name, so it may hold only letters and digits and must differ from
  // row to row.
  const char* name;
  int downs;  // from the company field
  std::string typed;
  // Picks the field under test out of a record, so that one row can check both the file's record
  // and the one in memory.
  std::string (*stored)(const records::SiteRecord&);
  std::string expected;
};

// These return the field at its full width, trailing blanks included, so the expected values have
// to be padded as well.
std::string company_of(const records::SiteRecord& r) {
  return r.COMPANY.str();
}
std::string address_1_of(const records::SiteRecord& r) {
  return r.ADDRESS_1.str();
}
std::string address_2_of(const records::SiteRecord& r) {
  return r.ADDRESS_2.str();
}
std::string city_of(const records::SiteRecord& r) {
  return r.CITY.str();
}
std::string state_of(const records::SiteRecord& r) {
  return r.STATE.str();
}
std::string zip_of(const records::SiteRecord& r) {
  return r.ZIP.str();
}

// Fills up with blanks, as "Acme Corp" from 9 to 36 characters. A text longer than the width would
// be cut, so expected values must fit their field.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

class TypedField : public SetupTest, public ::testing::WithParamInterface<Typed> {};

TEST_P(TypedField, IsStoredAsTheFieldsOptionsSay) {
  const Typed& c = GetParam();
  site_file(kAcme);
  for (int i = 0; i < c.downs; ++i) script().key(kDown);
  retype(c.typed);
  // Pressed while the cursor is still in the typed field, so the field's own rules must be applied
  // before the record is written: "12345" is stored as "12345-0000" and "x" as "X ".
  script().key(kCtrlEnter);
  EXPECT_TRUE(run_form());
  EXPECT_EQ(records::ACTION, 0);
  EXPECT_EQ(c.stored(stored_site()), c.expected);
  // The record in memory must have the converted value too, not the text as it was typed.
  EXPECT_EQ(c.stored(records::SIT), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    SiteForm, TypedField,
    ::testing::Values(Typed{"CompanyLosesItsLeadingBlanks", 0, "   Acme Corp", company_of,
                            padded("Acme Corp", 36)},
                      Typed{"AddressLosesItsLeadingBlanks", 1, "  12 Main St", address_1_of,
                            padded("12 Main St", 36)},
                      Typed{"SecondAddressLosesItsLeadingBlanks", 2, " Suite 4", address_2_of,
                            padded("Suite 4", 36)},
                      Typed{"CityLosesItsLeadingBlanks", 3, "  Springfield", city_of,
                            padded("Springfield", 25)},
                      Typed{"StateInSmallLettersIsStoredInCapitals", 4, "wa", state_of, "WA"},
                      Typed{"OneLetterState", 4, "x", state_of, "X "},
                      Typed{"FiveDigitZipGetsFourZeros", 5, "12345", zip_of, "12345-0000"},
                      Typed{"NineDigitZip", 5, "123456789", zip_of, "12345-6789"},
                      Typed{"EmptyZipIsBlank", 5, "", zip_of, std::string(10, ' ')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupTest, CtrlEnterInAnyFieldWritesTheRecordAsShown) {
  site_file(kAcme);
  const records::SiteRecord before = record_of(kAcme);
  // Covers the six fields from the company (0) to the ZIP (5). The file is not reset between runs,
  // so a change made by one write would still be there for the following comparisons.
  for (int downs = 0; downs <= 5; ++downs) {
    for (int i = 0; i < downs; ++i) script().key(kDown);
    script().key(kCtrlEnter);
    EXPECT_TRUE(run_form()) << downs;
    EXPECT_EQ(records::ACTION, 0) << downs;
    EXPECT_EQ(fields_of(stored_site()), fields_of(before)) << downs;
  }
}

TEST_F(SetupTest, CtrlEnterWhileTypingKeepsWhatIsTypedAndWhatCameBefore) {
  site_file(kAcme);
  script().key(kDown);
  retype("9 Elm Road");
  // Enter completes the first address and moves to the second; Down goes on to the city.
  script().keys({kEnter, kDown});
  retype("Townsville");  // the city, not yet completed
  script().key(kCtrlEnter);
  EXPECT_TRUE(run_form());
  const records::SiteRecord r = stored_site();
  EXPECT_EQ(r.ADDRESS_1.trimmed(), "9 Elm Road");
  EXPECT_EQ(r.CITY.trimmed(), "Townsville");
  // The cursor did not reach the ZIP, so it must be written just as it was loaded.
  EXPECT_EQ(r.ZIP.str(), "98368-1234");
}

TEST_F(SetupTest, LeavingWithoutWritingPutsTheRecordBackAsTheFileHoldsIt) {
  struct Way {
    const char* name;
    std::vector<int> keys_after_city;
  };
  // Completing the city leaves the cursor on the state. Four Ups go over city, second address and
  // first address to the company, where Esc leaves the form.
  const Way ways[] = {{"Ctrl-Esc", {kCtrlEsc}},
                      {"Esc from the company field", {kUp, kUp, kUp, kUp, kEsc}}};
  for (const Way& way : ways) {
    site_file(kAcme);
    site_in_memory(kAcme);
    const std::string before = file_bytes("SITEINFO.DAT");
    script().keys({kDown, kDown, kDown});
    retype("Elsewhere");
    // Completes the city, so that there is a changed value to undo when the form is left.
    script().key(kEnter);
    for (int key : way.keys_after_city) script().key(key);
    EXPECT_TRUE(run_form()) << way.name;
    // Still the value the form was called with, which tells the caller that nothing was written.
    EXPECT_EQ(records::ACTION, 2) << way.name;
    EXPECT_EQ(fields_of(records::SIT), fields_of(record_of(kAcme))) << way.name;
    EXPECT_EQ(file_bytes("SITEINFO.DAT"), before) << way.name;
  }
}

TEST_F(SetupTest, ACancelledCityIsNotPrintedInTheNextListing) {
  site_file(kAcme);
  site_in_memory(kAcme);
  script().keys({kF9, kEnter, kDown, kDown, kDown});
  retype("Springfield");
  // Ctrl-Esc closes the form and Esc the introduction, so the '6' that follows reaches the main
  // menu.
  script().keys({kEnter, kCtrlEsc, kEsc});  // the city, then leave without writing
  script().keys({'6', kEnter, kEnter, kEnter}).pause(10).keys({kCtrlEsc, kCtrlEsc});
  EXPECT_TRUE(ran_to_the_end(run::MAIN));
  const auto listing = printed();
  ASSERT_TRUE(listing.has_value());
  EXPECT_NE(listing->find("Port Townsend, WA    98368-1234"), std::string::npos);
  EXPECT_EQ(listing->find("Springfield"), std::string::npos);
}

TEST_F(SetupTest, F1ShowsTheSetupHelp) {
  site_file(kAcme);
  // Three steps up from this source file lead to the directory that holds "help". The copy goes
  // into the working directory and throws if a file of that name is already there.
  std::filesystem::copy_file(
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "help" /
          "ZENTORY.HLP",
      "ZENTORY.HLP");
  // No key follows F1, so the help is still open when the script runs out.
  script().keys({kF1});
  EXPECT_FALSE(run_form());
  EXPECT_NE(shown().text(3).find("Help - Site setup"), std::string::npos) << shown().text(3);
}

// A file system whose writes to SITEINFO.DAT and its companions fail once armed.
class FailingWrites final : public OsFiles {
 public:
  // The handles refer to this flag and do not copy it, so setting it also affects files that were
  // opened earlier.
  bool armed = false;

  int open(const std::string& path, files::OpenMode mode,
           std::unique_ptr<files::FileHandle>* out) override {
    // The real open comes first, and its error is passed on unchanged. Only a handle that did open
    // is wrapped, and only the file name is compared, whatever directory it is in.
    const int err = OsFiles::open(path, mode, out);
    if (err == 0 && std::filesystem::path(path).filename().string().starts_with("SITEINFO")) {
      *out = std::make_unique<Handle>(std::move(*out), armed);
    }
    return err;
  }

 private:
  class Handle final : public files::FileHandle {
   public:
    // Keeps a reference to the flag, so the file system object has to outlive the handles it gave
    // out.
    Handle(std::unique_ptr<files::FileHandle> inner, const bool& armed)
        : inner_(std::move(inner)), armed_(armed) {}
    int read_at(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t* got) override {
      return inner_->read_at(offset, out, got);
    }
    // When armed, the error code is returned before the inner handle is reached, so no byte of the
    // request gets to the file. The other operations pass through, armed or not.
    int write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
      return armed_ ? ENOSPC : inner_->write_at(offset, bytes);
    }
    int sync() override { return inner_->sync(); }
    int truncate(std::uint64_t size) override { return inner_->truncate(size); }
    int size(std::uint64_t* out) override { return inner_->size(out); }
    int lock_exclusive() override { return inner_->lock_exclusive(); }
    int set_access(const files::FileAccess& access) override { return inner_->set_access(access); }
    int identity(files::FileIdentity* out) override { return inner_->identity(out); }

   private:
    std::unique_ptr<files::FileHandle> inner_;
    const bool& armed_;
  };
};

TEST_F(SetupTest, AFailedWriteGoesToTheStopPromptAndContinuingReturnsToTheMenu) {
  site_file(kAcme);
  FailingWrites failing;
  files::FileOptions options;
  options.file_system = &failing;  // durable, as the program runs: a put that cannot be
  use_files(options);              // logged fails with its code, nothing half written
  // The site file opens and reads normally; only writing it fails.
  records::SITEINFO_FILE().open();
  ASSERT_EQ(records::error_code(), 0) << records::error_text();
  // Armed only now, so that a write made while opening the file would not fail and the error comes
  // from saving the form.
  failing.armed = true;

  // F9 and Enter reach the form, Ctrl-Enter tries to write, the next Enter continues from the stop
  // prompt, and Ctrl-Esc leaves the menu.
  script().keys({kF9, kEnter, kCtrlEnter, kEnter, kCtrlEsc});
  EXPECT_TRUE(ran_to_the_end(run::MAIN));
  // The message: "Error: ", the error's text, " Changing SITEINFO", quoted and cut to 46.
  std::string system_text;
  // Also fills system_text, which the message needs, so this call has to come before the expected
  // text is put together.
  const int code = data::error_code_from_errno(ENOSPC, &system_text);
  const std::string quoted =
      "'Error: " + data::error_text(code, system_text) + " Changing SITEINFO'";
  // A message longer than 46 characters loses its end, closing quote included. Both sides are
  // trimmed because the cut may fall on a blank and a shorter message is followed by blanks.
  const std::string shown_message(data::trim(std::string_view(quoted).substr(0, 46)));
  // This corner character at row 10, column 16 marks the stop prompt: the introduction has a
  // horizontal line there and the form a side junction.
  const int prompt = frame_with(10, 16, "\xC9");
  ASSERT_GE(prompt, 0);
  EXPECT_NE(frame(prompt).text(10, 16, 50).find("Program Stop"), std::string::npos);
  EXPECT_EQ(data::trim(frame(prompt).text(13, 18, 46)), shown_message);
  // After "continue" both windows are gone and the menu waits.
  EXPECT_TRUE(shows(shown(), 6, 37, "MAIN MENU"));
  EXPECT_FALSE(intro_showing(shown()));
  EXPECT_FALSE(form_showing(shown()));
  failing.armed = false;
  use_files();  // the program's own files again, before `failing` goes
}

// A change whose write failed is not what the next listing prints: the site record in
// memory is the file's again once the stop prompt has been continued.
TEST_F(SetupTest, ACityWhoseWriteFailedIsNotPrintedInTheNextListing) {
  site_file(kAcme);
  FailingWrites failing;
  files::FileOptions options;
  options.file_system = &failing;
  use_files(options);
  records::SITEINFO_FILE().open();
  ASSERT_EQ(records::error_code(), 0) << records::error_text();
  // Stays on until the run is over, so the listing is printed while writes to the site file would
  // still fail.
  failing.armed = true;

  script().keys({kF9, kEnter, kDown, kDown, kDown});
  retype("Boston");
  script().keys({kEnter, kEnter, kEnter});  // city, state, ZIP: the write fails
  script().key(kEnter);                      // continue on the stop prompt
  script().keys({'6', kEnter, kEnter, kEnter}).pause(10).keys({kCtrlEsc, kCtrlEsc});
  EXPECT_TRUE(ran_to_the_end(run::MAIN));
  // Shows that the write really failed; had it succeeded, the test would not be about a failed
  // write at all.
  EXPECT_GE(frame_with(10, 16, "\xC9"), 0);  // the stop prompt was shown
  // By now "Boston" had been completed in the form, so the record must have been put back after
  // the failure.
  EXPECT_EQ(fields_of(records::SIT), fields_of(record_of(kAcme)));
  const auto listing = printed();
  ASSERT_TRUE(listing.has_value());
  EXPECT_NE(listing->find("Port Townsend, WA    98368-1234"), std::string::npos);
  EXPECT_EQ(listing->find("Boston"), std::string::npos);
  failing.armed = false;
  use_files();
}

}  // namespace
}  // namespace zentory::testing
