// The zentory command: --help and --version answer at once; without arguments the
// program runs on the terminal, on the data files of the current directory.
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/run/run_control.h"
#include "platform/run/termination.h"
#include "platform/terminal/terminal_backend.h"
#include "run/zentory.h"

namespace {

constexpr const char* kUsage =
    "Usage: zentory [--help | --version]\n"
    "\n"
    "ZenTory keeps the inventory of a site's software titles. It works on the data\n"
    "files of the current directory (ZENTORY.DAT with its key and notes files, and\n"
    "SITEINFO.DAT) and creates them when they are missing. It needs a terminal of\n"
    "at least 80 x 25; F1 shows help on every screen.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Environment:\n"
    "  ZENTORY_PRINTER  where listings and the order form go: a file or device, or\n"
    "                   |command to pipe them into a command; unset, they are\n"
    "                   added to the file ZENTORY.PRN in the current directory\n"
    "\n"
    "Exit status: 0 after a normal end, 255 after a fatal error.\n";

constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("zentory %s\n", ZENTORY_VERSION);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "zentory: unknown argument '%s'\n\n%s", argv[1], kUsage);
    return kExitUsage;
  }

  // On SIGHUP or SIGTERM the backend closes the data files through this hook before it
  // restores the terminal and lets the signal end the process.
  zentory::terminal::set_termination_hook(zentory::run::run_termination_handlers);
  const std::unique_ptr<zentory::terminal::Backend> backend =
      zentory::terminal::make_terminal_backend();
  if (!backend) return 1;  // the backend has said why
  return zentory::run::run_program(*backend, zentory::run::ZENTORY);
}
