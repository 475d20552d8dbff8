// A machine for the installer's tests that offers bulk paths, so that the
// host build's stages move their data in bulk on it: those of the machine
// it forwards to, or where that one has none (the simulated PC), the bulk
// paths as that machine's DOS calls.
#pragma once

#include <cstdint>
#include <span>

#include "dos/host/bulk/block_pieces.h"
#include "dos/host/bulk/bulk_io.h"
#include "dos/machine.h"

namespace install::testing {

// Forwarding: a ForwardingMachine (or a class derived from one) built from
// the inner machine.
template <class Forwarding>
class WithBulkPaths : public Forwarding, public dos::host::BulkIo {
  public:
    explicit WithBulkPaths(dos::Machine& inner)
        : Forwarding(inner), inner_(inner), below_(dos::host::bulk_io_of(inner)) {}

    dos::host::BlockRead read_block(std::uint16_t handle, std::span<std::uint8_t> buffer) override {
        return below_ != nullptr ? below_->read_block(handle, buffer)
                                 : dos::host::read_block_of(inner_, handle, buffer);
    }
    dos::host::BlockWrite write_block(std::uint16_t handle, std::span<const std::uint8_t> bytes) override {
        return below_ != nullptr ? below_->write_block(handle, bytes)
                                 : dos::host::write_block_of(inner_, handle, bytes);
    }
    dos::host::BlockRead read_to_end(std::uint16_t handle, std::span<std::uint8_t> buffer,
                                     dos::host::BlockSink& sink) override {
        return below_ != nullptr ? below_->read_to_end(handle, buffer, sink)
                                 : dos::host::read_to_end_of(inner_, handle, buffer, sink);
    }
    dos::host::BlockCopy copy_blocks(std::uint16_t from, std::uint16_t to,
                                     std::span<std::uint8_t> buffer) override {
        return below_ != nullptr ? below_->copy_blocks(from, to, buffer)
                                 : dos::host::copy_blocks_of(inner_, from, to, buffer);
    }

  protected:
    dos::Machine& inner_;
    dos::host::BulkIo* below_;
};

}  // namespace install::testing
