// Imports a full inventory (32,767 items unless an argument says otherwise) from a CSV
// file into an empty directory, exports it again and checks the files, timing each as
// the command runs it. The import ends with every item durable (the files are closed,
// so synced). Prints one line per mode:
//   ROW import items=<n> s=<seconds>
//   ROW export items=<n> s=<seconds>
//   ROW check items=<n> s=<seconds>
// The directory is made under $TMPDIR (or /tmp); where it is goes to standard error,
// since the cost of a sync depends on the file system.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_line/tool_modes.h"
#include "platform/files/keyed_file.h"
#include "records/declarations.h"
#include "records/record_codec.h"

namespace {

namespace fs = std::filesystem;

const char* const kProducts[] = {"WordPerfect",      "Lotus 1-2-3", "Quattro Pro",      "dBASE IV",
                                 "Norton Utilities", "Paradox",     "Harvard Graphics", "Ventura"};
const char* const kPublishers[] = {"WordPerfect Corp", "Lotus Development", "Borland",
                                   "Ashton-Tate",      "Symantec",          "Software Publishing"};
const char* const kPlaces[] = {"Accounting", "Front Desk", "Lab B",         "Server room",
                               "Annex",      "Shipping",   "2nd floor east"};

std::string inventory_csv(int count) {
  std::string csv =
      "Publisher,Publisher Phone,Extension,Number of Users,Product Name,Serial Number,"
      "Registered To,Cost,Date Purchased,Version,Location Where Installed,"
      "Location of Original Disks or Tapes,Location of Documentation,Notes and Comments\r\n";
  for (int i = 1; i <= count; ++i) {
    csv += kPublishers[i % 6];
    csv += "," + std::to_string(2125550000LL + i) + "," + std::to_string(i % 1000) + "," +
           std::to_string(i % 250) + ",";
    csv += std::string(kProducts[i % 8]) + " " + std::to_string(i % 97) + ",SN" +
           std::to_string(i * 7) + ",Dept " + std::to_string(i % 31) + "," +
           std::to_string(i % 5000) + ".50,";
    csv += "1993-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) + "," +
           std::to_string(i % 7) + ".0,";
    csv +=
        std::string(kPlaces[i % 7]) + "," + kPlaces[(i + 3) % 7] + "," + kPlaces[(i + 5) % 7] + ",";
    if (i % 3 == 0)
      csv += "\"Licence renewed yearly\nSee the contract, clause " + std::to_string(i) + "\"";
    csv += "\r\n";
  }
  return csv;
}

// The site file with its one record, so that the check has a whole directory to judge.
bool write_site() {
  zentory::files::KeyedFile file(zentory::records::site_declaration());
  if (!file.create().ok()) return false;
  zentory::records::SiteRecord site;
  site.COMPANY = "Benchmark Site";
  zentory::records::encode(site, file.record());
  return file.add().ok() && file.close().ok();
}

double run_mode(const std::vector<std::string>& arguments, int* status) {
  std::istringstream in;
  std::ostringstream out, err;
  zentory::tools::Console console{in, out, err};
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  const auto start = std::chrono::steady_clock::now();
  *status = zentory::command_line::run_tool_mode(views, console).value_or(-1);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (*status != 0) std::fprintf(stderr, "%.2000s\n%.2000s", out.str().c_str(), err.str().c_str());
  return took.count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 32767;
  if (count < 1 || count > 32767) {
    std::fprintf(stderr, "usage: tools_bench [items 1..32767]\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "zentory-tools-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  std::fprintf(stderr, "files in %s\n", dir.c_str());
  { std::ofstream(dir / "in.csv", std::ios::binary) << inventory_csv(count); }
  int status = 0;
  bool measured = false;
  if (!write_site()) std::fprintf(stderr, "could not write the site file\n");
  const double import_s = run_mode({"--import", "in.csv"}, &status);
  if (status == 0) {
    const double export_s = run_mode({"--export", "out.csv"}, &status);
    if (status == 0) {
      measured = true;
      const double check_s = run_mode({"--check"}, &status);
      std::printf("ROW import items=%d s=%.3f\n", count, import_s);
      std::printf("ROW export items=%d s=%.3f\n", count, export_s);
      std::printf("ROW check items=%d s=%.3f\n", count, check_s);
    }
  }
  fs::current_path(previous);
  fs::remove_all(dir);
  if (!measured) return 1;
  return 0;
}
