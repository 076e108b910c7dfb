/*
 * Checks the store that hands out article texts by slot number, whether the lines are kept in
 * memory, left in a file or absent. For a text in a file the store is given the open file, a byte
 * range and a digest of those bytes, and the lines are read when text() is called. Most tests
 * therefore file a range, change something on disk and then ask for the text. A text whose file no
 * longer fits yields no lines and an error with the path, unless the program announced the removal
 * through forgetPath().
 */
#include "core/outline/ArticleStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

using namespace mirview;

namespace {

// A file the store reads texts from, held open as a reading holds it.
struct PlacedFile {
    // The file is written before it is opened, so the descriptor belongs to the file that stands
    // at the path.
    explicit PlacedFile(const Bytes& content) {
        writeFileAtomic(path, content);
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~PlacedFile() { ::close(fd); }
    // Files the bytes [from, from + length) of the file as it is now.
    std::int32_t place(ArticleStore& store, std::uint64_t from, std::uint64_t length) const {
        // The digest is taken from the bytes on disk at this moment; a later change inside the
        // range no longer agrees with it.
        const Bytes held = test::fileBytes(path).substr(from, length);
        return store.addPlace(store.registerFile(fd, path), from, length, digestBytes(held.data(), held.size()));
    }

    test::TempDir dir;
    // Built from dir, so it has to be declared after it.
    std::string path = dir.file("Past$$$.Log");
    int fd = -1;
};

// The heading line takes 20 bytes, so "first" and its line end are the 7 bytes from offset 20, the
// range several tests file.
const Bytes kArchive = "[SALON 0001] head \r\nfirst\r\n\r\nlast\r\n----- End of Message -----\r\n\r\n";

}  // namespace

TEST(ArticleStore, TextsInMemoryInPlaceAndNoneCountAsSlots) {
    ArticleStore store;
    EXPECT_EQ(store.addLines({"a", "-----"}), 1);
    EXPECT_EQ(store.addNothing(), 2);
    PlacedFile file(kArchive);
    // The search starts at 30 to skip the empty line after "first" and finds the one after the end
    // mark at 61. Adding 2 keeps the end mark's own line end: 63 - 20 = 43 bytes.
    EXPECT_EQ(file.place(store, kArchive.find("first"), kArchive.find("\r\n\r\n", 30) + 2 - kArchive.find("first")), 3);
    EXPECT_EQ(store.addNothing(), 4);
    EXPECT_EQ(store.size(), 4u);
    EXPECT_EQ(store.text(1).lines(), (Lines{"a", "-----"}));
    EXPECT_TRUE(store.text(2).ok());
    EXPECT_TRUE(store.text(2).lines().empty());
    EXPECT_EQ(store.text(3).lines(), (Lines{"first", "", "last", "----- End of Message -----"}));
    EXPECT_TRUE(store.text(4).lines().empty());
    // Slots run from 1 to size(); a number outside them, 5 or 0 here, gives an empty text and no
    // failure.
    EXPECT_TRUE(store.text(5).lines().empty());
    EXPECT_TRUE(store.text(0).lines().empty());
    store.clear();
    EXPECT_EQ(store.size(), 0u);
    EXPECT_TRUE(store.text(1).lines().empty());
}

// Line ends as a capture has them: a lone LF is a byte of its line, CR alone ends one, and a
// last line without a line end is a line.
TEST(ArticleStore, TextsInPlaceAreSplitAsACaptureIs) {
    // The byte "x" placed in front makes the range start at 1, so the offset is put to use as
    // well.
    const Bytes bytes = "a\nb\rc\r\n\r\n-----";
    PlacedFile file("x" + bytes);
    ArticleStore store;
    const std::int32_t slot = file.place(store, 1, bytes.size());
    EXPECT_EQ(store.text(slot).lines(), (Lines{"a\nb", "c", "", "-----"}));
}

TEST(ArticleStore, AFileChangedOrGoneUnderATextGivesAMessageNamingIt) {
    const struct {
        const char* name;
        void (*change)(const std::string& path);
        bool readable;
    } cases[] = {
        {"unchanged", [](const std::string&) {}, true},
        {"appended to", [](const std::string& path) { appendToFile(path, "more\r\n"); }, true},
        {"cut short", [](const std::string& path) { std::filesystem::resize_file(path, 20); }, false},
        {"a byte changed",
         [](const std::string& path) {
             const int fd = ::open(path.c_str(), O_WRONLY);
             // Overwrites the "f" of "first" in place: file, path and length stay the same and
             // just the content differs.
             ASSERT_EQ(::pwrite(fd, "F", 1, 20), 1);
             ::close(fd);
         },
         false},
        {"replaced by the same bytes", [](const std::string& path) { writeFileAtomic(path, kArchive); }, false},
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlacedFile file(kArchive);
        ArticleStore store;
        // Cutting the file to 20 bytes removes exactly this range, while appended bytes lie behind
        // it and do no harm. The same bytes in a new file are refused as well: the file itself
        // must be the one registered.
        const std::int32_t slot = file.place(store, 20, 7);
        c.change(file.path);
        const ArticleText text = store.text(slot);
        EXPECT_EQ(text.ok(), c.readable) << text.error();
        if (c.readable) {
            EXPECT_EQ(text.lines(), (Lines{"first"}));
        } else {
            EXPECT_TRUE(text.lines().empty());
            EXPECT_NE(text.error().find(file.path), std::string::npos) << text.error();
        }
    }
}

// The program removed the file itself: what was filed from it stays readable until clear(),
// and a new file at the same path is another file.
TEST(ArticleStore, AFileTheProgramRemovedStaysReadableUntilCleared) {
    PlacedFile file(kArchive);
    ArticleStore store;
    const std::int32_t slot = file.place(store, 20, 7);
    ASSERT_TRUE(removeNoCase(file.path));
    // Tells the store that the removal was intended. Without this call a removed file makes its
    // texts unreadable, as in the table above; with it, the text is still read from the file that
    // was open.
    store.forgetPath(file.path);
    writeFileAtomic(file.path, "new archive\r\n");
    EXPECT_EQ(store.text(slot).lines(), (Lines{"first"}));

    PlacedFile again("zz" + kArchive);
    // The two bytes in front move "first" from 20 to 22. Filing from another file must leave the
    // older slot as it was.
    const std::int32_t later = again.place(store, 22, 7);
    EXPECT_EQ(store.text(later).lines(), (Lines{"first"}));
    EXPECT_EQ(store.text(slot).lines(), (Lines{"first"}));
}

TEST(ArticleStore, DigestsTellBytesApart) {
    const Bytes text(100, 'a');
    const std::uint64_t whole = digestBytes(text.data(), text.size());
    EXPECT_EQ(whole, digestBytes(text.data(), text.size()));
    // One changed byte must show wherever it stands, from the first to the last of the 100.
    for (std::size_t at : {std::size_t{0}, std::size_t{15}, std::size_t{31}, std::size_t{64}, std::size_t{99}}) {
        Bytes other = text;
        other[at] = 'b';
        EXPECT_NE(digestBytes(other.data(), other.size()), whole) << at;
    }
    EXPECT_NE(digestBytes(text.data(), 99), whole);
    // The length counts too: no bytes at all and a single NUL byte must differ.
    EXPECT_NE(digestBytes(text.data(), 0), digestBytes("\0", 1));
}
