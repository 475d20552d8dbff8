#include "diskcheck/banner.h"

#include "diskcheck/messages.h"

namespace diskcheck {

void print_banner(Console& console) { console.text(messages::BANNER); }

}  // namespace diskcheck
