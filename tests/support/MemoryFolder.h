#pragma once

#include "ports/Failure.h"
#include "posix/Folder.h"
#include "posix/spellingsOf.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace colorsetup::testing {

// A folder held in memory, as a file system that tells letter case apart or
// as one that folds it. Folding, a name finds the entry of any spelling, and
// a file put under a name that finds one keeps that entry's spelling, as
// case-preserving file systems do. Any call of an operation can be made to
// fail, and the changes are logged in order.
class MemoryFolder : public Folder {
public:
  using Bytes = std::vector<std::uint8_t>;
  static constexpr unsigned newFilePermissions = 0644;

  explicit MemoryFolder(bool foldsCase) : foldsCase_(foldsCase) {}

  void addFile(const std::string& name, Bytes bytes, unsigned permissions = newFilePermissions) {
    entries_[name] = {FolderEntry::Kind::file, permissions, std::move(bytes)};
  }
  void addFolder(const std::string& name) { entries_[name] = {FolderEntry::Kind::folder, 0755, {}}; }

  // The bytes and permissions of the file that `name` finds.
  [[nodiscard]] std::optional<std::pair<Bytes, unsigned>> file(const std::string& name) const {
    const auto found = find(name);
    if (found == entries_.end()) {
      return std::nullopt;
    }
    return std::pair{found->second.bytes, found->second.permissions};
  }

  // The `call`-th call of `operation` (counted from 1) fails with `text`.
  // Operations: create, write, permissions, flush, place, spellings, entry,
  // remove, openForSync, sync.
  void fail(const std::string& operation, int call, std::string text) { faults_[{operation, call}] = std::move(text); }

  [[nodiscard]] const std::vector<std::string>& log() const { return log_; }

  std::unique_ptr<NewFile> createFile(const std::string& /*name*/) override {
    raiseIfChosen("create");
    return std::make_unique<File>(*this);
  }

  // Every entry's name, sorted.
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const auto& stored : entries_) {
      names.push_back(stored.first);
    }
    return names;
  }

  std::vector<std::string> spellings(const std::string& name) override {
    raiseIfChosen("spellings");
    return spellingsOf(name, names());
  }

  std::optional<FolderEntry> entry(const std::string& name, DiskAccess /*access*/) override {
    raiseIfChosen("entry");
    const auto found = find(name);
    if (found == entries_.end()) {
      return std::nullopt;
    }
    return FolderEntry{found->second.kind, found->second.permissions};
  }

  void remove(const std::string& name) override {
    raiseIfChosen("remove");
    const auto found = find(name);
    if (found == entries_.end()) {
      return;
    }
    if (found->second.kind == FolderEntry::Kind::folder) {
      throw Failure(failureText::diskMediaError);
    }
    log_.push_back("remove " + found->first);
    entries_.erase(found);
  }

  void openForSync() override { raiseIfChosen("openForSync"); }

  void sync() override {
    raiseIfChosen("sync");
    log_.emplace_back("sync");
  }

private:
  struct Stored {
    FolderEntry::Kind kind = FolderEntry::Kind::file;
    unsigned permissions = newFilePermissions;
    Bytes bytes;
  };

  // Has no name until it is in place, so a file dropped before leaves nothing.
  class File : public NewFile {
  public:
    explicit File(MemoryFolder& folder) : folder_(folder) {}

    void write(std::span<const std::uint8_t> bytes) override {
      folder_.raiseIfChosen("write");
      bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    void setPermissions(unsigned permissions) override {
      folder_.raiseIfChosen("permissions");
      permissions_ = permissions;
    }
    void flush() override {
      folder_.raiseIfChosen("flush");
      folder_.log_.emplace_back("flush");
    }
    void placeAs(const std::string& name) override {
      folder_.raiseIfChosen("place");
      const auto found = folder_.find(name);
      if (found != folder_.entries_.end() && found->second.kind == FolderEntry::Kind::folder) {
        throw Failure(failureText::diskMediaError);
      }
      const std::string spelling = found != folder_.entries_.end() ? found->first : name;
      folder_.entries_[spelling] = {FolderEntry::Kind::file, permissions_, bytes_};
      folder_.log_.push_back("place " + spelling);
    }

  private:
    MemoryFolder& folder_;
    Bytes bytes_;
    unsigned permissions_ = newFilePermissions;
  };

  static std::string folded(const std::string& name) {
    std::string result(name);
    std::ranges::transform(result, result.begin(),
                           [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return result;
  }

  [[nodiscard]] std::map<std::string, Stored>::const_iterator find(const std::string& name) const {
    if (!foldsCase_) {
      return entries_.find(name);
    }
    return std::ranges::find_if(entries_, [&](const auto& stored) { return folded(stored.first) == folded(name); });
  }

  [[nodiscard]] std::map<std::string, Stored>::iterator find(const std::string& name) {
    const auto found = std::as_const(*this).find(name);
    return entries_.erase(found, found);
  }

  void raiseIfChosen(const std::string& operation) {
    const auto fault = faults_.find({operation, ++calls_[operation]});
    if (fault != faults_.end()) {
      throw Failure(fault->second);
    }
  }

  bool foldsCase_;
  std::map<std::string, Stored> entries_;
  std::map<std::pair<std::string, int>, std::string> faults_;
  std::map<std::string, int> calls_;
  std::vector<std::string> log_;
};

} // namespace colorsetup::testing
