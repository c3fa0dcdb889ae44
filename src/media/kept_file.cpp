// kept_file.cpp -- the one writer of the files the game keeps between runs (settings, saves): a
// temporary file of its own beside the file, flushed and renamed over it under a lock, so neither a
// crash nor a second game ever leaves half a file or loses the other's change.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "media/media.h"

namespace {

constexpr int MAX_LINK_HOPS = 40;            // as the kernel's own limit for a path
constexpr long LOCK_WAIT_MS = 5000;          // another game saves in milliseconds, a busy disk in seconds; a stuck game is not waited for
constexpr long LOCK_RETRY_NS = 1000 * 1000;  // 1 ms between tries

std::string reason_of(int error) { return std::strerror(error); }

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at (the path itself when it is no link, or when the
// chain ends nowhere yet: a dangling link is written through to the file it names).
bool resolve_links(const std::string& path, std::string& target, std::string& error) {
  target = path;
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
    char link[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
    if (length < 0) {
      if (errno == EINVAL || errno == ENOENT) return true;  // not a link, or nothing there yet
      error = "can't follow " + target + ": " + reason_of(errno);
      return false;
    }
    link[length] = '\0';
    target = link[0] == '/' ? std::string(link) : folder_of(target) + "/" + link;
  }
  error = "too many symbolic links";
  return false;
}

bool make_folders_to(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// The process's file-creation mask, without changing it (umask() would, for every thread).
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, 6, "Umask:") == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

// A file keeps its permissions when replaced; a new one gets the usual ones.
mode_t mode_for(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  return 0644 & ~current_umask();
}

bool write_all(int fd, const std::string& text, std::string& error) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? reason_of(errno) : "the disk took no more";
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The folder's own entry for the renamed file reaches the disk too.
void flush_folder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes text into a temporary file beside target and renames it over target.
bool replace_file(const std::string& target, const std::string& text, std::string& error) {
  struct stat info;
  if (lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = "not a regular file; left as it is";
    return false;
  }
  std::string temporary = target + ".new-XXXXXX";
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) {
    error = "can't make a file in " + folder_of(target) + ": " + reason_of(errno);
    return false;
  }
  fchmod(fd, mode_for(target));  // mkstemp makes it readable by its owner alone
  bool written = write_all(fd, text, error);
  if (written && fsync(fd) != 0) {
    error = reason_of(errno);
    written = false;
  }
  if (close(fd) != 0 && written) {
    error = reason_of(errno);
    written = false;
  }
  if (written && rename(temporary.c_str(), target.c_str()) != 0) {
    error = reason_of(errno);
    written = false;
  }
  if (!written) {
    unlink(temporary.c_str());
    return false;
  }
  flush_folder(folder_of(target));
  return true;
}

void sleep_ns(long ns) {
  timespec pause{0, ns};
  nanosleep(&pause, nullptr);
}

// Holds "TARGET.lock" beside the file while it lives; another game waits its turn, up to
// LOCK_WAIT_MS.
class KeptFileLock {
 public:
  explicit KeptFileLock(const std::string& target) : path(target + ".lock") {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      error = "can't open its lock " + path + ": " + reason_of(errno);
      return;
    }
    for (long waited = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; waited += LOCK_RETRY_NS / 1000000) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        error = "can't lock " + path + ": " + reason_of(errno);
        return;
      }
      if (waited >= LOCK_WAIT_MS) {
        error = "another game has held its lock " + path + " for " + std::to_string(LOCK_WAIT_MS / 1000) + " s";
        return;
      }
      sleep_ns(LOCK_RETRY_NS);
    }
    held = true;
  }
  ~KeptFileLock() {
    if (fd >= 0) close(fd);  // closing lets the lock go
  }
  KeptFileLock(const KeptFileLock&) = delete;
  KeptFileLock& operator=(const KeptFileLock&) = delete;
  bool held = false;
  std::string error;

 private:
  std::string path;
  int fd = -1;
};

// The target of path, its folders made, locked: false with the reason when any step fails.
bool prepare(const std::string& path, std::string& target, std::string& error) {
  if (path.empty()) {
    error = "no path for it";
    return false;
  }
  if (!resolve_links(path, target, error)) return false;
  if (!make_folders_to(target)) {
    error = "can't make the folder " + folder_of(target) + ": " + reason_of(errno);
    return false;
  }
  return true;
}

}  // namespace

KeptFileRead read_kept_file(const std::string& path, size_t max_bytes, std::string& text, std::string& why) {
  text.clear();
  why.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return KeptFileRead::Missing;
    why = reason_of(errno);
    return KeptFileRead::Refused;
  }
  struct stat info;
  KeptFileRead result = KeptFileRead::Read;
  if (fstat(fd, &info) != 0) {
    why = reason_of(errno);
    result = KeptFileRead::Refused;
  } else if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
    result = KeptFileRead::Refused;
  } else if (static_cast<unsigned long long>(info.st_size) > max_bytes) {
    why = "larger than " + std::to_string(max_bytes) + " bytes";
    result = KeptFileRead::Refused;
  } else {
    // One byte more than allowed tells a file that grew since fstat.
    std::string buffer(max_bytes + 1, '\0');
    size_t got = 0;
    for (ssize_t n; got < buffer.size() && (n = read(fd, &buffer[got], buffer.size() - got)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = reason_of(errno);
        result = KeptFileRead::Refused;
        break;
      }
      got += static_cast<size_t>(n);
    }
    if (result == KeptFileRead::Read && got > max_bytes) {
      why = "larger than " + std::to_string(max_bytes) + " bytes";
      result = KeptFileRead::Refused;
    }
    if (result == KeptFileRead::Read) text.assign(buffer, 0, got);
  }
  close(fd);
  return result;
}

bool keep_file(const std::string& path, const std::string& text, std::string& error) {
  std::string target;
  if (!prepare(path, target, error)) return false;
  KeptFileLock lock(target);
  if (!lock.held) {
    error = lock.error;
    return false;
  }
  return replace_file(target, text, error);
}

bool change_kept_file(const std::string& path, size_t max_bytes,
                      const std::function<std::string(const std::string&)>& change, std::string& error) {
  std::string target;
  if (!prepare(path, target, error)) return false;
  KeptFileLock lock(target);
  if (!lock.held) {
    error = lock.error;
    return false;
  }
  std::string now, why;
  if (read_kept_file(target, max_bytes, now, why) == KeptFileRead::Refused) {
    error = why + "; left as it is";
    return false;
  }
  return replace_file(target, change(now), error);
}
