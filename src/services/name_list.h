#pragma once
// Names one after another in one block of memory, each found by its place. A folder may hold a
// million files: a name kept this way costs its bytes and one word, where a string of its own
// would cost a string and, for most names, an allocation besides.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// Walks a list that answers by place (`list[i]`), from one place to the next; what it yields
// is made afresh at every step, as the list makes it.
template <typename List, typename Value> class PlaceIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    PlaceIterator() = default;
    PlaceIterator(const List* list, std::size_t at) : list_(list), at_(at) {}
    Value operator*() const { return (*list_)[at_]; }
    PlaceIterator& operator++() {
        ++at_;
        return *this;
    }
    PlaceIterator operator++(int) {
        PlaceIterator before = *this;
        ++at_;
        return before;
    }
    bool operator==(const PlaceIterator& other) const { return at_ == other.at_; }

private:
    const List* list_ = nullptr;
    std::size_t at_ = 0;
};

class NameList {
public:
    using Iterator = PlaceIterator<NameList, std::string_view>;

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // Valid while the list lives and is not added to.
    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    // Room for `count` more names of `bytes` bytes in all, so that a list of known size is
    // made in one allocation of each kind.
    void reserve(std::size_t count, std::size_t bytes) {
        ends_.reserve(ends_.size() + count);
        bytes_.reserve(bytes_.size() + bytes);
    }
    void push_back(std::string_view name) {
        bytes_ += name;
        ends_.push_back(bytes_.size());
    }
    // Lets go of the room reserved beyond what the names hold.
    void shrink_to_fit() {
        bytes_.shrink_to_fit();
        ends_.shrink_to_fit();
    }
    void clear() {
        bytes_.clear();
        ends_.clear();
    }
    std::size_t Bytes() const { return bytes_.size(); }

    // The same names in the same order.
    bool operator==(const NameList&) const = default;

private:
    std::string bytes_;
    std::vector<std::size_t> ends_; // where each name ends in bytes_
};

} // namespace tavix
