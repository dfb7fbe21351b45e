/*
 * Recognises a stop prompt by its title on row 10 and takes its message from row 13 of the first
 * frame that shows it.
 */
#include "stop_prompts.h"

#include "data/conversions.h"
#include "data/error_codes.h"

namespace zentory::hardening {

namespace {

bool is_prompt(const terminal::CellScreen& frame) {
  return frame.text(10, 16, 50).find("Program Stop") != std::string::npos;
}

}  // namespace

bool stop_prompt_showing(const terminal::CellScreen& screen) {
  return is_prompt(screen);
}

std::vector<std::string> stop_messages(const std::vector<terminal::CellScreen>& frames) {
  std::vector<std::string> messages;
  bool showing = false;
  for (const auto& frame : frames) {
    const bool prompt = is_prompt(frame);
    // A prompt that stays up over several frames adds one message; a frame without it must come
    // between two showings.
    if (prompt && !showing) messages.emplace_back(data::trim(frame.text(13, 18, 46)));
    showing = prompt;
  }
  return messages;
}

std::string as_prompted(std::string_view message) {
  const std::string quoted = "'" + std::string(message) + "'";
  // The cut counts the opening quote, so a 50-character message keeps 45 characters and loses its
  // closing quote.
  return std::string(data::trim(std::string_view(quoted).substr(0, 46)));
}

std::string error_text_of_errno(int err) {
  std::string message;
  const int code = data::error_code_from_errno(err, &message);
  return data::error_text(code, message);
}

}  // namespace zentory::hardening
