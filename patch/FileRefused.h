#pragma once

#include <stdexcept>

namespace colorsetup {

// A file this program will not take; the text says why, in the operator's terms.
class FileRefused : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace colorsetup
