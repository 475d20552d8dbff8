// The one kind of failure mkdisks reports: a sentence for the maintainer,
// printed after "mkdisks: " and ending the run with its status from the
// tools' table (EXIT_FAILED unless said otherwise).
#pragma once

#include <stdexcept>
#include <string>

#include "tools/exit_status.h"

namespace mkdisks {

class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& what, tools::ExitStatus status = tools::EXIT_FAILED)
        : std::runtime_error(what), status_(status) {}

    [[nodiscard]] tools::ExitStatus status() const { return status_; }

  private:
    tools::ExitStatus status_;
};

}  // namespace mkdisks
