/*
 * Gives the always-inlined take_from() an ordinary function body for OutputWindow.
 */
#include "unpack/run_layer.h"

namespace unpack {

std::size_t RunLayer::take(ConstBuffer bytes, OutputWindow& out, RunSignal& signal) {
    return take_from(bytes, out, signal);
}

}  // namespace unpack
