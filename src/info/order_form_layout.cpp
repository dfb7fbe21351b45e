// The order form, line by line and column by column. Every line break is LF CR and the
// form ends with CR LF CR, as in every print block.
#include "info/order_form_layout.h"

#include <string>

#include "data/conversions.h"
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

}  // namespace

reports::Block form(const records::SiteRecord& site) {
  return reports::Block(
      kFormLines,
      {
          {1, 36, 0, literal("ORDER FORM")},
          {3, 3, 0, literal("TO: Orivel Data Systems")},
          {3, 48, 0, literal("Date:")},
          {3, 54, 0, assigned(kDate, data::pictures::long_date())},
          {4, 7, 0, literal("1420 Cedar Ridge Road, Suite 5")},
          {5, 7, 0, literal("Fernwick, WA 98999")},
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
          {19, 4, 0, literal("___ Copies of ZenTory Software Management Database @ $49.00")},
          {19, 68, 0, literal("$ ______")},
          {21, 8, 0, literal("Washington State Residents Please Add 8.2% Sales Tax")},
          {21, 68, 0, literal("$ ______")},
          {23, 56, 0, literal("Shipping    $   5.00")},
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
