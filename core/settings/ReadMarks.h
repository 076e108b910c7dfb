#pragma once
// Which articles the user has already been shown, kept from one run to the next in ReadMark.txt
// in the program directory. An article is known by its node text, which is made of what names
// it on the board: the room as printed, its number, its author and its title. So the same
// article read again from another capture, or from the same one, is known as read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/FlatHashSet.h"
#include "core/text/TextFile.h"

namespace mirview {

// Spelling used when the file is created; an existing file of any letter case is used instead.
inline constexpr const char* kReadMarkFileName = "ReadMark.txt";

class ReadMarks {
public:
    // Takes in the marks of the file (one node text a line, Shift-JIS, CR LF); a missing or
    // unreadable file adds none.
    void load(const std::string& path);

    bool contains(std::string_view key) const;
    // Marks an article read; true when it was not read before.
    bool mark(std::string_view key);
    std::size_t size() const { return order_.size(); }
    // Marks added since the last load or save.
    bool unsaved() const { return unsaved_; }

    // Takes in what the file holds now (another window on the same directory may have marked
    // other articles), then replaces it atomically with every mark, oldest first. A mark that
    // cannot be one line of the file (its text holds a line end) is kept for this run only.
    // Throws FileError naming the file when it cannot be written; the old file stays whole.
    void save(const std::string& path);

private:
    // One slot of the index: a mark's place in order_ (counted from 1; 0 is an empty slot) and
    // its hash. The mark itself is order_'s; the index keeps no copy.
    struct IndexSlot {
        std::uint64_t keyHash = 0;
        std::uint32_t position = 0;
        bool empty() const { return position == 0; }
        std::uint64_t hash() const { return keyHash; }
    };
    static std::uint64_t hashKey(std::string_view key);
    auto holdsKey(std::string_view key) const {
        return [this, key](const IndexSlot& slot) { return order_[slot.position - 1] == key; };
    }
    bool add(std::string_view key);

    Lines order_;  // the marks in the order they were made, for a file that reads oldest first
    FlatHashSet<IndexSlot> index_;
    bool unsaved_ = false;
};

}  // namespace mirview
