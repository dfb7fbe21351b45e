// The three places that name the maker, read as the user sees them: the opening
// screen's card, the address box of the page on how to order, and the printed order
// form. They must tell the same name, street, town and telephone number, and the how-to-
// order page the same price, shipping and sales tax as the form.
#include <cctype>
#include <string>
#include <vector>

#include "data/conversions.h"
#include "info/closing.h"
#include "info/order_form.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "run/opening_screen.h"
#include "screen_engine/screen.h"
#include "setup/site_fixture.h"

namespace zentory::testing {
namespace {

using terminal::CellScreen;

std::string trimmed(std::string_view text) {
  return std::string(data::trim(text));
}

// The printed lines of the form, without the CR of each line break.
std::vector<std::string> lines_of(const std::string& printed) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : printed) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line.push_back(c);
    }
  }
  lines.push_back(line);
  return lines;
}

class MakerIdentityTest : public SiteTest {
 protected:
  CellScreen opening_screen() {
    CellScreen seen;
    run([&] {
      screen_engine::Screen screen = screen_engine::OPEN_SCREEN(run::opening_screen());
      seen = runtime::display();
    });
    return seen;
  }
  CellScreen how_to_order_page() {
    run(info::CLOSING_3);  // the script ends while the page waits at its prompt
    return shown();
  }
  std::vector<std::string> order_form() {
    site_in_memory({.company = "Acme Widgets"});
    script().key(terminal::kEnter);  // the printer warning
    run(info::ORDER_FORM);
    return lines_of(printed().value_or(""));
  }
};

TEST_F(MakerIdentityTest, OpeningScreenHowToOrderPageAndOrderFormAgree) {
  const CellScreen opening = opening_screen();
  const CellScreen page = how_to_order_page();
  const std::vector<std::string> form = order_form();
  ASSERT_GE(form.size(), 25u);

  // The card: name, street, town and telephone at column 29 of rows 19-22, up to the
  // release label and the year.
  const std::string name = trimmed(opening.text(19, 29, 49));
  const std::string street = trimmed(opening.text(20, 29, 49));
  const std::string town = trimmed(opening.text(21, 29, 32));
  const std::string telephone = trimmed(opening.text(22, 29, 42));
  ASSERT_FALSE(name.empty());
  ASSERT_FALSE(telephone.empty());

  // The address box, inside columns 23-58 of rows 15-18.
  EXPECT_EQ(trimmed(page.text(15, 23, 36)), name);
  EXPECT_EQ(trimmed(page.text(16, 23, 36)), street);
  EXPECT_EQ(trimmed(page.text(17, 23, 36)), town);
  EXPECT_EQ(trimmed(page.text(18, 23, 36)), "Telephone " + telephone);
  // The maker's name heads every information page.
  EXPECT_EQ(trimmed(page.text(2, 24, 35)), name);

  // The form: "TO:" and the name on line 3, the street and the town on lines 4 and 5.
  EXPECT_EQ(trimmed(form[2].substr(0, 47)), "TO: " + name);
  EXPECT_EQ(trimmed(form[3]), street);
  EXPECT_EQ(trimmed(form[4]), town);

  // The price, the shipping charge and the tax: as the page states them, on the form.
  const std::string price_line = page.text(8, 2, 78);
  const std::string tax_line = page.text(12, 2, 78);
  const auto price_at = form[18].find("@ ");
  ASSERT_NE(price_at, std::string::npos) << form[18];
  const std::string price = trimmed(form[18].substr(price_at + 2, 67 - (price_at + 2)));
  EXPECT_NE(price_line.find("costs " + price + ","), std::string::npos) << price_line;
  ASSERT_EQ(form[22].substr(55, 13), "Shipping    $") << form[22];
  const std::string shipping = trimmed(form[22].substr(68));
  EXPECT_NE(price_line.find("plus $" + shipping + " for postage"), std::string::npos)
      << price_line << " / " << form[22];
  const std::string tax = trimmed(form[20].substr(0, 66));
  // "<State> State Residents Please Add <rate> Sales Tax" against "... residents please
  // add <rate> sales tax." on the page: the same words but for capitals.
  std::string lower_tax = tax, lower_page = trimmed(tax_line);
  for (std::string* s : {&lower_tax, &lower_page}) {
    for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(lower_page, lower_tax + ".");
}

}  // namespace
}  // namespace zentory::testing
