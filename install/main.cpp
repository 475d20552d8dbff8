// Wires the installer to the host: the machine, its data area and buffers.
#include <memory>

#include "dos/host/host_machine.h"
#include "install/context.h"
#include "install/layout.h"
#include "install/main_sequence.h"

int main(int argc, char** argv) {
    // The arguments only reach the machine; the installer reads none.
    const std::unique_ptr<dos::HostMachine> machine = dos::HostMachine::start(argc, argv);
    const auto data = std::make_unique<install::DataArea>();
    const install::Layout layout = install::lay_out(*data);
    const auto buffers = std::make_unique<install::LargeBuffers>();
    const auto unpacker = std::make_unique<unpack::Unpacker>();
    install::Context ctx{*machine, *data, layout, *buffers, *unpacker};
    install::run_install(ctx);
}
