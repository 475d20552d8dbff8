#include "dos/host/terminal/notices.h"

#include <string>

#include "dos/host/platform/console.h"
#include "dos/host/terminal/console_out.h"

namespace dos::host {

void show_beside_screen(platform::Stream error, std::string_view title, std::string_view line) {
    if (platform::is_terminal(error)) {
        platform::set_window_title(error, title);
        return;
    }
    write_all(error, std::string(line) + "\n");
}

}  // namespace dos::host
