// A laid-out installer on a SimMachine, for the installer's unit suites.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dos/sim/sim_machine.h"
#include "install/context.h"
#include "install/data_area.h"
#include "install/host/host_buffers.h"
#include "install/layout.h"

namespace install::testing {

// How a run ended; empty when the callable returned.
template <class F>
std::optional<dos::ProgramEnd> end_of(F&& run) {
    try {
        run();
    } catch (const dos::ProgramEnd& end) {
        return end;
    }
    return std::nullopt;
}

// The code a run ended with; empty when the callable returned.
template <class F>
std::optional<int> exit_code_of(F&& run) {
    const std::optional<dos::ProgramEnd> end = end_of(std::forward<F>(run));
    if (!end) return std::nullopt;
    return end->code;
}

class InstallTest : public ::testing::Test {
  protected:
    dos::SimMachine machine;
    std::unique_ptr<DataArea> data_storage = std::make_unique<DataArea>();
    DataArea& data = *data_storage;
    Layout layout = lay_out(data);
    std::unique_ptr<HostBuffers> buffers_storage = std::make_unique<HostBuffers>();
    LargeBuffers buffers = buffers_storage->views();
    std::unique_ptr<unpack::Unpacker> unpacker_storage = std::make_unique<unpack::Unpacker>();
    unpack::Unpacker& unpacker = *unpacker_storage;
    Context ctx{machine, data, layout, buffers, unpacker};

    // The stage after the system checks, where file failures are framed.
    void enter_file_stage() { data.set_byte(layout.exit_code, 2); }

    // Writes `bytes` and a NUL at `at`.
    void put_text(Ref at, std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            data.set_byte(static_cast<Ref>(at + i), static_cast<std::uint8_t>(bytes[i]));
        data.set_byte(static_cast<Ref>(at + bytes.size()), 0);
    }

    [[nodiscard]] std::string text_at(Ref at) const {
        return std::string(data.text(at), data.text_length(at));
    }
};

}  // namespace install::testing
