#pragma once

#include <array>
#include <cerrno>
#include <ostream>

namespace colorsetup::testing {

// One kind of error the system can report for a file operation, with one
// error number that stands for it and the texts the operator must see.
struct DiskErrorClass {
  const char* name;
  int error;
  const char* errorName; // as the fault library takes it
  const char* textWhenReading;
  const char* textWhenCreating;
  const char* textWhenWriting;

  friend std::ostream& operator<<(std::ostream& out, const DiskErrorClass& errorClass) {
    return out << errorClass.name;
  }
};

// Every class of the disk's error mapping. A missing file is "not found"
// only to a reader: to a writer it is a broken disk. No room on the disk is
// "Too many files" while a file is created.
inline constexpr std::array<DiskErrorClass, 7> diskErrorClasses = {{
    {"notFound", ENOENT, "ENOENT", "File not found", "Disk Media Error", "Disk Media Error"},
    {"writeProtected", EROFS, "EROFS", "Disk Write Protect", "Disk Write Protect", "Disk Write Protect"},
    {"notReady", ENXIO, "ENXIO", "Disk not Ready", "Disk not Ready", "Disk not Ready"},
    {"mediaError", EIO, "EIO", "Disk Media Error", "Disk Media Error", "Disk Media Error"},
    {"tooManyFiles", EMFILE, "EMFILE", "Too many files", "Too many files", "Too many files"},
    {"diskFull", ENOSPC, "ENOSPC", "Disk full", "Too many files", "Disk full"},
    {"quotaFull", EDQUOT, "EDQUOT", "Disk full", "Too many files", "Disk full"},
}};

} // namespace colorsetup::testing
