/*
 * Converts a site record's ZIP to and from a number through one shared picture, so both directions
 * agree on the digit positions.
 */
#include "records/site_zip.h"

#include "data/picture.h"

namespace zentory::records {

void store_zip(SiteRecord& site, double number) {
  site.ZIP = data::pictures::zip().format(number);
}

void store_zip_text(SiteRecord& site, std::string_view typed) {
  site.ZIP = data::pictures::zip().format_text(typed);
}

double zip_number(const SiteRecord& site) {
  return data::pictures::zip().value_of(site.ZIP.view());
}

}  // namespace zentory::records
