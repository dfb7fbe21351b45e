// The zentory command: --help and --version answer at once; the check, repair, export
// and import modes work on the data files without the screens; without arguments the
// program runs on the terminal, on the data files of the current directory.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/tool_modes.h"
#include "data/shown_text.h"
#include "platform/runtime/run_control.h"
#include "platform/runtime/termination.h"
#include "platform/terminal/terminal_backend.h"
#include "run/connections.h"
#include "run/zentory.h"

namespace {

constexpr const char* kUsage =
    "Usage: zentory [--help | --version | MODE]\n"
    "\n"
    "ZenTory keeps the inventory of a site's software titles. It works on the data\n"
    "files of the current directory (ZENTORY.DAT with its key and notes files, and\n"
    "SITEINFO.DAT) and creates them when they are missing. It needs a terminal of\n"
    "at least 80 x 25. F1 shows help on the menus, lists, forms, warnings and pages\n"
    "(not on the opening screen with the clock, nor at the Program Stop prompt).\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Modes that work on the data files of the current directory without the screens\n"
    "(none runs while another ZenTory has the files open):\n";

constexpr const char* kUsageEnd =
    "\n"
    "Environment:\n"
    "  ZENTORY_PRINTER  where listings and the order form go: a file or device, or\n"
    "                   |command to pipe them into a command; unset, they are\n"
    "                   added to the file ZENTORY.PRN in the current directory\n"
    "\n"
    "Exit status: 0 after a normal end, 1 when the output is not a terminal ZenTory\n"
    "can use, 2 after an unknown argument, 255 after a fatal error; the modes: 0 when\n"
    "all is well, 1 when a problem was found (or rows were left out), 2 when the\n"
    "files could not be opened or written.\n";

constexpr int kExitUsage = 2;

// Puts /dev/null on each of standard input, output and error that the caller left
// closed, so that no file the program opens later takes its number: a listing meant for
// standard output would otherwise be written into the data file. Whether standard
// output was one of them.
bool fill_closed_standard_descriptors() {
  bool output_closed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) output_closed = true;
    // The lowest free number is taken, and every lower one is open by now.
    const int null = open("/dev/null", O_RDWR);
    if (null == -1)
      _exit(zentory::tools::kExitCannotOpen);  // nothing could be said, and nothing is safe to open
    if (null != fd) {
      (void)dup2(null, fd);
      (void)close(null);
    }
  }
  return output_closed;
}

void print_usage(std::FILE* to) {
  std::fputs(kUsage, to);
  std::fputs(zentory::command_line::kToolUsage, to);
  std::fputs(kUsageEnd, to);
}

}  // namespace

int main(int argc, char** argv) {
  const bool output_closed = fill_closed_standard_descriptors();
  // A write past the file-size limit (ulimit -f) then fails with EFBIG, which the file
  // manager reports like a full disk, instead of the signal ending the program
  // mid-save.
  std::signal(SIGXFSZ, SIG_IGN);
  // Ignored SIGCHLD survives exec, and with it the system reaps every child at once: a
  // print command's exit status could never be had.
  std::signal(SIGCHLD, SIG_DFL);
  if (argc > 1) {
    // A reader that goes away (zentory --repair | head) is a write that fails, which the
    // modes report with their exit status, instead of a signal that ends them unheard.
    std::signal(SIGPIPE, SIG_IGN);
    // Every mode's output or report goes to standard output: with none, a mode would
    // change files and tell no one, so it does not start.
    if (output_closed) {
      std::fputs("zentory: cannot write to standard output\n", stderr);
      return zentory::tools::kExitCannotOpen;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("zentory %s\n", ZENTORY_VERSION);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      print_usage(stdout);
      return 0;
    }
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    zentory::tools::Console console{std::cin, std::cout, std::cerr};
    if (const auto status = zentory::command_line::run_tool_mode(arguments, console))
      return *status;
    std::fprintf(stderr, "zentory: unknown argument '%s'\n\n",
                 zentory::data::shown_text(argv[1]).c_str());
    print_usage(stderr);
    return kExitUsage;
  }

  zentory::run::connect_layers();
  // On SIGHUP or SIGTERM the backend closes the data files through this hook before it
  // restores the terminal and lets the signal end the process.
  zentory::terminal::set_termination_hook(zentory::runtime::run_termination_handlers);
  std::unique_ptr<zentory::terminal::Backend> backend = zentory::terminal::make_terminal_backend();
  if (!backend) return 1;  // the backend has said why
  const int status = zentory::runtime::run_program(*backend, zentory::run::ZENTORY);
  backend.reset();  // the terminal given back, so that what follows is read in the shell
  if (const std::string& words = zentory::runtime::words_after_the_end(); !words.empty())
    std::fprintf(stderr, "zentory: %s\n", words.c_str());
  return status;
}
