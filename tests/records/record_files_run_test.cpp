// The record files inside a running program: failures the program cannot go on from
// end it with the run-time's fatal report, and the files close however it ends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/runtime/run_control.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/scripted_backend.h"
#include "records/files.h"

namespace zentory::records {
namespace {

bool g_went_on = false;  // set by a procedure that got past the file operation

void add_to_a_missing_file() {
  ZENTORY_FILE().add();
  g_went_on = true;
}

void create_and_return() {
  ZENTORY_FILE().create();
  SITEINFO_FILE().create();
  g_went_on = error_code() == 0;
}

class RecordFilesRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentory-rec-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    g_went_on = false;
  }
  void TearDown() override {
    close_files();  // while they are still where they were opened
    std::filesystem::current_path(previous_dir_);
    std::filesystem::remove_all(dir_);
  }

  bool seen(std::string_view text) const {
    for (const auto& frame : keys_.frames()) {
      for (int row = 1; row <= terminal::kRows; ++row) {
        if (frame.text(row).find(text) != std::string::npos) return true;
      }
    }
    return false;
  }

  terminal::ScriptedBackend keys_;
  std::filesystem::path dir_;
  std::filesystem::path previous_dir_;
};

TEST_F(RecordFilesRunTest, AFileThatCannotBeOpenedOnUseIsFatal) {
  keys_.key(terminal::kEnter);  // dismisses the report
  EXPECT_EQ(runtime::run_program(keys_, add_to_a_missing_file), runtime::kExitFatal);
  EXPECT_FALSE(g_went_on);
  EXPECT_TRUE(seen("ERROR IN OPEN"));
  EXPECT_TRUE(seen("FILE NOT FOUND"));
  EXPECT_FALSE(std::filesystem::exists("ZENTORY.DAT"));
}

TEST_F(RecordFilesRunTest, FilesAreClosedWhenTheProgramEnds) {
  EXPECT_EQ(runtime::run_program(keys_, create_and_return), runtime::kExitNormal);
  EXPECT_TRUE(g_went_on);
  EXPECT_FALSE(ZENTORY_FILE().is_open());
  EXPECT_FALSE(SITEINFO_FILE().is_open());
}

}  // namespace
}  // namespace zentory::records
