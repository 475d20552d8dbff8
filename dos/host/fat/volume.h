// A FAT12/FAT16 volume on a block device: directories, files and free
// space as DOS keeps them. A damaged disk gives DOS errors: a chain that
// loops, leaves the data area or crosses another file's chain is a read
// (or write) fault on that file, never a hang, and is never freed into
// another file's clusters.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/host/fat/block_device.h"
#include "dos/host/fat/dir_entry.h"
#include "dos/host/fat/fat_table.h"
#include "dos/host/fat/geometry.h"
#include "dos/machine.h"

namespace dos::fat {

// A directory of the volume: 0 is the root.
struct Dir {
    std::uint32_t cluster = 0;
    friend bool operator==(Dir, Dir) = default;
};

// A live directory entry and where it is kept.
struct Entry {
    DirEntry entry;
    Dir parent;
    std::uint64_t slot = 0;  // image offset of its 32 bytes
};

template <class T>
struct Answer {
    std::uint16_t error = 0;  // a DOS error code, 0 on success
    T value{};
    [[nodiscard]] bool ok() const { return error == 0; }
};

// An open file. Handles onto the same entry share one.
struct File {
    std::uint64_t slot = 0;
    RawName name{};  // the entry's, to tell it from another program's in its slot
    std::uint32_t size = 0;
    std::vector<std::uint32_t> clusters;
    // How many of clusters the FAT chains from the first: those grown
    // since are linked when the file is stored, after their own entries.
    std::size_t linked = 0;
    bool broken = false;  // its chain cannot be trusted: reads and writes fault
};

// DOS date and time words for new and written entries.
struct Stamp {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

// Writes are ordered so that a crash at any point leaves at most the file
// being written too short or lost, and clusters lost: data, then the FAT
// (new clusters before the link to them), then the directory entry; and
// for a cut or a delete the entry first, then the FAT.
//
// Another program may write the image too (mtools takes no lock). As DOS
// checks a disk for a change before it trusts its buffers, every change
// here first makes sure that the FAT it holds and the entries of its open
// files are still the disk's: always at the first change, after a wait for
// a key, and whenever the image file's size or modification time is not
// what the last change left. A FAT another program changed is read afresh
// (its files are kept); an open file whose entry or chain it changed can no
// longer be read or written; an image whose size it changed is not written
// again. Nothing is ever written from a stale FAT.
class Volume {
  public:
    struct Mounted {
        std::unique_ptr<Volume> volume;
        std::string error;  // why the device cannot be a FAT disk
    };
    static Mounted mount(std::unique_ptr<BlockDevice> device);

    [[nodiscard]] const Geometry& geometry() const { return g_; }
    [[nodiscard]] bool writable() const { return device_->writable(); }
    // Write-protected because another program holds the image for writing.
    [[nodiscard]] bool written_elsewhere() const { return device_->written_elsewhere(); }
    // Another program may have written the image meanwhile (the user was
    // waiting for a key): the next change checks first.
    void expect_outside_changes() { check_due_ = true; }
    [[nodiscard]] std::uint32_t free_clusters() const { return fat_.free_count(); }
    // The stamp new and written entries get (the host's local time unless set).
    void set_clock(std::function<Stamp()> clock) { clock_ = std::move(clock); }

    // The directory that DOS names (upper case, 8.3) lead to from the root.
    Answer<Dir> directory(std::span<const std::string> names);
    // Every entry of dir in slot order, "." and ".." and the volume label
    // included, the pieces of long names left out.
    Answer<std::vector<Entry>> list(Dir dir);
    // The file or directory called name ("NAME.EXT") in dir; never a label.
    Answer<std::optional<Entry>> find(Dir dir, std::string_view name);

    // A new empty file, or an existing one cut to length 0 (its attributes
    // then replaced). The caller refuses read-only files first.
    Answer<Entry> create(Dir dir, std::string_view name, std::uint8_t attributes);
    Answer<Entry> make_dir(Dir dir, std::string_view name);
    // Deletes a file (not a directory) and frees its clusters.
    std::uint16_t remove(const Entry& e);
    // Renames or moves a file or directory; the new name must be free.
    std::uint16_t rename(const Entry& e, Dir to, std::string_view name);

    // Sets the read-only, hidden, system and archive bits of a file.
    std::uint16_t set_attributes(const Entry& e, std::uint8_t attributes);

    std::shared_ptr<File> open(const Entry& e);
    // Whether a handle still holds the file of this entry.
    [[nodiscard]] bool is_open(const Entry& e) const;
    Answer<std::uint32_t> read(File& f, std::uint32_t position, std::span<std::uint8_t> bytes);
    // A short count when the disk fills; a write past the end fills the gap
    // with zero bytes.
    Answer<std::uint32_t> write(File& f, std::uint32_t position, std::span<const std::uint8_t> bytes);
    // Cuts the file to size or extends it with zero bytes.
    std::uint16_t set_size(File& f, std::uint32_t size);

  private:
    class Change;

    Volume(std::unique_ptr<BlockDevice> device, const Geometry& g, FatTable fat);

    // Before a change: the device ready for writing, and what is held
    // checked against the disk when it may have been written by another.
    std::uint16_t begin_change();
    // Reads the FAT and the open files' entries from the disk, and takes
    // what another program changed.
    std::uint16_t catch_up();

    // The image offsets of a directory's slots; claims_checked refuses a
    // chain that crosses another.
    Answer<std::vector<std::uint64_t>> slots(Dir dir, bool claims_checked);
    Answer<std::vector<Entry>> read_entries(Dir dir, bool claims_checked);
    void claim_tree(Dir dir, int depth);
    [[nodiscard]] bool sound(const std::vector<std::uint32_t>& clusters) const;
    Answer<std::uint64_t> free_slot(Dir dir);
    // A free cluster, taken as the end of a chain of its own.
    std::uint32_t allocate();
    // Links c, whose chain is in the FAT, after the cluster after, with the
    // FAT written before and after.
    std::uint16_t link(std::uint32_t after, std::uint32_t c);
    void free_chain(std::uint32_t first);
    std::uint16_t grow(File& f, std::uint32_t bytes_needed);
    std::uint16_t zero(File& f, std::uint32_t from, std::uint32_t to);
    // The file's grown clusters into its chain, and the FAT to the disk.
    std::uint16_t settle(File& f);
    // Data written, then FAT, then the entry: a crash leaves at most this
    // file too short or clusters lost.
    std::uint16_t store_file(File& f);
    std::uint16_t write_file_entry(const File& f);
    std::uint16_t write_entry(std::uint64_t slot, const DirEntry& e);
    // Frees the pieces of a long name that other systems stored before the
    // entry (those carrying the checksum of its 8.3 name), so that no ghost
    // long name is left for the next entry in its slot.
    std::uint16_t free_long_name(const Entry& e);
    std::uint16_t finish();  // the FAT to every copy
    [[nodiscard]] Stamp now() const;

    std::unique_ptr<BlockDevice> device_;
    Geometry g_;
    FatTable fat_;
    // How many chains take each cluster, at most 2: the clusters of one
    // file that another also takes are never freed or written.
    std::vector<std::uint8_t> claims_;
    std::map<std::uint64_t, std::weak_ptr<File>> open_files_;
    std::function<Stamp()> clock_;
    // The image file as the last change left it, and whether the next
    // change must look at the disk whatever the stamp says.
    std::optional<FileStamp> stamp_;
    bool check_due_ = true;
    bool reshaped_ = false;  // another program changed the image's size
};

}  // namespace dos::fat
