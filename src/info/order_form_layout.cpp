// The order form, line by line and column by column. Every line break is LF CR and the
// form ends with CR LF CR, as in every print block.
#include "info/order_form_layout.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "data/conversions.h"
#include "data/maker.h"
#include "data/picture.h"

namespace zentory::info::order_form {
namespace {

using reports::assigned;
using reports::bound;
using reports::Item;
using reports::literal;

constexpr int kFormLines = 29;
constexpr int kAddressWidth = 36;

const std::string kRule(77, '-');

namespace maker = data::maker;

// "Date:" stands in column 48, the blanks of the order and tax lines from column 68, and
// the shipping charge ends in column 75 behind a dollar sign in column 68.
constexpr int kDateCol = 48, kBlanksCol = 68, kChargeEnd = 75;
constexpr std::string_view kTo = "TO: ";
constexpr std::string_view kCopies = "___ Copies of ZenTory Software Management Database @ $";
constexpr std::string_view kResidents = " State Residents Please Add ";
constexpr std::string_view kSalesTax = " Sales Tax";
constexpr std::string_view kShipping = "Shipping    $";
constexpr int kCopiesCol = 4, kTaxCol = 8, kShippingCol = kBlanksCol - 12;

constexpr int width(std::initializer_list<std::string_view> parts) {
  std::size_t n = 0;
  for (auto part : parts) n += part.size();
  return static_cast<int>(n);
}
static_assert(3 + width({kTo, maker::kName}) < kDateCol);
static_assert(kCopiesCol + width({kCopies, maker::kPrice}) < kBlanksCol);
static_assert(kTaxCol + width({maker::kTaxState, kResidents, maker::kTaxRate, kSalesTax}) <
              kBlanksCol);
static_assert(width({maker::kShipping}) <= kChargeEnd - kBlanksCol);

// "Shipping    $" and the charge right-aligned to end in column 75.
std::string shipping_line() {
  const auto room = static_cast<std::size_t>(kChargeEnd - kBlanksCol);
  return data::joined(
      {kShipping, std::string(room - maker::kShipping.size(), ' '), maker::kShipping});
}

}  // namespace

reports::Block form(const records::SiteRecord& site) {
  return reports::Block(
      kFormLines,
      {
          {1, 36, 0, literal("ORDER FORM")},
          {3, 3, 0, literal(data::joined({kTo, maker::kName}))},
          {3, kDateCol, 0, literal("Date:")},
          {3, 54, 0, assigned(kDate, data::pictures::long_date())},
          {4, 7, 0, literal(maker::kStreet)},
          {5, 7, 0, literal(maker::kTown)},
          {8, 1, 0, literal("From:")},
          {8, 7, kAddressWidth, bound(site.COMPANY)},
          {9, 7, kAddressWidth, bound(site.ADDRESS_1)},
          {10, 7, kAddressWidth, bound(site.ADDRESS_2)},
          {11, 7, kAddressWidth, assigned(kCityLine)},
          {13, 7, 0, literal("YES we want to get ZenTory WITHOUT the irritating sales pitches.")},
          {15, 2, 0, literal(kRule)},
          {16, 5, 0, literal("Please Specify Disk Size:")},
          {16, 34, 0, literal("___ 3 1/2\" Disk")},
          {16, 59, 0, literal("___ 5 1/4\" Disk")},
          {17, 2, 0, literal(kRule)},
          {19, kCopiesCol, 0, literal(data::joined({kCopies, maker::kPrice}))},
          {19, kBlanksCol, 0, literal("$ ______")},
          {21, kTaxCol, 0,
           literal(data::joined({maker::kTaxState, kResidents, maker::kTaxRate, kSalesTax}))},
          {21, kBlanksCol, 0, literal("$ ______")},
          {23, kShippingCol, 0, literal(shipping_line())},
          {25, 43, 0, literal("Total With This Order    $ ______")},
          {29, 12, 0, literal("Please Allow Two Weeks for Delivery of the Latest Version.")},
      });
}

std::string city_line(const records::SiteRecord& site) {
  std::string line(site.CITY.trimmed());
  line += ", ";
  line += site.STATE.view();
  line += "   ";
  line += site.ZIP.view();
  return data::text_to_text(line, kAddressWidth);
}

}  // namespace zentory::info::order_form
