// The wiring of install/main.cpp, for a machine the caller brings.
#include "install/installer.h"

#include <memory>

#include "install/context.h"
#include "install/layout.h"
#include "install/main_sequence.h"

namespace install {

void run_installer(dos::Machine& machine) {
    const auto data = std::make_unique<DataArea>();
    const Layout layout = lay_out(*data);
    const auto buffers = std::make_unique<LargeBuffers>();
    const auto unpacker = std::make_unique<unpack::Unpacker>();
    Context ctx{machine, *data, layout, *buffers, *unpacker};
    run_install(ctx);
}

}  // namespace install
