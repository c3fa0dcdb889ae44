// data_file.cpp -- opening a data file without ever blocking: only regular files are read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "media/media.h"

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a plain file";
}

}  // namespace

// On success the caller owns the returned descriptor and the reason is empty; on failure the
// result is -1. A null why is allowed.
int open_regular_file(const char* path, std::string* why) {
  std::string ignored;
  std::string& reason = why ? *why : ignored;
  reason.clear();
  if (!path) {
    reason = "missing";
    return -1;
  }
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one for ever.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // These errors share the exact word that unreadable_picture compares against, so the two must
    // change together.
    const bool missing = errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG;
    reason = missing ? "missing" : std::string("can't be opened (") + std::strerror(errno) + ")";
    return -1;
  }
  struct stat info;
  // Checking the open descriptor, not the path, means the file examined is the very one that will
  // be read.
  const bool known = fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    reason = std::string(known ? kind_of(info.st_mode) : "of an unknown kind") + ", not a regular file";
    close(fd);
    return -1;
  }
  // Non-blocking mode was needed only for the open; the other status flags are kept.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

FILE* open_regular_stream(const char* path, std::string* why) {
  const int fd = open_regular_file(path, why);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "rb");
  // A failed fdopen leaves the descriptor with us; after success, fclose closes it too.
  if (!file) {
    if (why) *why = "can't be opened";
    close(fd);
  }
  return file;
}

// A folder keeps its own reason, "a folder, not a regular file".
std::string unreadable_picture(const std::string& open_problem) {
  return open_problem.empty() || open_problem == "missing" ? PICTURE_UNREADABLE : open_problem;
}

std::string regular_file_problem(const char* path) {
  std::string why;
  const int fd = open_regular_file(path, &why);
  if (fd >= 0) close(fd);
  return why;
}
