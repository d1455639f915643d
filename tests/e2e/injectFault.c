// Preloaded into the program under test, this makes one chosen call of the C
// library fail with a chosen error, so that the real disk code meets a real
// error from the system. The fault is named in the environment:
//
//   COLORSETUP_FAULT=CALL:N:ERROR[:WORD]
//
// CALL is a family of calls: open (open, openat), read, write, fsync (fsync,
// fdatasync), chmod (fchmod), tcsetattr, close, link (link, linkat: the new name counts),
// rename (rename, renameat, renameat2), unlink (unlink, unlinkat), stat (stat,
// lstat, fstat, fstatat), opendir, readdir. Only calls on a path whose last
// part contains WORD without regard to case count, or on a descriptor or
// directory that such a path opened; WORD is "newcolor.in" when not given,
// which also takes in the temporary file beside it, and keeps the terminal's
// reads and writes out of the count. An unnamed file (O_TMPFILE) counts as one
// of WORD's name, for it has no name of its own until it is linked in. The N-th call that counts,
// from 1, fails with ERROR (ENOSPC, EIO, ...) and does nothing else, except a
// close, which closes all the same as Linux does. Every other call goes
// through unchanged. ERROR may also name a signal (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM):
// the N-th call then raises it and, should the process live on, goes through.
// tcsetattr counts every call, whatever WORD says: the terminal is not opened
// by a name. A fault that cannot be read ends the process at once with status
// 125, so that a mistyped fault never passes for a clean run.
//
// COLORSETUP_FAULT_LOG, when set, names a file that gets the fault's line
// each time it is injected, so that a test can tell a fault the program
// shrugged off from one that never came.

#include "preloadCalls.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

enum { trackedDescriptors = 1024, trackedDirectories = 16, nameCapacity = 64 };

static struct {
  const char* setting;
  int log;
  char call[nameCapacity];
  long failingCall;
  int error;
  int signal;
  char word[nameCapacity];
  long callsSeen;
} fault;

static unsigned char descriptorMatches[trackedDescriptors];
static DIR* directoryMatches[trackedDirectories];

static const struct {
  const char* name;
  int error;
} errorNames[] = {
    {"ENOENT", ENOENT}, {"EROFS", EROFS},   {"EACCES", EACCES}, {"EPERM", EPERM},         {"ENOSPC", ENOSPC},
    {"EDQUOT", EDQUOT}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE}, {"ENXIO", ENXIO},         {"ENODEV", ENODEV},
    {"EIO", EIO},       {"EISDIR", EISDIR}, {"EINTR", EINTR},   {"ENOMEDIUM", ENOMEDIUM}, {"EOPNOTSUPP", EOPNOTSUPP},
};

_Noreturn static void refuse(const char* why, const char* setting) {
  (void)fprintf(stderr, "injectFault: %s: COLORSETUP_FAULT=%s\n", why, setting);
  _exit(125);
}

static const struct {
  const char* name;
  int signal;
} signalNames[] = {
    {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGUSR1", SIGUSR1}, {"SIGALRM", SIGALRM}};

static int signalNamed(const char* name) {
  for (size_t i = 0; i < sizeof signalNames / sizeof signalNames[0]; ++i) {
    if (strcmp(signalNames[i].name, name) == 0) {
      return signalNames[i].signal;
    }
  }
  return 0;
}

static int errorNamed(const char* name) {
  for (size_t i = 0; i < sizeof errorNames / sizeof errorNames[0]; ++i) {
    if (strcmp(errorNames[i].name, name) == 0) {
      return errorNames[i].error;
    }
  }
  return 0;
}

// Copies the field that starts at `from` into `into`; the next field, or
// NULL after the last one.
static const char* takeField(const char* from, char* into, const char* setting) {
  const size_t length = strcspn(from, ":");
  if (length == 0 || length >= nameCapacity) {
    refuse("a field empty or too long", setting);
  }
  for (size_t i = 0; i < length; ++i) {
    into[i] = from[i];
  }
  into[length] = '\0';
  return from[length] == ':' ? from + length + 1 : NULL;
}

__attribute__((constructor)) static void readFault(void) {
  const char* setting = getenv("COLORSETUP_FAULT");
  if (setting == NULL) {
    return;
  }
  fault.setting = setting;
  // Opened while no fault is set yet, so that this open is not counted.
  const char* log = getenv("COLORSETUP_FAULT_LOG");
  fault.log = log != NULL ? open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  char number[nameCapacity] = "";
  char errorName[nameCapacity] = "";
  const char* next = takeField(setting, fault.call, setting);
  next = next != NULL ? takeField(next, number, setting) : NULL;
  if (next == NULL) {
    refuse("not CALL:N:ERROR[:WORD]", setting);
  }
  next = takeField(next, errorName, setting);
  if (next != NULL && takeField(next, fault.word, setting) != NULL) {
    refuse("more than four fields", setting);
  }
  if (next == NULL) {
    takeField("newcolor.in", fault.word, setting);
  }
  char* end = NULL;
  fault.failingCall = strtol(number, &end, 10);
  if (*end != '\0' || fault.failingCall < 1) {
    refuse("N is not a call number from 1", setting);
  }
  fault.error = errorNamed(errorName);
  fault.signal = signalNamed(errorName);
  if (fault.error == 0 && fault.signal == 0) {
    refuse("unknown error or signal name", setting);
  }
}

static int faultSet(void) {
  return fault.error != 0 || fault.signal != 0;
}

static int pathMatches(const char* path) {
  if (path == NULL || !faultSet()) {
    return 0;
  }
  const char* slash = strrchr(path, '/');
  return strcasestr(slash != NULL ? slash + 1 : path, fault.word) != NULL;
}

static int descriptorMatchesFault(int descriptor) {
  return descriptor >= 0 && descriptor < trackedDescriptors && descriptorMatches[descriptor];
}

static void noteDescriptor(int descriptor, int matches) {
  if (descriptor >= 0 && descriptor < trackedDescriptors) {
    descriptorMatches[descriptor] = (unsigned char)matches;
  }
}

static int directoryMatchesFault(const DIR* directory) {
  for (int i = 0; directory != NULL && i < trackedDirectories; ++i) {
    if (directoryMatches[i] == directory) {
      return 1;
    }
  }
  return 0;
}

static void noteDirectory(DIR* directory, DIR* replaced) {
  for (int i = 0; i < trackedDirectories; ++i) {
    if (directoryMatches[i] == replaced) {
      directoryMatches[i] = directory;
      return;
    }
  }
}

// True when this call is the one to fail; errno is then set. A signal is
// raised instead, and the call goes through.
static int failsNow(const char* call, int matches) {
  if (!matches || strcmp(call, fault.call) != 0 || ++fault.callsSeen != fault.failingCall) {
    return 0;
  }
  if (fault.log >= 0) {
    (void)dprintf(fault.log, "%s\n", fault.setting);
  }
  if (fault.signal != 0) {
    (void)raise(fault.signal);
    return 0;
  }
  errno = fault.error;
  return 1;
}

// The exported calls of one family share one counted body, so that a call
// counts once however it came in.

static int openCounted(int directory, const char* path, int flags, mode_t mode) {
  static int (*real)(int, const char*, int, ...);
  RESOLVE(real, "openat");
  const int matches = (faultSet() && (flags & O_TMPFILE) == O_TMPFILE) || pathMatches(path);
  if (failsNow("open", matches)) {
    return -1;
  }
  const int descriptor = real(directory, path, flags, mode);
  noteDescriptor(descriptor, matches);
  return descriptor;
}

int openat(int directory, const char* path, int flags, ...) {
  TAKE_MODE(flags, mode);
  return openCounted(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  TAKE_MODE(flags, mode);
  return openCounted(directory, path, flags, mode);
}

int open(const char* path, int flags, ...) {
  TAKE_MODE(flags, mode);
  return openCounted(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  TAKE_MODE(flags, mode);
  return openCounted(AT_FDCWD, path, flags, mode);
}

ssize_t read(int descriptor, void* buffer, size_t count) {
  static ssize_t (*real)(int, void*, size_t);
  RESOLVE(real, "read");
  return failsNow("read", descriptorMatchesFault(descriptor)) ? -1 : real(descriptor, buffer, count);
}

ssize_t write(int descriptor, const void* buffer, size_t count) {
  static ssize_t (*real)(int, const void*, size_t);
  RESOLVE(real, "write");
  return failsNow("write", descriptorMatchesFault(descriptor)) ? -1 : real(descriptor, buffer, count);
}

int fsync(int descriptor) {
  static int (*real)(int);
  RESOLVE(real, "fsync");
  return failsNow("fsync", descriptorMatchesFault(descriptor)) ? -1 : real(descriptor);
}

int fdatasync(int descriptor) {
  static int (*real)(int);
  RESOLVE(real, "fdatasync");
  return failsNow("fsync", descriptorMatchesFault(descriptor)) ? -1 : real(descriptor);
}

int tcsetattr(int descriptor, int when, const struct termios* settings) {
  static int (*real)(int, int, const struct termios*);
  RESOLVE(real, "tcsetattr");
  return failsNow("tcsetattr", faultSet()) ? -1 : real(descriptor, when, settings);
}

int fchmod(int descriptor, mode_t mode) {
  static int (*real)(int, mode_t);
  RESOLVE(real, "fchmod");
  return failsNow("chmod", descriptorMatchesFault(descriptor)) ? -1 : real(descriptor, mode);
}

int close(int descriptor) {
  static int (*real)(int);
  RESOLVE(real, "close");
  const int matches = descriptorMatchesFault(descriptor);
  noteDescriptor(descriptor, 0);
  const int result = real(descriptor);
  return failsNow("close", matches) ? -1 : result;
}

static int linkCounted(int oldDirectory, const char* oldPath, int newDirectory, const char* newPath, int flags) {
  static int (*real)(int, const char*, int, const char*, int);
  RESOLVE(real, "linkat");
  return failsNow("link", pathMatches(newPath)) ? -1 : real(oldDirectory, oldPath, newDirectory, newPath, flags);
}

int linkat(int oldDirectory, const char* oldPath, int newDirectory, const char* newPath, int flags) {
  return linkCounted(oldDirectory, oldPath, newDirectory, newPath, flags);
}

int link(const char* oldPath, const char* newPath) {
  return linkCounted(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0);
}

static int renameCounted(int oldDirectory, const char* oldPath, int newDirectory, const char* newPath,
                         unsigned int flags) {
  static int (*real)(int, const char*, int, const char*, unsigned int);
  RESOLVE(real, "renameat2");
  return failsNow("rename", pathMatches(oldPath) || pathMatches(newPath))
             ? -1
             : real(oldDirectory, oldPath, newDirectory, newPath, flags);
}

int renameat2(int oldDirectory, const char* oldPath, int newDirectory, const char* newPath, unsigned int flags) {
  return renameCounted(oldDirectory, oldPath, newDirectory, newPath, flags);
}

int renameat(int oldDirectory, const char* oldPath, int newDirectory, const char* newPath) {
  return renameCounted(oldDirectory, oldPath, newDirectory, newPath, 0);
}

int rename(const char* oldPath, const char* newPath) {
  return renameCounted(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0);
}

static int unlinkCounted(int directory, const char* path, int flags) {
  static int (*real)(int, const char*, int);
  RESOLVE(real, "unlinkat");
  return failsNow("unlink", pathMatches(path)) ? -1 : real(directory, path, flags);
}

int unlinkat(int directory, const char* path, int flags) {
  return unlinkCounted(directory, path, flags);
}

int unlink(const char* path) {
  return unlinkCounted(AT_FDCWD, path, 0);
}

static int statCounted(int directory, const char* path, struct stat* status, int flags) {
  static int (*real)(int, const char*, struct stat*, int);
  RESOLVE(real, "fstatat");
  return failsNow("stat", pathMatches(path)) ? -1 : real(directory, path, status, flags);
}

int fstatat(int directory, const char* path, struct stat* status, int flags) {
  return statCounted(directory, path, status, flags);
}

int stat(const char* path, struct stat* status) {
  return statCounted(AT_FDCWD, path, status, 0);
}

int lstat(const char* path, struct stat* status) {
  return statCounted(AT_FDCWD, path, status, AT_SYMLINK_NOFOLLOW);
}

int fstat(int descriptor, struct stat* status) {
  static int (*real)(int, struct stat*);
  RESOLVE(real, "fstat");
  return failsNow("stat", descriptorMatchesFault(descriptor)) ? -1 : real(descriptor, status);
}

DIR* opendir(const char* path) {
  static DIR* (*real)(const char*);
  RESOLVE(real, "opendir");
  const int matches = pathMatches(path);
  if (failsNow("opendir", matches)) {
    return NULL;
  }
  DIR* directory = real(path);
  if (matches && directory != NULL) {
    noteDirectory(directory, NULL);
  }
  return directory;
}

struct dirent* readdir(DIR* directory) {
  static struct dirent* (*real)(DIR*);
  RESOLVE(real, "readdir");
  return failsNow("readdir", directoryMatchesFault(directory)) ? NULL : real(directory);
}

int closedir(DIR* directory) {
  static int (*real)(DIR*);
  RESOLVE(real, "closedir");
  if (directoryMatchesFault(directory)) {
    noteDirectory(NULL, directory);
  }
  return real(directory);
}
