// A run of the program on the scripted backend, with the helpers the run control's
// tests share: a log of what the test procedures did and the frames the user saw.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/run_control.h"
#include "platform/terminal/cell_screen.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/scripted_backend.h"

namespace zentory::runtime::testing {

// Test procedures are plain functions; they note what happened here.
inline std::vector<std::string>& steps() {
  static std::vector<std::string> log;
  return log;
}
inline void step(std::string what) {
  steps().push_back(std::move(what));
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { steps().clear(); }

  int run(Procedure start) { return run_program(keys_, start); }

  // The first presented frame whose text shows `text`, or nullptr.
  const terminal::CellScreen* frame_showing(std::string_view text) const {
    for (const auto& frame : keys_.frames()) {
      for (int row = 1; row <= terminal::kRows; ++row) {
        if (frame.text(row).find(text) != std::string::npos) return &frame;
      }
    }
    return nullptr;
  }

  terminal::ScriptedBackend keys_;
};

}  // namespace zentory::runtime::testing
