// mirview-read as scripts use it: a real child process on capture files in a data directory.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/CaptureReader.h"
#include "core/capture/StartState.h"
#include "core/settings/DataDirLock.h"
#include "core/settings/SideFiles.h"
#include "core/text/TextFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

using namespace mirview;

namespace {

// "  1. SALON    : ﾃｽﾄ" and the same in UTF-8 as the JSON shows it.
const Bytes kSalon = "  1. SALON    : \xc3\xbd\xc4";
// Each half-width katakana is one byte in Shift-JIS and three in UTF-8: C3 becomes EF BE 83.
const std::string kSalonUtf8 = "  1. SALON    : \xef\xbe\x83\xef\xbd\xbd\xef\xbe\x84";
// The mail node of JA1ZZZ in UTF-8: "    [MAIL]    : JA1ZZZ局宛のメールが届きます."
const std::string kMailNodeUtf8 =
    "    [MAIL]    : "
    "JA1ZZZ\xe5\xb1\x80\xe5\xae\x9b\xe3\x81\xae\xe3\x83\xa1\xe3\x83\xbc\xe3\x83\xab\xe3\x81\x8c\xe5\xb1\x8a\xe3\x81\x8d"
    "\xe3\x81\xbe\xe3\x81\x99\x2e";
const std::string kMailMessage = "You have a New Mail!!\n";

// Builds an article's header line, such as "[SALON 0001] QQ1ABC 97/11/20 21:05:33  20 <b>x</b>".
// Nothing is put between the time and the size, so callers pass the size padded to four
// characters, as "  20" or "   2".
Bytes header(const Bytes& token, const Bytes& number, const Bytes& author, const Bytes& size, const Bytes& title) {
    return "[" + token + " " + number + "] " + author + " 97/11/20 21:05:33" + size + " " + title;
}

using ToolRun = test::ProgramRun;

// GoogleTest makes a new fixture for each test, so each starts with fresh directories. The tool's
// output goes to out, apart from dir, so that it cannot mix with the data files checked there.
class MirviewRead : public ::testing::Test {
protected:
    void SetUp() override {
        // CallSign decides what is mail: articles headed JA1ZZZ go below the mail node.
        // SaveToFile=1 makes the tool add the room articles it files from a capture to the
        // archive, Past$$$.Log.
        writeLinesAtomic(dir.file("MIRVIEW.INI"), {"[Data]", "CallSign=JA1ZZZ", "SaveToFile=1"});
        writeLinesAtomic(dir.file("RoomList.TXT"), {kSalon, "  2. INFO     : news"});
    }

    // Runs the tool with `args`; its output goes to files so that nothing can block.
    ToolRun run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> argv = {test::toolPath("mirview-read")};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::runProgram({.argv = argv, .addedEnv = extraEnv}, out);
    }

    std::optional<Bytes> file(const char* name) const { return readFileBytes(dir.file(name)); }

    test::TempDir dir;
    test::TempDir out;
};

}  // namespace

TEST_F(MirviewRead, FilesEachCaptureInOrderWithEveryEffect) {
    // The file's name and its entry both differ in case from what the tool writes by itself. It
    // must find this file and take QQ1ABC for the member already listed: the entry stays as it is,
    // two new ones follow, and no Member.txt appears beside it.
    writeLinesAtomic(dir.file("MEMBER.TXT"), {"qq1abc"});
    // Bytes that JSON must escape and bytes that are not Shift-JIS.
    writeLinesAtomic(dir.file("a.log"),
                     {header("SALON", "0001", "QQ1ABC", "  20", "<b>x</b>"), "say \"hi\" \\ \x01\t\x82", "-----",
                      header("JA1ZZZ", "0002", "QQ2DEF", "   2", "mail"), "hi", "-----",
                      header("JA1ZZZ", "0003", "QQ2DEF", "   2", "more"), "hi", "-----"});
    writeLinesAtomic(dir.file("b.log"), {header("INFO", "0004", "QQ3GHI", "   2", "news"), "ok", "-----"});

    const ToolRun r = run({"--data-dir", dir.path(), dir.file("a.log"), dir.file("b.log")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"slot\":1,\"level\":2,\"parent\":\"" + kSalonUtf8 +
                         "\",\"label\":\"SALON #0001/QQ1ABC  [<b>x</b> ]\",\"text\":[\"say \\\"hi\\\" \\\\ "
                         "\\u0001\\u0009\xef\xbf\xbd\",\"-----\"]}\n"
                         "{\"slot\":2,\"level\":2,\"parent\":\"" +
                         kMailNodeUtf8 +
                         "\",\"label\":\"JA1ZZZ #0002/QQ2DEF  [mail ]\",\"text\":[\"hi\",\"-----\"]}\n"
                         "{\"slot\":3,\"level\":2,\"parent\":\"" +
                         kMailNodeUtf8 +
                         "\",\"label\":\"JA1ZZZ #0003/QQ2DEF  [more ]\",\"text\":[\"hi\",\"-----\"]}\n"
                         "{\"slot\":4,\"level\":2,\"parent\":\"  2. INFO     : news\",\"label\":\"INFO #0004/QQ3GHI  "
                         "[news ]\",\"text\":[\"ok\",\"-----\"]}\n");
    EXPECT_EQ(r.err, kMailMessage);  // once for the reading that met mail
    EXPECT_EQ(file("MEMBER.TXT"), "qq1abc\r\nQQ2DEF\r\nQQ3GHI\r\n");
    EXPECT_FALSE(file("Member.txt"));
    // Only the room articles, 0001 and 0004, are archived, not the two mails. The text keeps the
    // capture's own bytes, 82 included, while "-----" becomes the longer end line with an empty
    // line after it.
    EXPECT_EQ(file("Past$$$.Log"),
              joinLinesCrLf({header("SALON", "0001", "QQ1ABC", "  20", "<b>x</b> "), "say \"hi\" \\ \x01\t\x82",
                             "----- End of Message -----", "", header("INFO", "0004", "QQ3GHI", "   2", "news "), "ok",
                             "----- End of Message -----", ""}));

    // The archive read back: room articles alone, nothing archived again.
    const std::optional<Bytes> archive = file("Past$$$.Log");
    ASSERT_TRUE(archive);
    // The three members come from MEMBER.TXT as the first run left it; the archive itself names
    // only two authors.
    const ToolRun past = run({"--data-dir", dir.path(), "--summary", "--past"});
    EXPECT_EQ(past.status, 0) << past.err;
    EXPECT_EQ(past.out, "{\"filed\":2,\"mail\":0,\"members\":3}\n");
    EXPECT_EQ(past.err, "");
    EXPECT_EQ(file("Past$$$.Log"), archive);
}

TEST_F(MirviewRead, AFileThatCannotBeOpenedStopsWithStatusOneAndKeepsWhatCameBefore) {
    writeLinesAtomic(dir.file("a.log"), {header("SALON", "0001", "QQ1ABC", "   2", "a"), "ok", "-----"});
    writeLinesAtomic(dir.file("c.log"), {header("SALON", "0002", "QQ2ABC", "   2", "c"), "ok", "-----"});
    // The missing file stands between two good ones: a.log is counted and its member saved, while
    // c.log is never reached, so QQ2ABC is not among the members.
    const ToolRun r =
        run({"--summary", "--data-dir", dir.path(), dir.file("a.log"), dir.file("absent.log"), dir.file("c.log")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(dir.file("absent.log")), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "{\"filed\":1,\"mail\":0,\"members\":1}\n");
    EXPECT_EQ(file("Member.txt"), "QQ1ABC\r\n");
}

// A directory with the archive's name makes opening it for writing fail even for root, whom file
// permissions would not stop.
TEST_F(MirviewRead, AWriteErrorStopsWithStatusOneAndCountsWhatWasFiledBeforeIt) {
    // The archive cannot be extended by the room article: the mail before it stays filed.
    std::filesystem::create_directory(dir.file("Past$$$.Log"));
    writeLinesAtomic(dir.file("a.log"), {header("JA1ZZZ", "0001", "QQ1ABC", "   2", "m"), "ok", "-----",  //
                                         header("SALON", "0002", "QQ2ABC", "   2", "c"), "ok", "-----"});
    const ToolRun r = run({"--summary", "--data-dir", dir.path(), dir.file("a.log")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Past$$$.Log"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(kMailMessage), std::string::npos) << r.err;
    // Only the mail counts as filed, yet there are two members: the author of the room article was
    // entered although its archiving failed.
    EXPECT_EQ(r.out, "{\"filed\":1,\"mail\":1,\"members\":2}\n");
}

TEST_F(MirviewRead, DailyLogFromTheSettingsAndTheDataDirectoryFromTheEnvironment) {
    // LogName "ログ" is Shift-JIS in the settings file and UTF-8 on the file system.
    writeLinesAtomic(dir.file("MIRVIEW.INI"), {"[Data]", "CallSign=JA1ZZZ", "[Dir]", "LogPath=" + dir.path() + "logs/",
                                               "LogName=\x83\x8d\x83\x4f"});
    std::filesystem::create_directory(dir.file("logs"));
    const std::string daily = dir.file("logs/\xe3\x83\xad\xe3\x82\xb0" + todayStamp() + ".log");
    writeLinesAtomic(daily, {header("JA1ZZZ", "0001", "QQ1ABC", "   2", "a"), "ok", "-----"});
    // Without --data-dir, MIRVIEW_HOME alone leads to the settings, and these lead to today's log.
    const ToolRun r = run({"--daily", "--summary"}, {"MIRVIEW_HOME=" + dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"filed\":1,\"mail\":1,\"members\":1}\n");
    EXPECT_EQ(r.err, kMailMessage);
    EXPECT_FALSE(file("Past$$$.Log"));

    std::filesystem::remove(daily);
    // A missing daily log is an error, unlike a missing archive with --past, which ends with
    // status 0.
    const ToolRun missing = run({"--daily"}, {"MIRVIEW_HOME=" + dir.path()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(daily), std::string::npos) << missing.err;
}

// No article table to fill: an archive of more articles than 65,535 is filed whole, its slots
// numbered on, and each text is the archive's, read back from its place in the file.
TEST_F(MirviewRead, AnArchivePastTheOldTableSizeIsFiledWhole) {
    // Two past the largest 16-bit number, so a slot held in 16 bits would wrap round to 1.
    constexpr int kArticles = 65537;
    Bytes archive;
    char number[8];
    for (int i = 1; i <= kArticles; ++i) {
        // Article numbers have four digits and start over: 65537 gives 5537. Numbers therefore
        // repeat within this archive, and none of the repeats may be dropped.
        std::snprintf(number, sizeof number, "%04d", i % 10000);
        const Bytes body = std::to_string(i);
        char size[8];
        // The size field is four characters wide; the five digits of "65537" give "   5".
        std::snprintf(size, sizeof size, "%4zu", body.size());
        archive += header("SALON", number, "QQ1ABC", size, "t" + body) + " \r\n" + body +
                   "\r\n----- End of Message -----\r\n\r\n";
    }
    writeFileAtomic(dir.file("Past$$$.Log"), archive);
    const ToolRun past = run({"--data-dir", dir.path(), "--past"});
    EXPECT_EQ(past.status, 0) << past.err;
    const std::size_t lastLine = past.out.rfind("{\"slot\":");
    ASSERT_NE(lastLine, std::string::npos);
    const std::string last = past.out.substr(lastLine);
    EXPECT_EQ(last.rfind("{\"slot\":65537,\"level\":2,", 0), 0u) << last;
    // The archive holds the header as examined: the title read back has a second blank.
    const std::string labelAndText =
        "\"label\":\"SALON #5537/QQ1ABC  [t65537  ]\",\"text\":[\"65537\",\"----- End of Message -----\"]}\n";
    // Compares the end of the line only. std::min keeps the start position from wrapping below
    // zero when the line is shorter than expected.
    EXPECT_EQ(last.substr(last.size() - std::min(last.size(), labelAndText.size())), labelAndText) << last;
    EXPECT_EQ(file("Past$$$.Log"), archive);  // read, never written
}

TEST_F(MirviewRead, NoArchiveIsNothingToRead) {
    writeLinesAtomic(dir.file("Member.txt"), {"QQ1ABC"});
    const ToolRun plain = run({"--data-dir", dir.path(), "--past"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "");
    EXPECT_EQ(plain.err, "");
    // The summary of nothing, as for an empty capture.
    const ToolRun summary = run({"--data-dir", dir.path(), "--summary", "--past"});
    EXPECT_EQ(summary.status, 0) << summary.err;
    // The one member is the one stored in Member.txt, which counts even when there is no article
    // to read.
    EXPECT_EQ(summary.out, "{\"filed\":0,\"mail\":0,\"members\":1}\n");
    EXPECT_EQ(summary.err, "");
    EXPECT_FALSE(file("Past$$$.Log"));
    EXPECT_EQ(file("Member.txt"), "QQ1ABC\r\n");
}

TEST_F(MirviewRead, KeptCallsAfterTheArchiveFileWhatTheArchiveLacks) {
    // This article stands in the archive, in the first call and in notes.log, yet the reading of
    // archive and calls together must file it once.
    const Lines inBoth = {header("SALON", "0001", "QQ1ABC", "   2", "both"), "ok", "-----"};
    writeLinesAtomic(dir.file("Past$$$.Log"), inBoth);
    std::filesystem::create_directory(dir.file("Calls"));
    // Named so that a plain sort of the names would read them out of call order.
    writeLinesAtomic(dir.file("Calls/20261220-101500_2.log"),
                     {header("INFO", "0002", "QQ2DEF", "   2", "later"), "ok", "-----"});
    Lines first = {"*** CONNECTED to QQ0RBS"};
    first.insert(first.end(), inBoth.begin(), inBoth.end());
    for (const Bytes& line : {header("JA1ZZZ", "0003", "QQ2DEF", "   2", "mail"), Bytes("hi"), Bytes("-----")})
        first.push_back(line);
    writeLinesAtomic(dir.file("Calls/20261220-101500.log"), first);
    // This name has no time stamp like those of the two calls. The articles expected below are
    // accounted for without it.
    writeLinesAtomic(dir.file("Calls/notes.log"), inBoth);
    const std::optional<Bytes> archive = file("Past$$$.Log");

    const ToolRun r = run({"--data-dir", dir.path(), "--past", "--calls"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Slot 1 is the archive's article. The first call then adds only its mail, as its 0001 is
    // already filed, and the call marked _2 follows with 0002. The order is that of the calls, not
    // of the article numbers.
    EXPECT_EQ(r.out, "{\"slot\":1,\"level\":2,\"parent\":\"" + kSalonUtf8 +
                         "\",\"label\":\"SALON #0001/QQ1ABC  [both ]\",\"text\":[\"ok\",\"-----\"]}\n"
                         "{\"slot\":2,\"level\":2,\"parent\":\"" +
                         kMailNodeUtf8 +
                         "\",\"label\":\"JA1ZZZ #0003/QQ2DEF  [mail ]\",\"text\":[\"hi\",\"-----\"]}\n"
                         "{\"slot\":3,\"level\":2,\"parent\":\"  2. INFO     : news\",\"label\":\"INFO #0002/QQ2DEF  "
                         "[later ]\",\"text\":[\"ok\",\"-----\"]}\n");
    // SaveToFile is on, yet the kept captures never go to the archive.
    EXPECT_EQ(file("Past$$$.Log"), archive);

    // Without the archive's reading every article of the kept captures is filed.
    const ToolRun calls = run({"--data-dir", dir.path(), "--summary", "--calls"});
    EXPECT_EQ(calls.status, 0) << calls.err;
    // Article 0001 now comes from the first call. There are two members for three articles because
    // QQ2DEF wrote both 0002 and 0003.
    EXPECT_EQ(calls.out, "{\"filed\":3,\"mail\":1,\"members\":2}\n");
    EXPECT_EQ(file("Past$$$.Log"), archive);
}

TEST_F(MirviewRead, NoKeptCallsIsNothingToRead) {
    const ToolRun r = run({"--data-dir", dir.path(), "--summary", "--calls"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"filed\":0,\"mail\":0,\"members\":0}\n");
    EXPECT_FALSE(file("Calls"));
}

TEST_F(MirviewRead, AWrongCommandLineIsRefused) {
    // Status 2 stands for a refused command line, status 1 for a reading that fails. This test
    // makes no a.log, so a 2 where one is named also shows that the refusal comes before the file
    // is missed.
    EXPECT_EQ(run({"--data-dir", dir.path()}).status, 2);
    EXPECT_EQ(run({"--data-dir", dir.path(), "--past", "a.log"}).status, 2);
    EXPECT_EQ(run({"--data-dir", dir.path(), "--calls", "a.log"}).status, 2);
    EXPECT_EQ(run({"--data-dir", dir.path(), "--calls", "--daily"}).status, 2);
    EXPECT_EQ(run({"--data-dir", dir.path(), "--bogus", "a.log"}).status, 2);
    EXPECT_EQ(run({"--data-dir", dir.path(), "--past", "--grep"}).status, 2);
    EXPECT_EQ(run({"--data-dir", dir.path(), "--past", "--grep", ""}).status, 2);
    EXPECT_EQ(run({"--data-dir", dir.path(), "--past", "--summary", "--grep", "a"}).status, 2);
    // "😀" has no Shift-JIS form.
    const ToolRun emoji = run({"--data-dir", dir.path(), "--past", "--grep", "\xf0\x9f\x98\x80"});
    // A pattern without a Shift-JIS form is refused as a wrong command line, not run as a search
    // that finds nothing.
    EXPECT_EQ(emoji.status, 2);
    EXPECT_NE(emoji.err.find("Shift-JIS"), std::string::npos) << emoji.err;
}

TEST_F(MirviewRead, GrepPrintsTheArticlesThatHoldThePatternAndFilesThemAll) {
    // Title, author, a line; "ア" ("\x83\x41") whose trail byte is "A"; "会議" in Shift-JIS.
    writeLinesAtomic(dir.file("a.log"), {header("SALON", "0001", "QQ1ABC", "   2", "Apple"), "ok", "-----",    //
                                         header("SALON", "0002", "QQ2DEF", "   2", "b"), "\x83\x41", "-----",  //
                                         header("INFO", "0003", "QQ3APP", "   2", "c"), "ok", "-----",         //
                                         header("INFO", "0004", "QQ4GHI", "   8", "d"), "an apple", "-----",   //
                                         header("INFO", "0005", "QQ5JKL", "   4", "e"), "\x89\xef\x8b\x63", "-----"});
    // Collects the slot numbers from the tool's output, each followed by a blank: articles 1 and 4
    // give "1 4 ". The 8 is the length of the searched key, so what is copied is the number
    // between it and the next comma.
    auto slots = [](const std::string& out) {
        std::string found;
        for (std::size_t at = out.find("{\"slot\":"); at != std::string::npos; at = out.find("{\"slot\":", at + 1))
            found += out.substr(at + 8, out.find(',', at) - at - 8) + " ";
        return found;
    };
    // Letter case does not count: "apple" finds the title of 1 and the line of 4, and "APP" also
    // the author of 3. "a" must not find 2, where the byte 41 is only half of a character and the
    // room name SALON is not searched.
    struct Case {
        std::string pattern;
        std::string slots;
    } const cases[] = {{"apple", "1 4 "},      {"APP", "1 3 4 "}, {"a", "1 3 4 "}, {"\xe4\xbc\x9a\xe8\xad\xb0", "5 "},
                       {"\xe3\x82\xa2", "2 "}, {"zzz", ""}};
    for (const Case& c : cases) {
        // Each pattern must start without an archive or members; what an earlier run left would
        // hide an article or member that this run failed to file.
        std::filesystem::remove(dir.file("Past$$$.Log"));
        std::filesystem::remove(dir.file("Member.txt"));
        const ToolRun r = run({"--data-dir", dir.path(), "--grep", c.pattern, dir.file("a.log")});
        EXPECT_EQ(r.status, 0) << c.pattern << r.err;
        EXPECT_EQ(slots(r.out), c.slots) << c.pattern;
        // Filed as without the pattern: every member and every room article.
        EXPECT_EQ(file("Member.txt"), "QQ1ABC\r\nQQ2DEF\r\nQQ3APP\r\nQQ4GHI\r\nQQ5JKL\r\n") << c.pattern;
        const std::optional<Bytes> archive = file("Past$$$.Log");
        ASSERT_TRUE(archive);
        // Article 5 is the last of the capture, so its author in the archive shows that filing
        // went on to the end whatever the pattern.
        EXPECT_NE(archive->find("QQ5JKL"), Bytes::npos);
    }
    // The whole JSON line of a match, as without --grep.
    const ToolRun one = run({"--data-dir", dir.path(), "--grep", "qq4", dir.file("a.log")});
    EXPECT_EQ(one.out,
              "{\"slot\":4,\"level\":2,\"parent\":\"  2. INFO     : news\",\"label\":\"INFO #0004/QQ4GHI  [d "
              "]\",\"text\":[\"an apple\",\"-----\"]}\n");
}

TEST_F(MirviewRead, AReadingWaitsWhileAnotherProgramReadsAndBothKeepTheirMembers) {
    writeLinesAtomic(dir.file("Member.txt"), {"QQ0OLD"});
    writeLinesAtomic(dir.file("a.log"), {header("SALON", "0001", "QQ1AAA", "   2", "a"), "ok", "-----"});
    writeLinesAtomic(dir.file("b.log"), {header("SALON", "0002", "QQ2BBB", "   2", "b"), "ok", "-----"});

    // This process is the other program: it started on the directory and reads b.log.
    ProgramState other;
    loadStartState(other, dir.path());
    CaptureReader otherReader(other);
    // Locked before the child is started, so that the child is sure to find the directory taken.
    DataDirLock lock(dir.path());
    lock.lock();

    const char* tools = std::getenv("MIRVIEW_TEST_TOOLS");
    ASSERT_TRUE(tools) << "MIRVIEW_TEST_TOOLS is not set";
    std::string program = std::string(tools) + "/mirview-read/mirview-read";
    std::string dataDirOption = "--data-dir";
    std::string dataDir = dir.path();
    std::string summary = "--summary";
    std::string capture = dir.file("a.log");
    // posix_spawn wants pointers to writable characters and a null at the end, hence the named
    // strings above, which must live until the call.
    char* argv[] = {program.data(), dataDirOption.data(), dataDir.data(), summary.data(), capture.data(), nullptr};
    // Standard error comes through a pipe so that it can be read while the child still runs. This
    // process closes its own write end after the spawn; if it stayed open, the reads below would
    // never meet the end of the stream.
    int errPipe[2];
    ASSERT_EQ(::pipe(errPipe), 0);
    const std::string outPath = out.file("stdout");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errPipe[1]);
    ASSERT_EQ(spawned, 0) << program;

    // Its first line on standard error says that it waits; it ends only when the tool ends
    // without waiting.
    std::string err;
    char c = 0;
    while (err.find('\n') == std::string::npos && ::read(errPipe[0], &c, 1) == 1) err += c;
    EXPECT_EQ(err, "mirview-read: another program is reading into " + dir.path() + "; waiting for it to finish\n");

    // Only now, with the child known to be waiting, does this side read b.log. The members must be
    // written before unlock(), since the child goes on as soon as the lock is free.
    otherReader.readFile(dir.file("b.log"), LoadMode::ChosenFile, false);
    otherReader.writeMembers();
    lock.unlock();

    while (::read(errPipe[0], &c, 1) == 1) err += c;
    ::close(errPipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    // Three members: QQ0OLD, QQ2BBB saved while the child waited, and the child's own QQ1AAA. The
    // child reaches this count only if it takes in Member.txt after it has the lock; with a list
    // from before the wait, QQ2BBB would be lost.
    EXPECT_EQ(readFileBytes(outPath), Bytes("{\"filed\":1,\"mail\":0,\"members\":3}\n"));
    EXPECT_EQ(file("Member.txt"), "QQ0OLD\r\nQQ2BBB\r\nQQ1AAA\r\n");
}
