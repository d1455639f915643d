/*
 * Reads a file into a string byte for byte, by streaming its buffer into memory.
 */
#include "readWhole.h"

#include <fstream>
#include <sstream>

namespace colorsetup::bench {

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace colorsetup::bench
