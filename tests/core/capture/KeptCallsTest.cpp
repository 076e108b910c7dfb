/*
 * Checks, with GoogleTest, how kept call captures are recognised by file name, listed by age and
 * filed without repeating articles the archive already gave. The filing test runs a CaptureReader
 * over a temporary directory: RememberFiled collects a key for each article filed while it lives,
 * and SkipFiled then makes a second reading pass over those keys. The archive must therefore be
 * read before the capture, as both readings share one FiledArticles set and one ProgramState. The
 * last test works on that set alone, without a reader.
 */
#include "core/capture/KeptCalls.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/TextFile.h"
#include "tests/support/TempDir.h"

using namespace mirview;

namespace {

const Bytes kSalon = "  1. SALON    : chat";
const Bytes kQa = "  8. QA       : questions";
const Bytes kCall = "JA1ZZZ";

// "[" token " " number "]" " " author(6) <18 skipped> size(4) " " title, its body and terminator.
Lines article(const Bytes& token, const Bytes& number, const Bytes& author, const Bytes& title) {
    // The columns are fixed, so an author must have six characters; the blank, date, blank and
    // time after it fill the 18 skipped places (1 + 8 + 1 + 8). The size 5 is the length of
    // "hello", so keep the two in step.
    return {"[" + token + " " + number + "] " + author + " 97/11/20 21:05:33" + "   5 " + title, "hello", "-----"};
}

Bytes capture(const std::vector<Lines>& articles) {
    // The connect line and the closing prompt surround the articles as in a real session and must
    // not add to the filed counts.
    Lines lines = {"*** CONNECTED to QQ0RBS"};
    for (const Lines& a : articles) lines.insert(lines.end(), a.begin(), a.end());
    lines.push_back("SALON>");
    return joinLinesCrLf(lines);
}

// Members are built in declaration order and destroyed in reverse: reader is constructed from
// state and must stay below it, and the directory outlives both.
struct DataDir {
    DataDir() {
        state.programDir = dir.path();
        state.userCall = kCall;
        state.roomNames() = {kSalon, kQa};
        buildTopLevel(state);
    }
    // Every article's node text in filing order.
    Lines filed() const {
        Lines texts(static_cast<std::size_t>(state.articleCount() - 1));  // slot 0 holds the rooms
        for (NodeId id = 0; id < static_cast<NodeId>(state.outline.size()); ++id) {
            const OutlineNode& node = state.outline.node(id);
            // A level 2 node is an article and its data is the slot, so slot 1 goes to texts[0]
            // and slot 8 to texts[7], whatever order the outline holds them in.
            if (node.level == 2) texts[static_cast<std::size_t>(node.data) - 1] = Bytes(node.text);
        }
        return texts;
    }
    test::TempDir dir;
    ProgramState state;
    CaptureReader reader{state};
};

}  // namespace

// A kept name is eight digits, a hyphen, six digits, then optionally an underscore and a number
// from 2 up without leading zeros, then .log in either letter case. Anything before or after that
// rules the name out.
TEST(KeptCalls, NamesOfKeptCaptures) {
    const struct {
        const char* name;
        bool kept;
    } cases[] = {
        {"20261220-153000.log", true},
        {"20261220-153000_2.log", true},
        {"20261220-153000_10.log", true},
        {"20261220-153000.LOG", true},
        {"20261220-153000_1.log", false},
        {"20261220-153000_02.log", false},
        {"20261220-153000-.log", false},
        {"20261220-15300.log", false},
        {"2026122-153000.log", false},
        {"20261220_153000.log", false},
        {"20261220-153000.txt", false},
        {"20261220-153000.log~", false},
        {"x20261220-153000.log", false},
        {"20261220-1530a0.log", false},
        {"20261220-153000_2a.log", false},
        {".20261220-153000.log.mirview-abcdef", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isKeptCallName(c.name), c.kept) << c.name;
}

TEST(KeptCalls, ListedOldestFirstAndOnlyKeptCaptures) {
    test::TempDir dir;
    // Written out of order on purpose. The suffix has to be compared as a number: as text, _10
    // would come before _2.
    for (const char* name :
         {"20261221-090000.log", "20261220-235959_10.log", "20261220-235959_2.log", "20261220-235959.log",
          "20261220-235959_9.log", "20251231-120000.log", "notes.txt", "20261220-100000.log.bak"})
        writeFileAtomic(dir.file(name), "x\r\n");
    std::filesystem::create_directory(dir.file("20261222-000000.log"));  // a folder is no capture
    EXPECT_EQ(listKeptCalls(dir.path()),
              (std::vector<std::string>{dir.file("20251231-120000.log"), dir.file("20261220-235959.log"),
                                        dir.file("20261220-235959_2.log"), dir.file("20261220-235959_9.log"),
                                        dir.file("20261220-235959_10.log"), dir.file("20261221-090000.log")}));
}

TEST(KeptCalls, MissingOrEmptyFolderHoldsNone) {
    test::TempDir dir;
    // A missing folder gives an empty list, not an error, so callers need not create it first.
    EXPECT_TRUE(listKeptCalls(dir.file("Calls/")).empty());
    std::filesystem::create_directory(dir.file("Calls"));
    EXPECT_TRUE(listKeptCalls(keptCallsDir(dir.path())).empty());
    EXPECT_EQ(keptCallsDir("/data/"), "/data/Calls/");
}

TEST(KeptCalls, ArticlesTheArchiveFiledAreNotFiledAgain) {
    DataDir data;
    const Bytes archive =
        capture({article("SALON", "0001", "QQ1ABC", "first"), article("SALON", "0002", "QQ1ABC", "second")});
    writeFileAtomic(data.dir.file("Past$$$.Log"), archive);
    FiledArticles fromArchive;
    {
        // The block ends the remembering before the capture is read, so the set holds the
        // archive's two articles and nothing from the call.
        const RememberFiled remember(data.reader, fromArchive);
        EXPECT_EQ(data.reader.readFile(data.state.pastLogPath(), LoadMode::PastLog, true).filed, 2);
    }
    EXPECT_EQ(fromArchive.size(), 2u);

    // The four articles after "third" each differ from the archived "second" in just one field, so
    // a key that left out room, number, author or title would wrongly drop one of them.
    const Bytes call = capture({
        article("SALON", "0002", "QQ1ABC", "second"),  // in the archive: passed over
        article("SALON", "0003", "QQ1ABC", "third"),
        article("SALON", "0002", "QQ1ABC", "other"),   // another title
        article("SALON", "0002", "QQ2DEF", "second"),  // another author
        article("QA", "0002", "QQ1ABC", "second"),     // another room
        article("SALON", "0012", "QQ1ABC", "second"),  // another number
        article(kCall, "0001", "QQ1ABC", "mail"),
    });
    const std::string kept = keptCallsDir(data.dir.path()) + "20261220-153000.log";
    std::filesystem::create_directory(keptCallsDir(data.dir.path()));
    writeFileAtomic(kept, call);
    ReadResult result;
    {
        const SkipFiled skip(data.reader, fromArchive);
        result = data.reader.readFile(kept, LoadMode::CallCapture, false);
    }
    // Seven articles less the one already archived gives 6, and the mail is counted among them.
    EXPECT_EQ(result.filed, 6);
    EXPECT_EQ(result.mail, 1);
    // The first two entries come from the archive reading; the six from the capture follow in
    // their order there.
    EXPECT_EQ(data.filed(),
              (Lines{"SALON #0001/QQ1ABC  [first ]", "SALON #0002/QQ1ABC  [second ]", "SALON #0003/QQ1ABC  [third ]",
                     "SALON #0002/QQ1ABC  [other ]", "SALON #0002/QQ2DEF  [second ]", "QA #0002/QQ1ABC  [second ]",
                     "SALON #0012/QQ1ABC  [second ]", kCall + " #0001/QQ1ABC  [mail ]"}));
    // Never written to the archive; the capture stays as it was.
    EXPECT_EQ(test::fileBytes(data.dir.file("Past$$$.Log")), archive);
    EXPECT_EQ(test::fileBytes(kept), call);
    // The reader files everything again once the rule is gone.
    EXPECT_EQ(data.reader.readText(call, LoadMode::CallCapture, false).filed, 7);
}

TEST(KeptCalls, FiledArticlesTellEveryFieldApartInALargeArchive) {
    // Fields that run into each other when joined, and enough articles to grow the table often.
    FiledArticles filed;
    filed.add(ArticleKey{"AB", 1, "C", "t"});
    EXPECT_TRUE(filed.contains(ArticleKey{"AB", 1, "C", "t"}));
    EXPECT_FALSE(filed.contains(ArticleKey{"A", 1, "BC", "t"}));
    EXPECT_FALSE(filed.contains(ArticleKey{"AB", 1, "Ct", ""}));
    EXPECT_FALSE(filed.contains(ArticleKey{"AB", -1, "C", "t"}));
    // A key with nothing in it must not match an unused place in the table.
    EXPECT_FALSE(filed.contains(ArticleKey{"", 0, "", ""}));
    filed.add(ArticleKey{"AB", 1, "C", "t"});
    EXPECT_EQ(filed.size(), 1u);
    std::vector<std::string> titles;
    for (int i = 0; i < 100000; ++i) titles.push_back("title " + std::to_string(i));
    // Ten titles share each number, for example 3 and 10003 both get number 3, so only the title
    // tells those keys apart.
    for (int i = 0; i < 100000; ++i) filed.add(ArticleKey{"SALON", i % 10000, "QQ1ABC", titles[i]});
    EXPECT_EQ(filed.size(), 100001u);
    int found = 0;
    int strangers = 0;
    for (int i = 0; i < 100000; ++i) {
        found += filed.contains(ArticleKey{"SALON", i % 10000, "QQ1ABC", titles[i]});
        // Each title was added under one number only, so asking for it under the next one, such as
        // "title 3" with 4, must find nothing.
        strangers += filed.contains(ArticleKey{"SALON", i % 10000 + 1, "QQ1ABC", titles[i]});
    }
    EXPECT_EQ(found, 100000);
    EXPECT_EQ(strangers, 0);
}
