#include "posix/diskFailure.h"

#include <cerrno>

namespace colorsetup {

Failure diskFailure(int error, DiskAccess access) {
  switch (error) {
  case ENOENT:
    return Failure(access == DiskAccess::reading ? failureText::fileNotFound : failureText::diskMediaError);
  case EROFS:
  case EACCES:
  case EPERM:
    return Failure(failureText::diskWriteProtect);
  case ENOSPC:
  case EDQUOT:
    return Failure(access == DiskAccess::creating ? failureText::tooManyFiles : failureText::diskFull);
  case EFBIG: // a limit on the size of files leaves the disk no room for this one
    return Failure(failureText::diskFull);
  case EMFILE:
  case ENFILE:
    return Failure(failureText::tooManyFiles);
  case ENXIO:
  case ENODEV:
  case ENOMEDIUM:
    return Failure(failureText::diskNotReady);
  default:
    return Failure(failureText::diskMediaError);
  }
}

} // namespace colorsetup
