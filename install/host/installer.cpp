// The installer wired to a machine the caller brings: its data area, its
// layout, the host's large buffers and the unpacker. korval-install and
// the kit's tools start it the same way.
#include "install/installer.h"

#include <memory>

#include "install/context.h"
#include "install/host/host_buffers.h"
#include "install/layout.h"
#include "install/main_sequence.h"

namespace install {

void run_installer(dos::Machine& machine) {
    const auto data = std::make_unique<DataArea>();
    const Layout layout = lay_out(*data);
    const auto storage = std::make_unique<HostBuffers>();
    LargeBuffers buffers = storage->views();
    const auto unpacker = std::make_unique<unpack::Unpacker>();
    Context ctx{machine, *data, layout, buffers, *unpacker};
    run_install(ctx);
}

}  // namespace install
