#pragma once

#include "ports/Disk.h"
#include "ports/Failure.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace colorsetup::testing {

// A default drive held in memory. Names match without regard to case, as on
// the real drive. A test can make one chosen call of an operation fail with a
// chosen text, and can see whether a replacement is still pending: created,
// not committed and not yet discarded.
class MemoryDisk : public Disk {
public:
  using Bytes = std::vector<std::uint8_t>;

  // Stores a file under exactly this spelling, replacing one of the same spelling.
  void addFile(std::string_view name, Bytes bytes) { files_[std::string(name)] = std::move(bytes); }

  // The file of that name in any letter case, the exact spelling first.
  [[nodiscard]] std::optional<Bytes> file(std::string_view name) const {
    const auto found = find(name);
    if (found == files_.end()) {
      return std::nullopt;
    }
    return found->second;
  }

  // Every stored spelling, sorted.
  [[nodiscard]] std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : files_) {
      names.push_back(entry.first);
    }
    return names;
  }

  // `name` becomes the same file as `other`, as a link makes it.
  void linkFiles(std::string_view name, std::string_view other) { links_.emplace(lowered(name), lowered(other)); }

  // The `call`-th probe of `name` (counted from 1, in any letter case) fails.
  void failProbe(std::string_view name, int call, std::string text) {
    faults_[{"probe " + lowered(name), call}] = std::move(text);
  }
  // The `call`-th read of `name` (counted from 1, in any letter case) fails.
  void failRead(std::string_view name, int call, std::string text) {
    faults_[{"read " + lowered(name), call}] = std::move(text);
  }
  // The `call`-th replacement created (counted from 1) fails to be created.
  void failCreate(int call, std::string text) { faults_[{"create", call}] = std::move(text); }
  // Writing record number `record` (0, 1, ... within its file) fails: the
  // write that starts inside it.
  void failRecord(int record, std::string text) { faults_[{"record", record}] = std::move(text); }
  // The `call`-th commit (counted from 1) fails.
  void failCommit(int call, std::string text) { faults_[{"commit", call}] = std::move(text); }

  // How many files have been read, whole or in part; probes do not count.
  [[nodiscard]] int reads() const {
    int count = 0;
    for (const auto& [operation, calls] : calls_) {
      count += operation.starts_with("read ") ? calls : 0;
    }
    return count;
  }

  // Replacements created and neither committed nor destroyed yet.
  [[nodiscard]] int pendingReplacements() const { return pending_; }

  void probeFile(std::string_view name) override {
    raiseIfChosen("probe " + lowered(name), ++calls_["probe " + lowered(name)]);
    if (find(name) == files_.end()) {
      throw Failure(failureText::fileNotFound);
    }
  }

  Bytes readFile(std::string_view name, std::size_t limit) override {
    raiseIfChosen("read " + lowered(name), ++calls_["read " + lowered(name)]);
    const auto found = find(name);
    if (found == files_.end()) {
      throw Failure(failureText::fileNotFound);
    }
    return {found->second.begin(),
            found->second.begin() + static_cast<std::ptrdiff_t>(std::min(limit, found->second.size()))};
  }

  std::unique_ptr<ReplacementFile> createReplacement(std::string_view name) override {
    raiseIfChosen("create", ++calls_["create"]);
    return std::make_unique<Replacement>(*this, std::string(name));
  }

  bool sameFile(std::string_view name, std::string_view replaced) override {
    return links_.contains({lowered(name), lowered(replaced)}) || links_.contains({lowered(replaced), lowered(name)});
  }

private:
  class Replacement : public ReplacementFile {
  public:
    Replacement(MemoryDisk& disk, std::string name) : disk_(disk), name_(std::move(name)) { ++disk_.pending_; }
    ~Replacement() override {
      if (!committed_) {
        --disk_.pending_;
      }
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    Replacement(Replacement&&) = delete;
    Replacement& operator=(Replacement&&) = delete;

    // A fault chosen for a record meets the write that starts in it.
    void writeBytes(std::span<const std::uint8_t> bytes) override {
      requireUncommitted();
      disk_.raiseIfChosen("record", static_cast<int>(bytes_.size() / recordSize));
      bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }

    void commit() override {
      requireUncommitted();
      disk_.raiseIfChosen("commit", ++disk_.calls_["commit"]);
      std::erase_if(disk_.files_, [this](const auto& entry) { return lowered(entry.first) == lowered(name_); });
      disk_.files_[name_] = bytes_;
      committed_ = true;
      --disk_.pending_;
    }

  private:
    void requireUncommitted() const {
      if (committed_) {
        throw std::logic_error("MemoryDisk: a replacement was used after its commit");
      }
    }

    MemoryDisk& disk_;
    std::string name_;
    Bytes bytes_;
    bool committed_ = false;
  };

  static std::string lowered(std::string_view name) {
    std::string result(name);
    std::ranges::transform(result, result.begin(),
                           [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return result;
  }

  [[nodiscard]] std::map<std::string, Bytes>::const_iterator find(std::string_view name) const {
    const auto exact = files_.find(std::string(name));
    if (exact != files_.end()) {
      return exact;
    }
    return std::ranges::find_if(files_, [&](const auto& entry) { return lowered(entry.first) == lowered(name); });
  }

  void raiseIfChosen(const std::string& operation, int call) const {
    const auto fault = faults_.find({operation, call});
    if (fault != faults_.end()) {
      throw Failure(fault->second);
    }
  }

  std::map<std::string, Bytes> files_;
  std::map<std::pair<std::string, int>, std::string> faults_;
  std::map<std::string, int> calls_;
  std::set<std::pair<std::string, std::string>> links_;
  int pending_ = 0;
};

} // namespace colorsetup::testing
