#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace colorsetup::testing {

// Builds the locale `name` ("tr_TR.ISO-8859-9": the source, a dot, the
// character set) from the system's locale sources into `folder`, which
// LOCPATH can then name. False where localedef cannot build it, as without
// the locales package.
inline bool buildLocale(const std::filesystem::path& folder, const std::string& name) {
  const std::size_t dot = name.find('.');
  const std::string command = "localedef -i " + name.substr(0, dot) + " -f " + name.substr(dot + 1) + " '" +
                              (folder / name).string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0; // NOLINT(cert-env33-c,concurrency-mt-unsafe): a fixed command
}

} // namespace colorsetup::testing
