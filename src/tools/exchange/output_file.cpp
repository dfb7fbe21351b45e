#include "tools/exchange/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "data/shown_text.h"
#include "platform/files/file_names.h"
#include "platform/files/replace_file.h"
#include "records/declarations.h"

namespace zentory::tools::exchange {
namespace {

std::string system_words(int err) {
  return std::strerror(err);
}

bool write_all(int fd, std::string_view bytes, int* err) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool write_directly(const std::string& path, std::string_view bytes, std::string* problem) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    *problem = "cannot open " + data::shown_text(path) + ": " + system_words(errno);
    return false;
  }
  int err = 0;
  const bool written = write_all(fd, bytes, &err);
  if (::close(fd) != 0 && written) err = errno;
  if (!written || err != 0) {
    *problem = "cannot write " + data::shown_text(path) + ": " + system_words(err);
    return false;
  }
  return true;
}

// The scratch file of an export the system ended before its rename (a kill, a power cut)
// stays under its process's number, which no later export uses: each export clears the
// ones of its name whose process is gone. Only regular files; a live process's (another
// export under way, or a stranger that took the number since) is left alone.
void remove_stale_scratch(const std::string& path) {
  const std::filesystem::path target(path);
  const std::string prefix = target.filename().string() + ".part-";
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code e;
  for (const auto& entry : std::filesystem::directory_iterator(folder, e)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 9)
      continue;
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      (void)::unlink(entry.path().c_str());
  }
}

bool write_by_rename(files::FileSystem& fs, const std::string& path, std::string_view bytes,
                     std::string* problem) {
  remove_stale_scratch(path);
  const std::string temporary = path + ".part-" + std::to_string(::getpid());
  // The file that is replaced keeps its permissions (an export kept private stays so) and
  // its owner, as far as the file system allows; a new one is made as the user's others.
  files::ReplaceError error;
  const files::Fault f = files::replace_file(
      fs, {path, temporary, path, files::OpenMode::kCreateNewForUser}, bytes, &error);
  if (!f.failed()) return true;
  const std::string words = error.err != 0 ? system_words(error.err) : f.message();
  if (error.making_temporary)
    *problem = "cannot write " + data::shown_text(path) + " (making " +
               data::shown_text(temporary) + "): " + words;
  else
    *problem = "cannot write " + data::shown_text(path) + ": " + words;
  return false;
}

}  // namespace

bool write_output(const std::string& path, std::string_view bytes, std::ostream& standard_output,
                  std::string* problem, files::FileSystem& fs) {
  if (path == "-") {
    standard_output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    standard_output.flush();
    if (!standard_output) {
      *problem = "cannot write to standard output";
      return false;
    }
    return true;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      *problem = data::shown_text(path) + " is a directory";
      return false;
    }
    return write_directly(path, bytes, problem);
  }
  // A symbolic link stays one: the file it leads to is the one written anew.
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code e;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, e);
    if (!e) return write_by_rename(fs, target.string(), bytes, problem);
  }
  return write_by_rename(fs, path, bytes, problem);
}

bool names_a_data_file(const std::string& path) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  for (const files::FileDeclaration& d :
       {records::inventory_declaration(), records::site_declaration()}) {
    names.push_back(d.name);
    names.push_back(files::companion_of(d.name, files::kMemoExtension));
    names.push_back(files::companion_of(d.name, files::kLogExtension));
    for (std::size_t k = 0; k < d.keys.size(); ++k)
      names.push_back(files::companion_of(d.name, files::key_extension(k)));
  }
  std::error_code ignored;
  const fs::path target = fs::weakly_canonical(path, ignored);
  for (const std::string& name : names) {
    std::error_code e;
    if (fs::weakly_canonical(name, e) == target && !e) return true;
    if (fs::equivalent(path, name, e) && !e) return true;
  }
  // A file a start set aside (ZENTORY.MEM.1, ...) is all that is left of an earlier
  // inventory until it is renamed back.
  std::error_code e;
  if (target.parent_path() != fs::weakly_canonical(".", e) || e) return false;
  const std::string file_name = target.filename().string();
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    return files::set_aside_number(file_name, name) != 0;
  });
}

}  // namespace zentory::tools::exchange
