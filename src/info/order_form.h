// The printed order form, with the site's name and address as the sender.
#pragma once

namespace zentory::info {

// Shows the printer warning; when the user confirms, prints the order form (no abort
// key) and moves the paper on past it. Cancelled, nothing is printed and ACTION stays.
void ORDER_FORM();

}  // namespace zentory::info
