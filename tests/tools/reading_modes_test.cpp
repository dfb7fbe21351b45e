// The modes that only read (--export to a file elsewhere and to standard output,
// --export-licences, --list, --find, --history, --check) leave every file of the data directory as
// it was, byte for byte, and make none there: on sound files, on files a killed writer
// left with changes in the log (which they show, replayed in memory, without finishing
// them), and on files the user may only read.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/record_codec.h"
#include "tools_fixture.h"

namespace zentory::tools::testing {
namespace {

// A file's bytes and permission bits.
struct Held {
  std::string bytes;
  std::filesystem::perms mode;
  bool operator==(const Held&) const = default;
};
using Directory = std::map<std::string, Held>;

struct ReadingMode {
  const char* name;
  std::vector<std::string> arguments;  // "OUT" stands for the file outside the directory
  int status;                          // on sound files
  int status_with_log;                 // on the files a killed writer left
};

const ReadingMode kModes[] = {
    {"ExportToAFile", {"--export", "OUT"}, 0, 0},
    {"ExportToStandardOutput", {"--export", "-"}, 0, 0},
    {"ExportLicences", {"--export-licences", "-"}, 0, 0},
    {"List", {"--list", "1"}, 0, 0},
    {"Find", {"--find", "Replayed"}, 1, 0},  // on sound files, nothing is found
    {"History", {"--history"}, 0, 0},
    // The log's changes are still to be finished and the keys are behind: a problem.
    {"Check", {"--check"}, 0, 1},
};

class ReadingModesTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zentory-elsewhere-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    elsewhere_ = pattern;
    std::vector<records::InventoryRecord> items;
    for (int n = 1; n <= 20; ++n) items.push_back(sample_item(n));
    write_inventory(items);
    write_site();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(elsewhere_, ignored);
    ToolsTest::TearDown();
  }

  Directory directory() const {
    Directory all;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      all[entry.path().filename().string()] = {bytes_of(entry.path().filename().string()),
                                               entry.status().permissions()};
    return all;
  }

  // A writer killed after adding items 21 to 23, renaming item 2's product and deleting
  // record 3: the log holds the changes, the keys are behind.
  void killed_writer() {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      files::KeyedFile file(records::inventory_declaration());
      if (!file.open().ok()) _exit(3);
      for (int n = 21; n <= 23; ++n) {
        records::encode(sample_item(n), file.record(), file.memo());
        if (!file.add().ok()) _exit(4);
      }
      records::InventoryRecord item;
      if (!file.get(2).ok()) _exit(5);
      records::decode(file.record(), file.memo(), item);
      item.PRODUCT = "Replayed Product";
      records::encode(item, file.record(), file.memo());
      if (!file.put().ok()) _exit(6);
      if (!file.get(3).ok() || !file.remove().ok()) _exit(7);
      _exit(0);  // no close
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_GT(std::filesystem::file_size(dir_ / "ZENTORY.LOG"), 0u);
  }

  std::vector<std::string> arguments_of(const ReadingMode& mode) const {
    std::vector<std::string> out = mode.arguments;
    for (std::string& a : out)
      if (a == "OUT") a = (elsewhere_ / "out.csv").string();
    return out;
  }

  // What the mode gave: its report, or the file it wrote elsewhere.
  std::string output_of(const ReadingMode& mode, const RunResult& r) const {
    if (mode.arguments.back() != "OUT") return r.out;
    std::ifstream in(elsewhere_ / "out.csv", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Whether `output` shows what the killed writer did: the three items added, item 2
  // renamed; item 3 (deleted) no longer listed. The check says what the files will hold.
  static std::string shows_the_changes(const ReadingMode& mode, const std::string& output) {
    const std::string_view first = mode.arguments.front();
    if (first == "--check")
      return output.find("ZENTORY.DAT: 22 records") != std::string::npos ? "" : output;
    if (output.find("Replayed Product") == std::string::npos) return "no renamed item: " + output;
    if (first == "--find") return "";
    if (first == "--history")
      return output.find(",23,add,") != std::string::npos &&
                     output.find(",3,delete,") != std::string::npos
                 ? ""
                 : "no add of item 23 or delete of item 3: " + output;
    const std::string added = std::string(sample_item(23).SERIAL.trimmed());
    const std::string deleted = std::string(sample_item(3).SERIAL.trimmed());
    if (output.find(added) == std::string::npos) return "no item 23: " + output;
    if (output.find(deleted) != std::string::npos) return "item 3 still there: " + output;
    return "";
  }

  std::filesystem::path elsewhere_;
};

TEST_F(ReadingModesTest, WriteNothingOnSoundFiles) {
  for (const ReadingMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const Directory before = directory();
    const RunResult r = run(arguments_of(mode));
    EXPECT_EQ(r.status, mode.status) << r.out << r.err;
    EXPECT_EQ(directory(), before);
  }
}

TEST_F(ReadingModesTest, ShowWhatAKilledWriterLeftInTheLogWithoutFinishingIt) {
  killed_writer();
  for (const ReadingMode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const Directory before = directory();
    const RunResult r = run(arguments_of(mode));
    EXPECT_EQ(r.status, mode.status_with_log) << r.out << r.err;
    EXPECT_EQ(shows_the_changes(mode, output_of(mode, r)), "");
    EXPECT_EQ(directory(), before);
  }
}

// Files the user may only read, in a directory the user may not write: each mode reads
// them, shows the killed writer's changes, and writes nothing. Root may write anything,
// so there the modes run in a child that has become an unprivileged user.
TEST_F(ReadingModesTest, WorkOnFilesTheUserMayOnlyRead) {
  killed_writer();
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    std::filesystem::permissions(entry.path(), std::filesystem::perms(0444));
  std::filesystem::permissions(dir_, std::filesystem::perms(0555));
  const bool root = geteuid() == 0;
  const passwd* nobody = getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  if (root) {
    ASSERT_EQ(chown(elsewhere_.c_str(), uid, gid), 0);
  }
  const Directory before = directory();

  // One line a mode: its name, and what went wrong (nothing when it read as it should).
  const auto run_all = [&]() {
    std::string report;
    for (const ReadingMode& mode : kModes) {
      const RunResult r = run(arguments_of(mode));
      std::string wrong;
      if (r.status != mode.status_with_log)
        wrong = "status " + std::to_string(r.status) + ": " + r.err + r.out;
      else
        wrong = shows_the_changes(mode, output_of(mode, r));
      report += std::string(mode.name) + ": " + wrong.substr(0, 300) + "\n";
    }
    return report;
  };
  std::string want;
  for (const ReadingMode& mode : kModes) want += std::string(mode.name) + ": \n";

  if (!root) {
    EXPECT_EQ(run_all(), want);
  } else {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_ends[0]);
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
      const std::string report = run_all();
      const bool written =
          write(pipe_ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
      _exit(written ? 0 : 3);
    }
    close(pipe_ends[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "2: the child could not drop to uid " << uid;
    EXPECT_EQ(report, want);
  }
  EXPECT_EQ(directory(), before);
}

}  // namespace
}  // namespace zentory::tools::testing
