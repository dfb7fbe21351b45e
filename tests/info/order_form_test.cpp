// The printed order form: byte for byte against golden files written out by hand from
// the form's layout table, and what the printer warning in front of it decides.
#include "info/order_form.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/printer/destination.h"
#include "platform/terminal/keys.h"
#include "records/globals.h"
#include "screen_engine/screen.h"
#include "setup/site_fixture.h"

namespace zentory::testing {
namespace {

using namespace terminal;

// A site without a second address line and with a one-letter state: line 10 prints
// blank, and four blanks stand between the state letter and the ZIP on line 11.
const Site kBlankSecondLine{.company = "Acme Widgets",
                            .address_1 = "14 Quay Street",
                            .address_2 = "",
                            .city = "Port Townsend",
                            .state = "X",
                            .zip = "98368-0000"};
// A city of 24 characters: the city line runs past 36 and loses the end of the ZIP.
const Site kLongCity{.company = "Greyfield Survey Cooperative",
                     .address_1 = "2200 Harbor Boulevard",
                     .address_2 = "Building C, Floor 3",
                     .city = "Saint Petersburg Heights",
                     .state = "FL",
                     .zip = "33701-1234"};

class OrderFormTest : public SiteTest {
 protected:
  int print_form() { return run(info::ORDER_FORM); }
};

struct Golden {
  const char* name;
  Site site;
  const char* golden;
};

class OrderFormGolden : public OrderFormTest, public ::testing::WithParamInterface<Golden> {};

TEST_P(OrderFormGolden, PrintsTheFormByteForByte) {
  site_in_memory(GetParam().site);
  script().key(kEnter);
  EXPECT_EQ(print_form(), runtime::kExitNormal);
  EXPECT_EQ(printed(), golden(GetParam().golden));
}

INSTANTIATE_TEST_SUITE_P(OrderForm, OrderFormGolden,
                         ::testing::Values(Golden{"BlankSecondLine", kBlankSecondLine,
                                                  "blank_second_line.prn"},
                                           Golden{"LongCity", kLongCity, "long_city.prn"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderFormTest, ConfirmingSetsActionToZero) {
  site_in_memory(kLongCity);
  records::ACTION = 2;
  script().key(kEnter);
  print_form();
  EXPECT_EQ(records::ACTION, 0);
}

TEST_F(OrderFormTest, CtrlEnterOnTheWarningPrintsToo) {
  site_in_memory(kLongCity);
  script().key(kCtrlEnter);
  print_form();
  EXPECT_EQ(printed(), golden("long_city.prn"));
}

TEST_F(OrderFormTest, CancellingTheWarningPrintsNothingAndLeavesAction) {
  for (int key : {kEsc, kCtrlEsc}) {
    site_in_memory(kLongCity);
    records::ACTION = 2;
    script().key(key);
    EXPECT_EQ(print_form(), runtime::kExitNormal) << key;
    EXPECT_FALSE(printed().has_value()) << key;
    EXPECT_EQ(records::ACTION, 2) << key;
  }
}

TEST_F(OrderFormTest, EscCancelsEvenWhileTheClosingPagesDeliverEscAsEnter) {
  site_in_memory(kLongCity);
  script().key(kEsc);
  run([] {
    screen_engine::MAP_KEY(kEsc, kEnter);
    info::ORDER_FORM();
  });
  EXPECT_FALSE(printed().has_value());
}

TEST_F(OrderFormTest, KeysPressedWhilePrintingDoNotStopTheForm) {
  site_in_memory(kBlankSecondLine);
  script().keys({kEnter, kCtrlEsc, 'x'});
  EXPECT_EQ(print_form(), runtime::kExitNormal);
  EXPECT_EQ(printed(), golden("blank_second_line.prn"));
  EXPECT_EQ(script().keys_left(), 2u);
}

TEST_F(OrderFormTest, TheFromLinesAreTheSiteRecordAsItIsWhenPrinting) {
  site_in_memory(kBlankSecondLine);
  script().key(kEnter);
  run([] {
    records::SIT.COMPANY = "Changed Just Before";
    info::ORDER_FORM();
  });
  const auto bytes = printed();
  ASSERT_TRUE(bytes.has_value());
  EXPECT_NE(bytes->find("\n\rFrom: Changed Just Before" + std::string(17, ' ') + "\n\r"),
            std::string::npos);
}

// The warm-up CR and the form reach one start of the print command: one job, whose first
// byte is the CR.
TEST_F(OrderFormTest, EachFormIsOneStartOfThePrintCommand) {
  site_in_memory(kLongCity);
  const std::string dir = std::filesystem::current_path().string();
  ::setenv(printer::kPrinterVariable,
           ("|echo start >> '" + dir + "/starts'; cat >> '" + dir + "/ZENTORY.PRN'").c_str(), 1);
  script().key(kEnter).pause(1).key(kEnter);
  EXPECT_EQ(run([] {
              info::ORDER_FORM();
              info::ORDER_FORM();
            }),
            runtime::kExitNormal);
  const std::string form = golden("long_city.prn");
  EXPECT_EQ(printed(), form + form);
  EXPECT_EQ(form.front(), '\r');
  EXPECT_EQ(file_bytes("starts"), "start\nstart\n");
}

TEST_F(OrderFormTest, APrinterThatCannotBeReachedIsToldOnce) {
  site_in_memory(kBlankSecondLine);
  ::setenv(printer::kPrinterVariable, "/nonexistent-zentory-dir/printer", 1);
  // 'x' comes after the printing: a key typed before the notice would not answer it.
  script().key(kEnter).pause(1).key('x');
  EXPECT_EQ(print_form(), runtime::kExitNormal);
  int notices = 0;
  bool before = false;
  for (const auto& f : script().frames()) {
    const bool showing = f.text(11, 27, 27) == "* * * PRINTER PROBLEM * * *";
    if (showing && !before) ++notices;
    before = showing;
  }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(script().keys_left(), 0u);
}

}  // namespace
}  // namespace zentory::testing
