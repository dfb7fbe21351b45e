// The start-up procedures run on the scripted backend in a fresh temporary directory
// that holds only what a test puts there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/runtime/run_control.h"
#include "platform/terminal/cell_screen.h"
#include "platform/terminal/scripted_backend.h"
#include "records/files.h"
#include "support/os_files.h"

namespace zentory::startup_test {

// The operating system's files, except that opening chosen files fails with the given
// errno (for the errors a privileged test run cannot provoke for real).
class RefusingFileSystem final : public zentory::testing::OsFiles {
 public:
  // Opens in any of `modes` of a file whose name begins with `name` (so the temporary
  // files written in its place are refused too) fail with `err`.
  void refuse(std::string name, std::vector<files::OpenMode> modes, int err);
  // Every write that would make the file `name` longer than `room` bytes fails with
  // `err`, as on a disk that has no more room for it.
  void refuse_growth(std::string name, std::uint64_t room, int err) {
    growth_refused_ = std::move(name);
    growth_room_ = room;
    growth_err_ = err;
  }

  int open(const std::string& path, files::OpenMode mode,
           std::unique_ptr<files::FileHandle>* out) override;

 private:
  struct Refusal {
    std::string name;
    std::vector<files::OpenMode> modes;
    int err;
  };
  std::vector<Refusal> refusals_;
  std::string growth_refused_;
  std::uint64_t growth_room_ = 0;
  int growth_err_ = 0;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program from `start` on the scripted backend; its exit code.
  int run(runtime::Procedure start);

  // Files made before the run, through the same manager the program uses.
  void make_inventory(int records);  // items 1..n, every key field filled in
  void make_site_file(const std::vector<std::string>& companies);  // one record each
  void remove_file(std::string_view name);
  bool file_exists(std::string_view name) const;
  // Every file of the directory with its bytes, to show that nothing was written.
  std::map<std::string, std::string> directory() const;
  std::string file_bytes(std::string_view name) const;
  // From now on the files go through `fs`.
  void use_file_system(files::FileSystem& fs);

  // Captured frames.
  const std::vector<terminal::CellScreen>& frames() const { return keys.frames(); }
  // The first frame (from `from` on) whose row `row` holds `text` at `col`, or -1.
  int frame_with(int row, int col, std::string_view text, int from = 0) const;
  // How many separate times the stop prompt showed `message` (in quotes, cut to 46),
  // and the first frame that shows it (-1: none).
  int prompts_showing(std::string_view message) const;
  int prompt_frame(std::string_view message) const;

  terminal::ScriptedBackend keys;
  std::filesystem::path dir_;
  std::filesystem::path previous_dir_;
};

// The stop prompt's message line as the user sees it: quoted, cut to 46, trimmed.
std::string stop_message(std::string_view message);

}  // namespace zentory::startup_test
