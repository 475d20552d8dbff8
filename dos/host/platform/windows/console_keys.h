// Console key events as the PC keyboard's keys: characters in UTF-8 (a
// pair of surrogates joined), and cursor and function keys as scan codes.
#pragma once

#include <windows.h>

#include <vector>

#include "dos/host/platform/console.h"

namespace dos::host::platform::windows {

class KeyEventReader {
  public:
    // The keys one event gives: none for a key released, a modifier alone
    // or a key the PC keyboard lacks; as many as the event repeats.
    std::vector<Key> keys_of(const KEY_EVENT_RECORD& event);

  private:
    wchar_t high_surrogate_ = 0;  // the first half of a character, waiting
};

}  // namespace dos::host::platform::windows
