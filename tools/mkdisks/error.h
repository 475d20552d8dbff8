// The one kind of failure mkdisks reports: a sentence for the maintainer,
// printed after "mkdisks: " and ending the run with status 1.
#pragma once

#include <stdexcept>

namespace mkdisks {

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace mkdisks
