// The four listings printed to ZENTORY.PRN from small inventories and compared byte for
// byte with golden files written out by hand from the listing layouts; the printer
// warning in front of them, the Ctrl-Esc abort, the current record kept, and what the
// user is told when the printer fails.
#include "reports/listings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/run/run_control.h"
#include "platform/terminal/keys.h"
#include "records/files.h"
#include "records/globals.h"
#include "reports/listing_fixture.h"
#include "reports/listing_samples.h"
#include "reports/printer_notice.h"
#include "screen_engine/screen.h"

namespace zentory::testing {
namespace {

using namespace terminal;
using runtime::Procedure;

std::string bytes_in(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `procedure` as the program on `backend`; the exit code.
int run_on(terminal::Backend& backend, std::function<void()> procedure) {
  static std::function<void()> body;
  body = std::move(procedure);
  const int code = runtime::run_program(backend, [] { body(); });
  body = nullptr;
  return code;
}

// ---------------------------------------------------------------------------------------
// Golden listings

struct GoldenCase {
  const char* name;
  Procedure listing;
  const Site* site;
  std::vector<ListedItem> (*inventory)();
  const char* golden;
};

std::vector<ListedItem> no_items() {
  return {};
}

class GoldenListing : public ListingTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenListing, PrintsItsGoldenBytes) {
  site(*GetParam().site);
  items(GetParam().inventory());
  script().key(kEnter);
  EXPECT_EQ(run(GetParam().listing), runtime::kExitNormal);
  EXPECT_EQ(printed(), golden(GetParam().golden));
}

INSTANTIATE_TEST_SUITE_P(
    Inventories, GoldenListing,
    ::testing::Values(
        // The warm-up CR, one header, the end block's CR and a page filled to 49 lines.
        GoldenCase{"EmptyInventory", reports::RPT_ITEM, &samples::kHarbourLight, no_items,
                   "empty.prn"},
        GoldenCase{"SevenItemsFillPageOneTheEighthStartsPageTwo", reports::RPT_ITEM,
                   &samples::kHarbourLight, samples::eight_items, "eight_items.prn"},
        GoldenCase{"NoteLinesBlocksMovingWholeAndADottedLineStartingAPage", reports::RPT_ITEM,
                   &samples::kHarbourLight, samples::noted_items, "notes.prn"},
        GoldenCase{"ByItemNumber", reports::RPT_ITEM, &samples::kNorthwest, samples::five_items,
                   "by_item.prn"},
        GoldenCase{"ByProductName", reports::RPT_PRODUCT, &samples::kNorthwest, samples::five_items,
                   "by_product.prn"},
        GoldenCase{"ByInstallationLocation", reports::RPT_WHEREINS, &samples::kNorthwest,
                   samples::five_items, "by_whereins.prn"},
        GoldenCase{"ByStorageLocation", reports::RPT_WHERESTO, &samples::kNorthwest,
                   samples::five_items, "by_wheresto.prn"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl-Enter on the warning prints just as Enter does.
TEST_F(ListingTest, CtrlEnterOnTheWarningPrints) {
  site(samples::kNorthwest);
  items(samples::five_items());
  script().key(kCtrlEnter);
  run(reports::RPT_PRODUCT);
  EXPECT_EQ(printed(), golden("by_product.prn"));
}

// Every print opens the printer afresh and appends: two listings, one after the other,
// to the file and through a print command that records each start. Each listing is one
// job, the warm-up CR first: one start of the command each. (The pause keeps the second
// Enter from arriving while the first listing prints, which would throw it away.)
TEST_F(ListingTest, EachListingIsAppendedAsOneJob) {
  site(samples::kNorthwest);
  items(samples::five_items());
  const std::string both = golden("by_whereins.prn") + golden("by_wheresto.prn");
  ASSERT_EQ(both.front(), '\r');
  for (const bool through_command : {false, true}) {
    std::filesystem::remove(path("ZENTORY.PRN"));
    if (through_command) {
      print_to("|echo start >> '" + path("starts") + "'; cat >> '" + path("ZENTORY.PRN") + "'");
    }
    script().key(kEnter).pause(1).key(kEnter);
    EXPECT_EQ(run([] {
                reports::RPT_WHEREINS();
                reports::RPT_WHERESTO();
              }),
              runtime::kExitNormal);
    EXPECT_EQ(printed(), both) << through_command;
  }
  EXPECT_EQ(bytes_in(path("starts")), "start\nstart\n");
}

// ---------------------------------------------------------------------------------------
// The warning

TEST_F(ListingTest, EscAndCtrlEscOnTheWarningPrintNothingAndChangeNothing) {
  site(samples::kHarbourLight);
  items(samples::eight_items());
  for (const int key : {kEsc, kCtrlEsc}) {
    records::ZEN = {};
    records::ZEN.PRODUCT = "left in the buffer";
    script().key(key);
    EXPECT_EQ(run(reports::RPT_ITEM), runtime::kExitNormal) << key;
    EXPECT_EQ(printed(), std::nullopt) << key;
    EXPECT_EQ(records::ZEN.PRODUCT.str().substr(0, 18), "left in the buffer") << key;
  }
}

TEST_F(ListingTest, WarningIsShownBeforeAnythingIsPrinted) {
  site(samples::kHarbourLight);
  items(samples::eight_items());
  script().key(kEsc);
  run(reports::RPT_WHERESTO);
  EXPECT_TRUE(shows(shown(), 10, 25, "A Report Is About To be Printed"));
}

// ---------------------------------------------------------------------------------------
// Ctrl-Esc while printing

TEST_F(ListingTest, CtrlEscWaitingStopsAfterTheFirstBlockAndFillsThePage) {
  site(samples::kHarbourLight);
  items(samples::eight_items());
  script().keys({kEnter, kCtrlEsc});
  EXPECT_EQ(run(reports::RPT_ITEM), runtime::kExitNormal);
  EXPECT_EQ(printed(), golden("abort_first_block.prn"));
}

TEST_F(ListingTest, CtrlEscArrivingLaterStopsAfterTheBlockBeingPrinted) {
  site(samples::kHarbourLight);
  items(samples::noted_items());
  // The keys typed ahead are read and thrown away at the first check; Ctrl-Esc comes at
  // the fourth, after item 1's note lines and before its dotted line.
  script().keys({kEnter, 'a', kDown});
  bool read = false;
  EXPECT_EQ(run_with_late_key(reports::RPT_ITEM, kCtrlEsc, 4, &read), runtime::kExitNormal);
  EXPECT_TRUE(read);
  EXPECT_EQ(printed(), golden("abort_before_dotted_line.prn"));
}

TEST_F(ListingTest, KeysOtherThanCtrlEscAreThrownAway) {
  site(samples::kHarbourLight);
  items(samples::noted_items());
  script().key(kEnter);
  bool read = false;
  EXPECT_EQ(run_with_late_key(reports::RPT_ITEM, kEsc, 10, &read), runtime::kExitNormal);
  EXPECT_TRUE(read);
  EXPECT_EQ(printed(), golden("notes.prn"));
}

// ---------------------------------------------------------------------------------------
// The current record

struct EndingCase {
  const char* name;
  std::vector<int> keys;  // after the warning
};

class CurrentRecordKept : public ListingTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(CurrentRecordKept, AfterTheListingTheCurrentRecordIsReadBack) {
  site(samples::kHarbourLight);
  items(samples::eight_items());
  script().key(kEnter);
  for (const int key : GetParam().keys) script().key(key);
  std::int32_t before = 0, after = 0;
  int item_after = 0;
  run([&] {
    before = make_current(42);
    reports::RPT_PRODUCT();
    after = records::ZENTORY_FILE().pointer();
    item_after = records::ZEN.ITEM;
  });
  ASSERT_NE(before, 0);
  EXPECT_EQ(after, before);
  EXPECT_EQ(item_after, 42);
  EXPECT_TRUE(printed().has_value());
}

INSTANTIATE_TEST_SUITE_P(Endings, CurrentRecordKept,
                         ::testing::Values(EndingCase{"PrintedToTheEnd", {}},
                                           EndingCase{"StoppedWithCtrlEsc", {kCtrlEsc}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no record read yet there is nothing to read back: the buffer is left as it was,
// not holding the last item listed (or the lowest values it was cleared to).
TEST_F(ListingTest, WithoutACurrentRecordTheBufferIsLeftAsItWas) {
  site(samples::kHarbourLight);
  for (const bool empty : {false, true}) {
    items(empty ? std::vector<ListedItem>{} : samples::eight_items());
    records::ZEN = {};
    records::ZEN.ITEM = 77;
    records::ZEN.PRODUCT = "typed but never saved";
    script().key(kEnter);
    run(reports::RPT_ITEM);
    EXPECT_EQ(records::ZEN.ITEM, 77) << empty;
    EXPECT_EQ(records::ZEN.PRODUCT.str().substr(0, 21), "typed but never saved") << empty;
  }
}

// ---------------------------------------------------------------------------------------
// A printer that fails

// The printer problem notice on `frame`: its lines from row 13 down to the frame's
// bottom edge, joined with single blanks; "" when the notice is not showing.
std::string notice_words(const terminal::CellScreen& frame) {
  if (frame.text(11).find("PRINTER PROBLEM") == std::string::npos) return "";
  std::string lines;
  for (int row = 13; row <= 25 && frame.text(row, 3, 1) != "\xC8"; ++row) {
    lines += " " + frame.text(row, 5, 72);
  }
  std::string words;
  for (const char c : lines) {
    if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words.empty() ? " " : words;
}

bool notice_seen(const std::vector<terminal::CellScreen>& frames, const std::string& part) {
  for (const auto& frame : frames) {
    if (const std::string words = notice_words(frame);
        !words.empty() && words.find(part) != std::string::npos) {
      return true;
    }
  }
  return false;
}

struct FailureCase {
  const char* name;
  const char* destination;  // "%" stands for the test's directory
  const char* told;         // part of the notice
};

class FailingPrinter : public ListingTest, public ::testing::WithParamInterface<FailureCase> {};

// The warm-up and the listing both fail, but the user is told once: one key ends the
// notice and the listing returns, with the inventory untouched.
TEST_P(FailingPrinter, IsToldOnceAndNothingElseSuffers) {
  std::string destination = GetParam().destination;
  if (const auto at = destination.find('%'); at != std::string::npos) {
    destination.replace(at, 1, path(""));
  }
  print_to(destination);
  site(samples::kHarbourLight);
  items(samples::eight_items());
  script().key(kEnter).pause(1).key('k');  // 'k' comes after the printing
  EXPECT_EQ(run(reports::RPT_ITEM), runtime::kExitNormal);
  EXPECT_EQ(script().keys_left(), 0u);
  EXPECT_TRUE(notice_seen(script().frames(), GetParam().told));
  // The notice is gone again: the last frame before the end shows no trace of it.
  EXPECT_EQ(runtime::display().text(11).find("PRINTER PROBLEM"), std::string::npos);
  EXPECT_EQ(stored_items(), (std::vector<int>{1, 2, 3, 10, 42, 100, 999, 1234}));
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, FailingPrinter,
    ::testing::Values(
        FailureCase{"MissingDirectory", "%no-such-dir/out.prn", "No such file or directory"},
        FailureCase{"DeviceWithNoSpace", "/dev/full", "No space left on device"},
        FailureCase{"CommandThatExitsAtOnce", "|false", "exit status 1"},
        FailureCase{"CommandThatIsNotThere", "|no-such-print-command-here", "exit status 127"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListingTest, PrintCommandGetsTheSameBytes) {
  print_to("|cat >> '" + path("ZENTORY.PRN") + "'");
  site(samples::kNorthwest);
  items(samples::five_items());
  script().key(kEnter);
  EXPECT_EQ(run(reports::RPT_ITEM), runtime::kExitNormal);
  EXPECT_EQ(printed(), golden("by_item.prn"));
  EXPECT_FALSE(notice_seen(script().frames(), ""));
}

bool waiting_notice_seen(const std::vector<terminal::CellScreen>& frames) {
  for (const auto& frame : frames) {
    if (frame.text(13).find("Waiting for the printer  -  Esc to give up") != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST_F(ListingTest, NoNoticeWhenPrintingWorked) {
  site(samples::kNorthwest);
  items(samples::five_items());
  script().key(kEnter);
  EXPECT_EQ(run(reports::RPT_ITEM), runtime::kExitNormal);
  EXPECT_FALSE(notice_seen(script().frames(), ""));
  EXPECT_FALSE(waiting_notice_seen(script().frames()));
}

// ---------------------------------------------------------------------------------------
// A printer that keeps the listing waiting

// The scripted backend, with something the test does at every wait for the printer
// before the script goes on.
class GateBackend final : public terminal::Backend {
 public:
  GateBackend(terminal::ScriptedBackend& script, std::function<void(int, short)> at_wait)
      : script_(script), at_wait_(std::move(at_wait)) {
    script_.set_descriptor_patience(0);  // the test says when the printer goes on
  }
  void present(const terminal::CellScreen& screen) override { script_.present(screen); }
  int peek_key(int timeout) override { return script_.peek_key(timeout); }
  int read_key() override { return script_.read_key(); }
  int wait_key_or_ready(int fd, short events, int timeout) override {
    at_wait_(fd, events);
    return script_.wait_key_or_ready(fd, events, timeout);
  }
  void beep() override { script_.beep(); }
  std::int32_t today() override { return script_.today(); }
  std::int32_t time_of_day() override { return script_.time_of_day(); }

 private:
  terminal::ScriptedBackend& script_;
  std::function<void(int, short)> at_wait_;
};

// Opens `gate`, a FIFO a print command is held reading, once the script has run out
// and the command is there to read it: the command goes on, and is given the real time
// it needs.
std::function<void(int, short)> gate_opener(terminal::ScriptedBackend& script, std::string gate) {
  return [&script, gate, opened = false](int fd, short events) mutable {
    if (!script.script_empty()) return;
    for (int tries = 0; !opened && tries < 10'000; ++tries) {
      const int writer = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO: not there yet
      opened = writer >= 0;
      if (opened) {
        ::close(writer);
      } else {
        usleep(1000);
      }
    }
    terminal::descriptor_ready(fd, events, 10'000);
  };
}

std::vector<ListedItem> many_items() {
  std::vector<ListedItem> list;
  for (int i = 1; i <= 300; ++i) {
    list.push_back({.item = i, .product = "Product " + std::to_string(i), .serial = "S"});
  }
  return list;
}

struct SlowCase {
  const char* name;
  const char* command;  // %g: the gate, %o: the printer file
  std::vector<ListedItem> (*inventory)();
};

class SlowPrinter : public ListingTest, public ::testing::WithParamInterface<SlowCase> {
 protected:
  std::string command() {
    std::string line = GetParam().command;
    for (const auto& [mark, with] :
         {std::pair{"%g", path("gate")}, std::pair{"%o", path("ZENTORY.PRN")}}) {
      line.replace(line.find(mark), 2, "'" + with + "'");
    }
    return line;
  }
};

// Fourteen seconds on the clock with the printer taking nothing: the listing waits (no
// print command is ended for being slow), tells the user after a second, and every byte
// arrives once the printer goes on; the keys typed meanwhile act on nothing afterwards.
TEST_P(SlowPrinter, IsWaitedForAndToldAndLosesNothing) {
  site(samples::kHarbourLight);
  items(GetParam().inventory());
  script().key(kEnter);
  ASSERT_EQ(run(reports::RPT_ITEM), runtime::kExitNormal);
  const std::optional<std::string> expected = printed();
  ASSERT_TRUE(expected.has_value());
  std::filesystem::remove(path("ZENTORY.PRN"));

  ASSERT_EQ(::mkfifo(path("gate").c_str(), 0600), 0);
  print_to("|" + command());
  script().key(kEnter).pause(200).keys({'q', kCtrlEsc}).pause(1200);
  GateBackend backend(script(), gate_opener(script(), path("gate")));
  int after = 0;
  EXPECT_EQ(run_on(backend,
                   [&after] {
                     reports::RPT_ITEM();
                     after = screens::KEY_WAITING();
                   }),
            runtime::kExitNormal);
  EXPECT_EQ(printed(), expected);
  EXPECT_TRUE(waiting_notice_seen(script().frames()));
  EXPECT_FALSE(notice_seen(script().frames(), ""));
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(waiting_notice_seen({runtime::display()}));  // gone with the print
}

// A device that makes the listing wait (a FIFO read only after the keys were typed):
// Ctrl-Esc typed during the wait reaches the listing's key check as with a fast printer.
// The listing stops after the block being printed, the page is filled, and nothing is
// left to act on the menus.
TEST_F(ListingTest, CtrlEscTypedWhileASlowDeviceWaitsStopsTheListing) {
  site(samples::kHarbourLight);
  items(many_items());
  script().key(kEnter);
  ASSERT_EQ(run(reports::RPT_ITEM), runtime::kExitNormal);
  const std::string whole = printed().value_or("");
  ASSERT_GT(whole.size(), 100'000u);  // more than a pipe holds

  const std::string fifo = path("device");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string got;
  const auto drain = [&got, reader] {
    char buffer[65536];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  };
  print_to(fifo);
  script().key(kEnter).pause(20).keys({'a', kCtrlEsc, 'b'});
  // The device reads nothing until every key has been typed.
  GateBackend backend(script(), [&](int, short) {
    if (script().script_empty()) drain();
  });
  int after = -1;
  EXPECT_EQ(run_on(backend,
                   [&after] {
                     reports::RPT_ITEM();
                     after = screens::KEY_WAITING();
                   }),
            runtime::kExitNormal);
  drain();
  ::close(reader);
  EXPECT_EQ(after, 0);
  ASSERT_LT(got.size(), whole.size() / 2) << "the listing went on to the end";
  // Up to the block being printed, as the whole listing has it; then the page filled:
  // a CR, the line feeds, the footer's CR, every page 10 header and 49 body lines.
  const std::size_t fill = got.find_last_not_of('\n', got.size() - 2);
  ASSERT_NE(fill, std::string::npos);
  EXPECT_EQ(got.substr(0, fill), whole.substr(0, fill));
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n') % 59, 0);
  EXPECT_EQ(got.back(), '\r');
}

INSTANTIATE_TEST_SUITE_P(Waits, SlowPrinter,
                         ::testing::Values(SlowCase{"WriteThatBlocks", "cat %g; cat >> %o",
                                                    many_items},
                                           SlowCase{"CommandStillRunningAfterItsInput",
                                                    "cat >> %o; cat %g", samples::eight_items}),
                         [](const auto& info) { return std::string(info.param.name); });

// A print command that never ends: after a second the notice, Esc gives up, the command
// is ended and reaped, and the failure notice says so. Keys typed before the failure
// notice showed do not answer it.
TEST_F(ListingTest, EscGivesUpAHungPrintCommand) {
  print_to("|cat >> '" + path("ZENTORY.PRN") + "'; echo $$ > '" + path("pid") +
           "'; exec sleep 1000");
  site(samples::kHarbourLight);
  items(samples::eight_items());
  // An Esc before the notice shows is kept, not taken as giving up.
  script().key(kEnter).pause(50).key(kEsc).pause(100).key(kEsc).key('x').pause(1).key('k');
  // The clock starts to run once the command has taken the listing and is hanging.
  const std::string pid_file = path("pid");
  GateBackend backend(script(), [&pid_file](int, short) {
    for (int i = 0; i < 1000 && !bytes_in(pid_file).ends_with('\n'); ++i) usleep(10'000);
  });
  EXPECT_EQ(run_on(backend, reports::RPT_ITEM), runtime::kExitNormal);
  EXPECT_EQ(script().keys_left(), 0u);  // 'k', not 'x', answered the failure notice
  EXPECT_TRUE(waiting_notice_seen(script().frames()));
  EXPECT_TRUE(notice_seen(script().frames(), "printing given up, the print command was ended"));
  EXPECT_EQ(printed(), golden("eight_items.prn"));  // what it took before it hung
  const pid_t pid = static_cast<pid_t>(std::stol(bytes_in(path("pid"))));
  errno = 0;
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

// The failure notice wraps at blanks: a long reason is shown whole, no word cut.
TEST_F(ListingTest, LongFailureNoticeWrapsAtWordBoundaries) {
  static const std::string kLong =
      "The report had an error: print command exit status 2: the spooler refused the job "
      "because the queue named in the settings is paused by the administrator";
  script().pause(1).key('k');
  EXPECT_EQ(run([] { reports::show_printer_notice(kLong); }), runtime::kExitNormal);
  std::string words;
  for (const auto& frame : script().frames()) {
    words = notice_words(frame);
    if (!words.empty()) break;
  }
  EXPECT_EQ(words, kLong);
}

}  // namespace
}  // namespace zentory::testing
