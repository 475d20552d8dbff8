// A command line mkdisks cannot follow: reported with the usage text.
#pragma once

#include <stdexcept>

namespace mkdisks {

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace mkdisks
