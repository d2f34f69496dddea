#pragma once
// The entries of a folder as the program sees them, as a listing holds them: every name in one
// block and a byte for each entry's kind, so that a folder of a million entries is neither a
// million strings nor as many allocations.

#include "services/name_list.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavix {

// What a folder entry is, as the program sees it.
enum class EntryType : std::uint8_t {
    File,      // a regular file, or a link to one
    Directory, // a folder, or a link to one
    Other,     // a FIFO, socket, device node or dangling link: always a system file
};

// One entry; its name lies in the list it came from, and lives as long as that list does.
struct DirEntry {
    std::string_view name; // the name as the program sees it
    EntryType type = EntryType::File;
    bool link = false; // the entry itself is a symbolic link
    bool hidden = false;
    bool system = false;
};

class DirEntries {
public:
    using Iterator = PlaceIterator<DirEntries, DirEntry>;

    std::size_t size() const { return kinds_.size(); }
    bool empty() const { return kinds_.empty(); }
    DirEntry operator[](std::size_t i) const {
        const std::uint8_t kind = kinds_[i];
        return {names_[i], static_cast<EntryType>(kind & kTypeBits), (kind & kLink) != 0,
                (kind & kHidden) != 0, (kind & kSystem) != 0};
    }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    const NameList& Names() const { return names_; }

    // Room for `count` more entries whose names hold `bytes` bytes in all.
    void reserve(std::size_t count, std::size_t bytes) {
        names_.reserve(count, bytes);
        kinds_.reserve(kinds_.size() + count);
    }
    void push_back(const DirEntry& entry) {
        names_.push_back(entry.name);
        kinds_.push_back(static_cast<std::uint8_t>(
            static_cast<std::uint8_t>(entry.type) | (entry.link ? kLink : 0) |
            (entry.hidden ? kHidden : 0) | (entry.system ? kSystem : 0)));
    }
    void SetHidden(std::size_t i, bool on) { Set(i, kHidden, on); }
    void SetSystem(std::size_t i, bool on) { Set(i, kSystem, on); }
    void shrink_to_fit() {
        names_.shrink_to_fit();
        kinds_.shrink_to_fit();
    }
    void clear() {
        names_.clear();
        kinds_.clear();
    }

private:
    static constexpr std::uint8_t kTypeBits = 0x3;
    static constexpr std::uint8_t kLink = 0x4;
    static constexpr std::uint8_t kHidden = 0x8;
    static constexpr std::uint8_t kSystem = 0x10;

    void Set(std::size_t i, std::uint8_t bit, bool on) {
        kinds_[i] = static_cast<std::uint8_t>(on ? kinds_[i] | bit : kinds_[i] & ~bit);
    }

    NameList names_;
    std::vector<std::uint8_t> kinds_;
};

} // namespace tavix
