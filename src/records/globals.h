// The program's global values that are not records: shared by the locate screens, the
// update forms, the closing pages and the reports.
#pragma once

#include <cstdint>

#include "data/fixed_text.h"

namespace zentory::records {

// Asked of an update form: 1 add, 2 change, 3 delete; the form sets 0 when it carried
// the action out. The closing pages reuse it as their link code.
extern std::int16_t ACTION;
// The centred message line of the item form.
extern data::FixedText<30> FORM_MESSAGE;
// 76 periods: the separator of the locate lists and of the listings.
extern const data::FixedText<76> DOTTED_LINE;

}  // namespace zentory::records
