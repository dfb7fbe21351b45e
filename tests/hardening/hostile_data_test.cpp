// Data files written by something other than this program (another machine, a disk
// editor, a damaged copy): text fields holding every byte value, numbers at and past
// their limits, notes full of control bytes. The whole program browses, edits and
// prints them: every screen shows glyphs and no raw control byte reaches the terminal,
// the pictures show their overflow and blank rules, nothing crashes, and the files
// stay whole.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/run_control.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/pty_terminal.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/vt_screen.h"
#include "records/record_codec.h"
#include "support/data_directory.h"
#include "support/data_files.h"
#include "support/hostile_records.h"
#include "support/key_script.h"
#include "support/program_run.h"
#include "support/screen_dump.h"
#include "support/stop_prompts.h"

namespace zentory::hardening {
namespace {

using namespace terminal;

// Down through the item form's fields to its notes, where one more would save.
constexpr int kDownsToTheNotes = 15;

// Every item's form in item-number order (through its fields and out unsaved),
// every other locate screen paged to both ends and into one form, a change saved as
// the form shows it, a listing printed, and out through the closing pages, printing
// the order form.
void browse_edit_and_print(KeyScript& s, int items) {
  s.key('a').pause(20);
  s.key('1').key(kEnter).key(kCtrlPgUp);
  for (int i = 0; i < items; ++i) {
    s.key(kEnter);
    for (int field = 0; field < kDownsToTheNotes; ++field) s.key(kDown);
    s.key(kCtrlEsc).key(kDown);
  }
  s.key(kCtrlEsc);
  for (char order = '2'; order <= '5'; ++order) {
    s.key(order).key(kEnter);
    s.keys({kPgDn, kPgDn, kPgDn, kCtrlPgDn, kUp, kUp, kUp, kPgUp, kCtrlPgUp, kDown, kDown});
    s.type("A").pause(60);  // the locator
    s.key(kEnter);
    for (int field = 0; field < kDownsToTheNotes; ++field) s.key(kDown);
    s.key(kCtrlEsc).key(kCtrlEsc);
  }
  // A change saved as shown (the lowest item number, whose number of users the form
  // takes): every field goes through its picture and back.
  s.key('1').key(kEnter).key(kCtrlPgUp).key(kEnter).key(kCtrlEnter).key(kCtrlEsc);
  // A listing by item number, confirmed on the printer warning. While it prints, the
  // listing takes every key typed (looking for Ctrl-Esc): the next ones wait for it.
  s.key('6').key(kEnter).key('1').key(kEnter).key(kEnter).pause(50).key(kEsc);
  // Out: the closing pages, the order form printed, Exit, quit.
  s.key(kEsc).keys({kEnter, kEnter, kEnter, kEnter});
  s.keys({kEnter, kEnter}).pause(50);  // "Print An Order Form", confirmed
  s.keys({'E', kEnter, kEsc});
}

// The first frame showing the item form of the record whose serial number is `serial`.
const CellScreen* form_of(const std::vector<CellScreen>& frames, std::string_view serial) {
  for (const auto& f : frames) {
    if (f.text(5, 64, 15) == serial &&
        f.text(2, 20, 60).find("Inventory Update") != std::string::npos) {
      return &f;
    }
  }
  return nullptr;
}

class HostileDataTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    write_raw_inventory(hostile_inventory());
    write_raw_site(hostile_site(GetParam()));
    printer_ = (dir_ / "PRINTER.OUT").string();
    ::setenv("ZENTORY_PRINTER", printer_.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("ZENTORY_PRINTER"); }

  DataDirectory dir_;
  KeyScript script_;
  std::string printer_;
};

TEST_P(HostileDataTest, BrowsingEditingAndPrintingShowGlyphsAndKeepTheFilesWhole) {
  browse_edit_and_print(script_, static_cast<int>(hostile_inventory().size()));
  EXPECT_EQ(run_zentory(script_.backend), runtime::kExitNormal) << dump(script_.backend.frame());
  EXPECT_EQ(script_.backend.keys_left(), 0u)
      << ::testing::PrintToString(stop_messages(script_.backend.frames())) << "\n"
      << dump(script_.backend.frame());
  const auto& frames = script_.backend.frames();

  // Every screen the program showed, drawn by the real renderer: only glyphs and
  // terminal sequences arrive, and the terminal ends up showing what was presented.
  testing_vt::PtyTerminal pty;
  ASSERT_TRUE(pty.ok());
  TerminalOptions options;
  options.input_fd = pty.slave();
  options.output_fd = pty.slave();
  options.term = "xterm-256color";
  options.handle_signals = false;
  {
    const std::unique_ptr<Backend> terminal = make_terminal_backend(options);
    ASSERT_TRUE(terminal);
    testing_vt::VtScreen vt(kRows, kCols);
    for (const auto& frame : frames) terminal->present(frame);
    vt.feed(pty.take_output());
    EXPECT_EQ(vt.errors(), std::vector<std::string>{});
    std::string differences;
    const CellScreen& last = frames.back();
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kCols; ++c) {
        const Cell cell = last.at(r, c);
        const bool hidden = (cell.attr & 0x7F) == 0;  // black on black goes out as blanks
        if (vt.at(r, c).ch != (hidden ? U' ' : cp437_to_unicode(cell.ch))) {
          differences += std::to_string(r) + "," + std::to_string(c) + " ";
        }
      }
    }
    EXPECT_EQ(differences, "");
  }

  // The pictures' overflow and blank rules on the item form.
  for (std::size_t k = 0; k < limits().size(); ++k) {
    const Limits& l = limits()[k];
    SCOPED_TRACE("item " + std::to_string(l.item));
    const CellScreen* form = form_of(frames, hostile_record(static_cast<int>(k)).SERIAL.view());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->text(2, 16, 4), l.item_shown);
    EXPECT_EQ(form->text(7, 19, 13), l.phone_shown);
    EXPECT_EQ(form->text(7, 38, 4), l.ext_shown);
    EXPECT_EQ(form->text(7, 64, 3), l.users_shown);
    EXPECT_EQ(form->text(14, 69, 10), l.cost_shown);
    EXPECT_EQ(form->text(14, 22, 8), l.acquired_shown);
  }

  // Printed: the hostile bytes of every serial number and of the site's name go out as
  // they are (no NUL cuts a line short), but for the control bytes (below 0x20, and 0x7F),
  // which print as blanks: no block runs off its lines, no value sends a printer command.
  const auto as_printed = [](std::string text) {
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = ' ';
    }
    return text;
  };
  const std::string printed = dir_.bytes_of("PRINTER.OUT");
  ASSERT_FALSE(printed.empty());
  for (int k = 0; k < kTextRecords; ++k) {
    const std::string serial = as_printed(std::string(hostile_record(k).SERIAL.view()));
    EXPECT_NE(printed.find(serial), std::string::npos) << "serial of " << k;
  }
  const auto site = hostile_site(GetParam());
  EXPECT_NE(printed.find(as_printed(std::string(site.begin(), site.begin() + 36))),
            std::string::npos);
  // Only the reports' own line ends are control bytes.
  for (int control = 0; control <= 0x7F; control = control == 0x1F ? 0x7F : control + 1) {
    if (control == '\n' || control == '\r') continue;
    EXPECT_EQ(printed.find(static_cast<char>(control)), std::string::npos) << control;
  }

  // The listing's heading and the order form both name the site.
  const std::string company = as_printed(std::string(site.begin(), site.begin() + 36));
  EXPECT_NE(printed.find(company, printed.find(company) + 1), std::string::npos)
      << "the order form does not show the site's name";

  const Audit after = audit_files();
  EXPECT_EQ(after.inventory_open, 0);
  EXPECT_TRUE(after.problems.empty()) << ::testing::PrintToString(after.problems);
  EXPECT_EQ(after.items, static_cast<int>(hostile_inventory().size()));
  // The change saved as the form showed it kept every text byte of the record.
  const int saved = 3;  // item -32768, the lowest
  bool found = false;
  for (const auto& [pointer, raw] : after.records) {
    records::InventoryRecord r;
    records::decode(raw.bytes, raw.memo, r);
    if (r.ITEM != limits()[saved].item) continue;
    found = true;
    const records::InventoryRecord before = hostile_record(saved);
    EXPECT_EQ(r.PRODUCT, before.PRODUCT);
    EXPECT_EQ(r.PUB, before.PUB);
    EXPECT_EQ(r.SERIAL, before.SERIAL);
    EXPECT_EQ(r.REG_TO, before.REG_TO);
    EXPECT_EQ(r.VERSION, before.VERSION);
    EXPECT_EQ(r.WHEREINS, before.WHEREINS);
    EXPECT_EQ(r.WHERESTO, before.WHERESTO);
    EXPECT_EQ(r.WHEREDOCS, before.WHEREDOCS);
    EXPECT_EQ(r.COMMENTS, before.COMMENTS);
    EXPECT_EQ(r.DISPOSITION, before.DISPOSITION);
    // It was saved: the infinite telephone number, shown as asterisks, read back as a
    // number the picture can show.
    EXPECT_TRUE(std::isfinite(r.PUB_PHONE));
  }
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(SiteBytes, HostileDataTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "LowHalf" : "HighHalf"; });

}  // namespace
}  // namespace zentory::hardening

namespace zentory::hardening {
namespace {

using namespace terminal;

// Item numbers below 1 come only from files made elsewhere; the program's own items are
// numbered 1 and up, so that every one of them stands in the order by item number (an
// item number of 0 is a blank key value, which that order leaves out).
TEST(HostileItemNumbers, ANewItemAfterOnlyNegativeItemNumbersIsNumberedOne) {
  DataDirectory dir;
  std::vector<RawRecord> list;
  for (const int item : {-5, -1}) {
    records::InventoryRecord r = hostile_record(item + 10);
    r.ITEM = static_cast<std::int16_t>(item);
    list.push_back(raw_of(r));
  }
  write_raw_inventory(list);
  seed_site();
  KeyScript script;
  script.key('a').pause(20).key('1').key(kEnter).key(kIns).type("Numbered By The Program");
  script.key(kCtrlEnter).keys({kCtrlEsc, kEsc}).leave_through_the_closing_pages();

  EXPECT_EQ(run_zentory(script.backend), runtime::kExitNormal) << dump(script.backend.frame());
  const Audit after = audit_files();
  EXPECT_TRUE(after.problems.empty()) << ::testing::PrintToString(after.problems);
  EXPECT_EQ(items_of(after), (std::vector<int>{-5, -1, 1}));
}

}  // namespace
}  // namespace zentory::hardening

namespace zentory::hardening {
namespace {

using namespace terminal;

// Key files lost beside a data file of hostile records: the start rebuilds them from
// the data file, and every record stands in every order its value allows.
TEST(HostileKeyRebuild, TheStartRebuildsLostKeyFilesOfHostileRecords) {
  DataDirectory dir;
  write_raw_inventory(hostile_inventory());
  seed_site();
  const Audit before = audit_files();
  for (const char* key :
       {"ZENTORY.K01", "ZENTORY.K02", "ZENTORY.K03", "ZENTORY.K04", "ZENTORY.K05"}) {
    std::filesystem::remove(dir / key);
  }
  KeyScript script;
  script.key('a').pause(20).key(kEsc).leave_through_the_closing_pages();

  EXPECT_EQ(run_zentory(script.backend), runtime::kExitNormal) << dump(script.backend.frame());
  bool rebuilt = false;
  for (const auto& frame : script.backend.frames()) {
    rebuilt =
        rebuilt || frame.text(25).find("REBUILDING KEY FILES FOR ZENTORY.DAT") != std::string::npos;
  }
  EXPECT_TRUE(rebuilt);
  const Audit after = audit_files();
  EXPECT_EQ(after.inventory_open, 0);
  EXPECT_TRUE(after.problems.empty()) << ::testing::PrintToString(after.problems);
  EXPECT_EQ(items_of(after), items_of(before));
}

}  // namespace
}  // namespace zentory::hardening
