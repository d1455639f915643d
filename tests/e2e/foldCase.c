// Preloaded into the program under test, this makes the working directory
// behave as a folder on a file system that folds letter case (FAT, SMB) and
// that may be entered and written but not listed: a name without a folder in
// it finds the entry of any spelling, a file put under such a name keeps the
// entry's spelling, and opening "." to read it fails with EACCES. The real
// folder stays listable, so the library itself finds the spelling that
// stands, and the test looks at the folder afterwards as it is.

#include "preloadCalls.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

enum { nameCapacity = 256 };

static int inWorkingDirectory(int directory, const char* path) {
  return directory == AT_FDCWD && path != NULL && strchr(path, '/') == NULL && strcmp(path, ".") != 0 &&
         strcmp(path, "..") != 0;
}

static DIR* (*realOpendir)(const char*);

// The spelling that stands for `path`, copied into `into`; `path` itself
// where none does.
static const char* standingSpelling(int directory, const char* path, char* into) {
  if (!inWorkingDirectory(directory, path)) {
    return path;
  }
  RESOLVE(realOpendir, "opendir");
  DIR* const folder = realOpendir(".");
  if (folder == NULL) {
    return path;
  }
  const char* found = path;
  const struct dirent* entry;
  while ((entry = readdir(folder)) != NULL) {
    if (strcasecmp(entry->d_name, path) == 0 && strlen(entry->d_name) < nameCapacity) {
      strcpy(into, entry->d_name);
      found = into;
      break;
    }
  }
  closedir(folder);
  return found;
}

DIR* opendir(const char* path) {
  if (strcmp(path, ".") == 0) {
    errno = EACCES;
    return NULL;
  }
  RESOLVE(realOpendir, "opendir");
  return realOpendir(path);
}

static int openFolded(int directory, const char* path, int flags, mode_t mode) {
  static int (*real)(int, const char*, int, ...);
  RESOLVE(real, "openat");
  if (directory == AT_FDCWD && strcmp(path, ".") == 0 && (flags & O_ACCMODE) == O_RDONLY) {
    errno = EACCES;
    return -1;
  }
  char spelling[nameCapacity];
  return real(directory, standingSpelling(directory, path, spelling), flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  TAKE_MODE(flags, mode);
  return openFolded(directory, path, flags, mode);
}

int open(const char* path, int flags, ...) {
  TAKE_MODE(flags, mode);
  return openFolded(AT_FDCWD, path, flags, mode);
}

int fstatat(int directory, const char* path, struct stat* status, int flags) {
  static int (*real)(int, const char*, struct stat*, int);
  RESOLVE(real, "fstatat");
  char spelling[nameCapacity];
  return real(directory, standingSpelling(directory, path, spelling), status, flags);
}

int stat(const char* path, struct stat* status) {
  return fstatat(AT_FDCWD, path, status, 0);
}

int lstat(const char* path, struct stat* status) {
  return fstatat(AT_FDCWD, path, status, AT_SYMLINK_NOFOLLOW);
}

int unlinkat(int directory, const char* path, int flags) {
  static int (*real)(int, const char*, int);
  RESOLVE(real, "unlinkat");
  char spelling[nameCapacity];
  return real(directory, standingSpelling(directory, path, spelling), flags);
}

int unlink(const char* path) {
  return unlinkat(AT_FDCWD, path, 0);
}

// A call that takes two names folds each into a place of its own.
int renameat2(int oldDirectory, const char* oldPath, int newDirectory, const char* newPath, unsigned int flags) {
  static int (*real)(int, const char*, int, const char*, unsigned int);
  RESOLVE(real, "renameat2");
  char oldSpelling[nameCapacity];
  char newSpelling[nameCapacity];
  return real(oldDirectory, standingSpelling(oldDirectory, oldPath, oldSpelling), newDirectory,
              standingSpelling(newDirectory, newPath, newSpelling), flags);
}

int renameat(int oldDirectory, const char* oldPath, int newDirectory, const char* newPath) {
  return renameat2(oldDirectory, oldPath, newDirectory, newPath, 0);
}

int rename(const char* oldPath, const char* newPath) {
  return renameat2(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0);
}

int linkat(int oldDirectory, const char* oldPath, int newDirectory, const char* newPath, int flags) {
  static int (*real)(int, const char*, int, const char*, int);
  RESOLVE(real, "linkat");
  char oldSpelling[nameCapacity];
  char newSpelling[nameCapacity];
  return real(oldDirectory, standingSpelling(oldDirectory, oldPath, oldSpelling), newDirectory,
              standingSpelling(newDirectory, newPath, newSpelling), flags);
}

int link(const char* oldPath, const char* newPath) {
  return linkat(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0);
}
