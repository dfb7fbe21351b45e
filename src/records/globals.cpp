/*
 * Defines the shared action code, message line and dotted separator once.
 */
#include "records/globals.h"

#include <string>

namespace zentory::records {

std::int16_t ACTION = 0;
data::FixedText<30> FORM_MESSAGE;
const data::FixedText<76> DOTTED_LINE{std::string(76, '.')};

}  // namespace zentory::records
