// Member.txt through a reading: after every new author it holds what writing the whole member
// list would give, byte for byte, whether the author was appended or the file written whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/capture/CaptureReader.h"
#include "core/capture/StartState.h"
#include "core/text/TextFile.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using test::fileBytes;

// "  1. SALON    : x"
const Bytes kSalon = "  1. SALON    : x";

// One article of `author` in SALON.
Bytes articleBy(const Bytes& author, int number) {
    char fields[32];
    std::snprintf(fields, sizeof fields, " %04d] ", number);
    return "[SALON" + Bytes(fields) + author + " 97/11/20 21:05:33   2 t\r\nok\r\n-----\r\n";
}

Bytes captureBy(const Lines& authors) {
    Bytes capture;
    for (std::size_t i = 0; i < authors.size(); ++i) capture += articleBy(authors[i], static_cast<int>(i) + 1);
    return capture;
}

// A program on a data directory, as at start.
struct Program {
    Program() {
        state.programDir = dir.path();
        state.userCall = "JA1ZZZ";
        state.roomNames() = {kSalon};
        buildTopLevel(state);
    }
    std::string memberTxt() const { return dir.file("Member.txt"); }

    test::TempDir dir;
    ProgramState state;
    CaptureReader reader{state};
};

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// What another program on the same directory does to Member.txt between two articles.
struct OtherWrite {
    const char* name;
    std::function<void(const std::string& path)> change;
    Lines members;  // the list at the end of the reading
};

TEST(MemberWriting, AfterEveryNewAuthorTheFileIsTheWholeListAlsoWhenAnotherProgramChangedIt) {
    // The fourth article's author is known, in another letter case; the others are new. A member
    // the other program added comes after the author whose writing found it.
    const Lines authors = {"QQ1AAA", "QQ2BBB", "QQ3CCC", "qq1aaa", "QQ4DDD", "QQ5EEE", "QQ6FFF"};
    const OtherWrite cases[] = {
        {"nothing", [](const std::string&) {}, {"QQ0OLD", "QQ1AAA", "QQ2BBB", "QQ3CCC", "QQ4DDD", "QQ5EEE", "QQ6FFF"}},
        {"replaced by a new file with one more member",
         [](const std::string& path) {
             writeLinesAtomic(path, {"QQ0OLD", "QQ9NEW"});
         },
         {"QQ0OLD", "QQ1AAA", "QQ2BBB", "QQ3CCC", "QQ4DDD", "QQ9NEW", "QQ5EEE", "QQ6FFF"}},
        {"appended to in place, with a lone LF",
         [](const std::string& path) { appendToFile(path, "QQ9NEW\nqq4ddd\n"); },
         {"QQ0OLD", "QQ1AAA", "QQ2BBB", "QQ3CCC", "QQ4DDD", "QQ9NEW", "QQ5EEE", "QQ6FFF"}},
        {"changed in place to the same size",
         [](const std::string& path) {
             Bytes bytes = fileBytes(path);
             bytes.replace(bytes.find("QQ2BBB"), 6, "QQ8XYZ");
             std::FILE* f = std::fopen(path.c_str(), "r+b");
             ASSERT_NE(f, nullptr);
             ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
             std::fclose(f);
             // Its time told apart from the last write even on a coarse clock.
             const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         {"QQ0OLD", "QQ1AAA", "QQ2BBB", "QQ3CCC", "QQ4DDD", "QQ8XYZ", "QQ5EEE", "QQ6FFF"}},
        {"deleted",
         [](const std::string& path) { std::filesystem::remove(path); },
         {"QQ0OLD", "QQ1AAA", "QQ2BBB", "QQ3CCC", "QQ4DDD", "QQ5EEE", "QQ6FFF"}},
    };
    for (const OtherWrite& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        writeLinesAtomic(program.memberTxt(), {"QQ0OLD"});
        program.state.members = {"QQ0OLD"};
        int filed = 0;
        program.reader.onFiled = [&](NodeId) {
            ++filed;
            SCOPED_TRACE(filed);
            EXPECT_EQ(fileBytes(program.memberTxt()), joinLinesCrLf(program.state.members));
            if (filed == 4) c.change(program.memberTxt());
        };
        program.reader.readText(captureBy(authors), LoadMode::ChosenFile, false);
        EXPECT_EQ(filed, 7);
        program.reader.writeMembers();
        EXPECT_EQ(program.state.members, c.members);
        EXPECT_EQ(fileBytes(program.memberTxt()), joinLinesCrLf(c.members));
    }
}

TEST(MemberWriting, NewAuthorsAfterTheFirstAreAppendedToTheFileTheReadingWrote) {
    Program program;
    Lines authors;
    for (int i = 0; i < 2000; ++i) {
        char call[8];
        std::snprintf(call, sizeof call, "Q%05d", i);
        authors.push_back(call);
    }
    ino_t first = 0;
    program.reader.onFiled = [&](NodeId) {
        if (first == 0) first = inodeOf(program.memberTxt());
    };
    program.reader.readText(captureBy(authors), LoadMode::ChosenFile, false);
    // The first author wrote the file whole; every later one went to its end.
    EXPECT_NE(first, 0u);
    EXPECT_EQ(inodeOf(program.memberTxt()), first);
    program.reader.writeMembers();
    EXPECT_EQ(program.state.members, authors);
    EXPECT_EQ(fileBytes(program.memberTxt()), joinLinesCrLf(authors));

    // A program started anew on the directory knows them all.
    ProgramState again;
    loadStartState(again, program.dir.path());
    EXPECT_EQ(again.members, authors);
}

TEST(MemberWriting, AListChangedBetweenReadingsIsWrittenWhole) {
    // The first reading finished as usual, or ended without its last write (as by an error).
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished);
        Program program;
        program.reader.readText(captureBy({"QQ1AAA", "QQ2BBB"}), LoadMode::ChosenFile, false);
        if (finished) program.reader.writeMembers();
        // Other code changes the list in memory; the file is still the one the reader wrote.
        program.state.members = {"QQ0OLD"};
        program.reader.readText(captureBy({"QQ3CCC", "QQ4DDD"}), LoadMode::ChosenFile, false);
        // The list in memory is the one written, not the file with the new authors after it.
        const Lines expected = {"QQ0OLD", "QQ3CCC", "QQ4DDD"};
        EXPECT_EQ(fileBytes(program.memberTxt()), joinLinesCrLf(expected));
        program.reader.writeMembers();
        EXPECT_EQ(program.state.members, expected);
        EXPECT_EQ(fileBytes(program.memberTxt()), joinLinesCrLf(expected));
    }
}

TEST(MemberWriting, AReadingThatMeetsNoNewAuthorLeavesAFileThatHoldsTheListAlone) {
    // The same list in other bytes (LF line ends, no line end at the end) is written whole.
    const struct {
        const char* name;
        Bytes onFile;
        bool rewritten;
    } cases[] = {
        {"the list as written", joinLinesCrLf({"QQ1AAA", "QQ2BBB"}), false},
        {"LF line ends", "QQ1AAA\nQQ2BBB\n", true},
        {"no line end at the end", "QQ1AAA\r\nQQ2BBB", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        writeFileAtomic(program.memberTxt(), c.onFile);
        const ino_t before = inodeOf(program.memberTxt());
        program.state.members = {"QQ1AAA", "QQ2BBB"};
        program.reader.readText(captureBy({"qq2bbb", "QQ1AAA"}), LoadMode::ChosenFile, false);
        program.reader.writeMembers();
        EXPECT_EQ(fileBytes(program.memberTxt()), joinLinesCrLf({"QQ1AAA", "QQ2BBB"}));
        EXPECT_EQ(inodeOf(program.memberTxt()) != before, c.rewritten);
    }
}

TEST(MemberWriting, AFailedAppendLeavesTheFileAsItWasAndTheNextReadingCompletesIt) {
    Program program;
    writeLinesAtomic(program.memberTxt(), {"QQ0OLD"});
    program.state.members = {"QQ0OLD"};
    const Bytes written = joinLinesCrLf({"QQ0OLD", "QQ1AAA"});
    // A file size limit lets the first author's whole write through, not the second's append.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = written.size() + 3;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(program.reader.readText(captureBy({"QQ1AAA", "QQ2BBB"}), LoadMode::ChosenFile, false), FileError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(fileBytes(program.memberTxt()), written);

    program.reader.readText(captureBy({"QQ3CCC"}), LoadMode::ChosenFile, false);
    program.reader.writeMembers();
    EXPECT_EQ(program.state.members, (Lines{"QQ0OLD", "QQ1AAA", "QQ2BBB", "QQ3CCC"}));
    EXPECT_EQ(fileBytes(program.memberTxt()), joinLinesCrLf(program.state.members));
}

TEST(MemberWriting, AppendsGoWhereASymbolicLinkPointsAndTheLinkStays) {
    Program program;
    std::filesystem::create_directory(program.dir.file("real"));
    writeLinesAtomic(program.dir.file("real/members"), {"QQ0OLD"});
    std::filesystem::create_symlink(program.dir.file("real/members"), program.memberTxt());
    program.state.members = {"QQ0OLD"};
    program.reader.readText(captureBy({"QQ1AAA", "QQ2BBB", "QQ3CCC"}), LoadMode::ChosenFile, false);
    program.reader.writeMembers();
    EXPECT_TRUE(std::filesystem::is_symlink(program.memberTxt()));
    EXPECT_EQ(fileBytes(program.dir.file("real/members")), joinLinesCrLf({"QQ0OLD", "QQ1AAA", "QQ2BBB", "QQ3CCC"}));
}

}  // namespace
}  // namespace mirview
