/*
 * Feeds captured message listings to a CaptureReader and checks what is left behind: article nodes
 * in the outline, the member list, Member.txt and the archive Past$$$.Log. A test builds its
 * capture from header() and crlf(), sets up a DataDir, runs readText or readFile, then compares
 * the flattened result of filedArticles() with literal expectations. State and files belong to the
 * DataDir, so a second reading on the same one adds to the first, while a new one starts empty.
 * Later tests take the text path as the reference and require files, pipes and in-place readings
 * to give the same articles.
 */
#include "core/capture/CaptureReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "core/settings/DataDirLock.h"
#include "core/text/TextFile.h"
#include "tests/support/TempDir.h"

using namespace mirview;

namespace {

// "  1. SALON    : ﾕｰｻﾞｰのｺﾐｭﾆｹｰｼｮﾝﾙｰﾑです."
const Bytes kSalon =
    "  1. SALON    : \xd5\xb0\xbb\xde\xb0\x82\xcc\xba\xd0\xad\xc6\xb9\xb0\xbc\xae\xdd\xd9\xb0\xd1\x82\xc5\x82\xb7\x2e";
// "  8. QA       : なんでも質問箱です."
const Bytes kQa = "  8. QA       : \x82\xc8\x82\xf1\x82\xc5\x82\xe0\x8e\xbf\x96\xe2\x94\xa0\x82\xc5\x82\xb7\x2e";
// The user's own callsign. A header whose token is this callsign goes to the mail node, unless a
// room entry contains it too; the table below has a case for both.
const Bytes kCall = "JA1ZZZ";
const Bytes kMailNode = mailNodeLabel(kCall);
// Begins with five dashes, so it ends a body just as a plain "-----" does. That is why an archive
// can be read back as a capture.
const Bytes kEndLine = "----- End of Message -----";

// The 18 columns between the author and the size, which the reader skips.
const Bytes kSkipped = " 97/11/20 21:05:33";

// "[" token " " number "]" " " author(6) <18 skipped> size(4) " " title
Bytes header(const Bytes& token, const Bytes& number, const Bytes& author, const Bytes& size, const Bytes& title) {
    // Fields are joined without padding, so callers pass them at full width: author six bytes,
    // size four. header("SALON", "0001", "QQ1ABC", "   3", "t") gives "[SALON 0001] QQ1ABC
    // 97/11/20 21:05:33   3 t". A shorter author or size would shift the columns after it and test
    // something else.
    return "[" + token + " " + number + "] " + author + kSkipped + size + " " + title;
}

// The last line gets its CR LF as well, so results can be put one after another to make a longer
// capture, or followed by an unfinished line.
Bytes crlf(const Lines& lines) { return joinLinesCrLf(lines); }

// One article as the tests compare it, holding its own copies, so it stays valid after the
// ProgramState it came from is gone.
struct Filed {
    // Holds the parent's text, not its id. Two nodes with the same text look alike here, so a test
    // that must tell them apart has to look at the outline itself.
    std::optional<Bytes> parent;  // nothing: at the top level
    Bytes label;
    Lines text;
    // Compares parent, label and text, which lets EXPECT_EQ work on whole vectors of articles.
    bool operator==(const Filed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. Lines are
// set off by "|", so an empty line or a missing one can be seen.
void PrintTo(const Filed& f, std::ostream* os) {
    *os << "{parent=" << (f.parent ? *f.parent : "<top>") << " label=" << f.label << " text=";
    for (const Bytes& line : f.text) *os << "|" << line;
    *os << "}";
}

// Every article node in filing order, which is slot order.
std::vector<Filed> filedArticles(const ProgramState& state) {
    // The outline also holds the mail and room nodes. They carry kPlaceholderData instead of a
    // slot number and are left out.
    std::vector<NodeId> nodes;
    for (NodeId id = 0; id < static_cast<NodeId>(state.outline.size()); ++id) {
        if (state.outline.node(id).data != kPlaceholderData) nodes.push_back(id);
    }
    // Ids need not follow the order of filing, but `data` is the article's slot, and slots are
    // given out in rising order from 1. Sorting on it makes the expectations independent of where
    // a node sits in the tree.
    std::sort(nodes.begin(), nodes.end(),
              [&](NodeId a, NodeId b) { return state.outline.node(a).data < state.outline.node(b).data; });
    std::vector<Filed> filed;
    for (NodeId id : nodes) {
        const OutlineNode& node = state.outline.node(id);
        std::optional<Bytes> parent;
        // A node without a parent keeps the empty optional, which differs from a parent whose text
        // is empty.
        if (node.parent != kNoNode) parent = Bytes(state.outline.node(node.parent).text);
        // nodeText() may have to fetch the lines from the capture file when the reading was made
        // in place, so that file must still be there, unchanged, when this runs.
        filed.push_back({parent, Bytes(node.text), state.nodeText(id).lines()});
    }
    return filed;
}

// A data directory with its shared state at start: the mail node and one node per room.
struct DataDir {
    // The reader is built from `state` before this body fills it in, so the directory, callsign
    // and rooms set here reach it through the shared object. buildTopLevel comes last because it
    // makes the nodes from the callsign and the rooms.
    explicit DataDir(const Lines& rooms = {kSalon, kQa}) {
        state.programDir = dir.path();
        state.userCall = kCall;
        state.roomNames() = rooms;
        buildTopLevel(state);
    }
    // A missing file gives nothing, which keeps "not written" apart from "written but empty".
    std::optional<Bytes> file(const char* name) const { return readFileBytes(dir.file(name)); }

    // Declared before `state` and `reader`, so it is destroyed after both and the directory
    // outlasts whatever still refers to its files.
    test::TempDir dir;
    ProgramState state;
    CaptureReader reader{state};
};

// One row of the table in the Captures test. The defaults stand for the common outcome: no mail,
// no members, the two usual rooms and no archive, so a row names just what differs.
struct Case {
    const char* name;
    Bytes capture;
    std::vector<Filed> filed;
    // Compared with newMailSeen, which follows from the header alone. A mail header with the bad
    // size "12  " sets it although no article is filed.
    bool mailMessage = false;
    Lines members = {};  // Member.txt as the reading leaves it; empty: not written
    Lines rooms = {kSalon, kQa};
    bool saveToFile = false;
    Bytes pastLog = {};  // Past$$$.Log as the reading leaves it; empty: not written
};

}  // namespace

// The declared size counts body bytes without line ends and without the terminator: "abc" and
// "def" fit a size of 6 and are dropped at 5. The line that overruns is used up as body, so a
// header in that place starts no article. Authors are noted from the header, which is why the
// author of a dropped article still becomes a member.
TEST(CaptureReader, Captures) {
    // After the author come 18 skipped columns, then the four columns " 812". The single blank
    // before 812 is thus part of the size field, not a separator.
    const Bytes worked = "[SALON 0123] QQ1ABC 97/11/20 21:05:33 812 Meeting on Sunday";
    // The reader puts one blank after the line before it takes the title, so a short title ends in
    // a blank. Here the cut at 40 bytes comes first and leaves "An overlong title of forty-five
    // bytes, c", with "]" straight after it in the label.
    const Bytes cutTitle = "An overlong title of forty-five bytes, cut.!!";  // 45 bytes
    // The column limit on "]" can be counted out: "[RADIOQQ 0001]" ends at column 14 and is a
    // header, "[LONGROOM 0001]" ends at column 15 and is not. Rooms are searched as whole entries
    // in list order, comment included, so "QA" in the comment of entry 1 wins over the entry named
    // QA.
    const Case cases[] = {
        {.name = "worked example",
         .capture = crlf({"*** CONNECTED to QQ0RBS", worked, "Hello all", "-----", "SALON>B"}),
         .filed = {{kSalon, "SALON #0123/QQ1ABC  [Meeting on Sunday ]", {"Hello all", "-----"}}},
         .members = {"QQ1ABC"}},
        {.name = "a one-byte token or ']' after column 14 is no header",
         .capture = crlf({"[S 0001] QQ1ABC" + kSkipped + "   3 t", "abc", "-----",  //
                          header("LONGROOM", "0001", "QQ1ABC", "   3", "t"), "abc", "-----"}),
         .filed = {},
         .rooms = {kSalon, "  3. LONGROOM : x"}},
        {.name = "a seven-byte token is read in full",
         .capture = crlf({header("RADIOQQ", "0001", "QQ1ABC", "   3", "t"), "abc", "-----"}),
         .filed = {{"  4. RADIOQQ  : x", "RADIOQQ #0001/QQ1ABC  [t ]", {"abc", "-----"}}},
         .members = {"QQ1ABC"},
         .rooms = {"  4. RADIOQQ  : x"}},
        {.name = "a token goes to the first entry that contains it",
         .capture = crlf({header("QA", "0005", "QQ1ABC", "   3", "q"), "abc", "-----"}),
         .filed = {{kQa, "QA #0005/QQ1ABC  [q ]", {"abc", "-----"}}},
         .members = {"QQ1ABC"}},
        {.name = "a token in an earlier entry's comment files under that entry",
         .capture = crlf({header("QA", "0005", "QQ1ABC", "   3", "q"), "abc", "-----"}),
         .filed = {{"  1. SALON    : ask QA here", "QA #0005/QQ1ABC  [q ]", {"abc", "-----"}}},
         .members = {"QQ1ABC"},
         .rooms = {"  1. SALON    : ask QA here", kQa}},
        {.name = "each header of a reading finds its room anew: tokens repeat, differ by length, name no room",
         .capture = crlf({header("SALON", "0001", "QQ1ABC", "   1", "a"), "a", "-----",  //
                          header("NEWS", "0002", "QQ1ABC", "   1", "b"), "b", "-----",   //
                          header("SAL", "0003", "QQ1ABC", "   1", "c"), "c", "-----",    //
                          header("QA", "0004", "QQ1ABC", "   1", "d"), "d", "-----",     //
                          header("NEWS", "0005", "QQ1ABC", "   1", "e"), "e", "-----",   //
                          header("SALON", "0006", "QQ1ABC", "   1", "f"), "f", "-----"}),
         .filed = {{kSalon, "SALON #0001/QQ1ABC  [a ]", {"a", "-----"}},
                   {kSalon, "SAL #0003/QQ1ABC  [c ]", {"c", "-----"}},
                   {kQa, "QA #0004/QQ1ABC  [d ]", {"d", "-----"}},
                   {kSalon, "SALON #0006/QQ1ABC  [f ]", {"f", "-----"}}},
         .members = {"QQ1ABC"}},
        {.name = "an entry that is just the token, or no entry at all, drops the article",
         .capture = crlf({header("SALON", "0001", "QQ1ABC", "   3", "t"), "abc", "-----",  //
                          header("NEWS", "0002", "QQ1ABC", "   3", "t"), "abc", "-----"}),
         .filed = {},
         .rooms = {"SALON"}},
        {.name = "mail goes under the mail node and is announced",
         .capture = crlf({header(kCall, "0001", "QQ1ABC", "   2", "to you"), "hi", "-----",  //
                          header(kCall, "0002", "QQ2DEF", "   2", "again"), "hi", "-----"}),
         .filed = {{kMailNode, "JA1ZZZ #0001/QQ1ABC  [to you ]", {"hi", "-----"}},
                   {kMailNode, "JA1ZZZ #0002/QQ2DEF  [again ]", {"hi", "-----"}}},
         .mailMessage = true,
         .members = {"QQ1ABC", "QQ2DEF"}},
        {.name = "a mail header with a bad size files nothing but still announces mail",
         .capture = crlf({header(kCall, "0001", "QQ1ABC", "12  ", "to you"), "hi", "-----"}),
         .filed = {},
         .mailMessage = true},
        {.name = "the callsign in a room entry is that room, not mail",
         .capture = crlf({header(kCall, "0001", "QQ1ABC", "   2", "t"), "hi", "-----"}),
         .filed = {{"  9. JA1ZZZ   : my room", "JA1ZZZ #0001/QQ1ABC  [t ]", {"hi", "-----"}}},
         .members = {"QQ1ABC"},
         .rooms = {kSalon, "  9. JA1ZZZ   : my room"}},
        {.name = "integer fields: leading zeros, blanks and a sign; a blank after the digits or a letter is no header",
         .capture = crlf({header("SALON", "   7", "QQ1ABC", "0005", "a"), "abcde", "-----",  //
                          header("SALON", "  +8", "QQ1ABC", "  +3", "b"), "abc", "-----",    //
                          header("SALON", "012 ", "QQ1ABC", "   3", "c"), "abc", "-----",    //
                          header("SALON", "0012", "QQ1ABC", "  3x", "d"), "abc", "-----",    //
                          header("SALON", "0013", "QQ1ABC", "    ", "e"), "abc", "-----"}),
         .filed = {{kSalon, "SALON #0007/QQ1ABC  [a ]", {"abcde", "-----"}},
                   {kSalon, "SALON #0008/QQ1ABC  [b ]", {"abc", "-----"}}},
         .members = {"QQ1ABC"}},
        {.name = "five dashes or more end the body, four do not",
         .capture = crlf({header("SALON", "0001", "QQ1ABC", "  20", "t"), "----", "x", "------------",  //
                          header("SALON", "0002", "QQ1ABC", "  20", "t"), "-----"}),
         .filed = {{kSalon, "SALON #0001/QQ1ABC  [t ]", {"----", "x", "------------"}},
                   {kSalon, "SALON #0002/QQ1ABC  [t ]", {"-----"}}},
         .members = {"QQ1ABC"}},
        {.name = "a body of exactly the declared size is filed; one byte more is dropped and the line that overran is "
                 "no header",
         .capture = crlf({header("SALON", "0001", "QQ1AAA", "   6", "exact"), "abc", "def", "-----",  //
                          header("SALON", "0002", "QQ1BBB", "   5", "over"), "abc", "def", "-----",   //
                          header("SALON", "0003", "QQ1CCC", "   2", "over"),
                          header("SALON", "0004", "QQ1DDD", "   3", "hidden"), "abc", "-----"}),
         .filed = {{kSalon, "SALON #0001/QQ1AAA  [exact ]", {"abc", "def", "-----"}}},
         .members = {"QQ1AAA", "QQ1BBB", "QQ1CCC"}},
        {.name = "a negative size drops the article before any body line",
         .capture = crlf({header("SALON", "0001", "QQ1ABC", "  -1", "neg"),
                          header("SALON", "0002", "QQ1ABC", "   3", "next"), "abc", "-----"}),
         .filed = {{kSalon, "SALON #0002/QQ1ABC  [next ]", {"abc", "-----"}}},
         .members = {"QQ1ABC"}},
        {.name = "a title is cut at 40 bytes without the blank; a short author keeps its blank",
         .capture = crlf({header("SALON", "0001", "QQ1AB ", "   3", cutTitle), "abc", "-----"}),
         .filed = {{kSalon, "SALON #0001/QQ1AB   [" + cutTitle.substr(0, 40) + "]", {"abc", "-----"}}},
         .members = {"QQ1AB "}},
        {.name = "members ignore ASCII letter case but not the bytes of double-byte characters",
         .capture = crlf({header("SALON", "0001", "qq1abc", "   1", "a"), "a", "-----",        //
                          header("SALON", "0002", "QQ1ABC", "   1", "b"), "b", "-----",        //
                          header("SALON", "0003", "\x83\x41QQ1A", "   1", "c"), "c", "-----",  //
                          header("SALON", "0004", "\x83\x61QQ1A", "   1", "d"), "d", "-----"}),
         .filed = {{kSalon, "SALON #0001/qq1abc  [a ]", {"a", "-----"}},
                   {kSalon, "SALON #0002/QQ1ABC  [b ]", {"b", "-----"}},
                   {kSalon, "SALON #0003/\x83\x41QQ1A  [c ]", {"c", "-----"}},
                   {kSalon, "SALON #0004/\x83\x61QQ1A  [d ]", {"d", "-----"}}},
         .members = {"qq1abc", "\x83\x41QQ1A", "\x83\x61QQ1A"}},
        {.name = "Ctrl-Z ends the text",
         .capture = crlf({header("SALON", "0001", "QQ1ABC", "   3", "a"), "abc", "-----"}) + "\x1a" +
                    crlf({header("SALON", "0002", "QQ2ABC", "   3", "b"), "abc", "-----"}),
         .filed = {{kSalon, "SALON #0001/QQ1ABC  [a ]", {"abc", "-----"}}},
         .members = {"QQ1ABC"}},
        {.name = "CR alone ends a line; a lone LF is a byte of the line",
         .capture = header("SALON", "0001", "QQ1ABC", "   5", "a") + "\rab\ncd\r\n-----\r",
         .filed = {{kSalon, "SALON #0001/QQ1ABC  [a ]", {"ab\ncd", "-----"}}},
         .members = {"QQ1ABC"}},
        {.name = "a capture that ends inside a body files what came in",
         .capture = crlf({header("SALON", "0001", "QQ1ABC", "  10", "cut")}) + "abc\r\nde",
         .filed = {{kSalon, "SALON #0001/QQ1ABC  [cut ]", {"abc", "de"}}},
         .members = {"QQ1ABC"}},
        {.name = "bytes are kept as read: NUL, invalid Shift-JIS, markup",
         .capture = crlf({header("SALON", "0001", "QQ1ABC", "  40", Bytes("<b>\x82\0", 5)), Bytes("a\0\xff\x82", 4),
                          "<img src=x>", "-----"}),
         .filed = {{kSalon,
                    "SALON #0001/QQ1ABC  [" + Bytes("<b>\x82\0 ]", 7),
                    {Bytes("a\0\xff\x82", 4), "<img src=x>", "-----"}}},
         .members = {"QQ1ABC"}},
        {.name =
             "the archive takes room articles alone: examined header, body without terminator, end line, empty line",
         .capture = crlf({header("SALON", "0001", "QQ1ABC", "   7", "room"), "abc", "defg", "------",  //
                          header(kCall, "0002", "QQ2DEF", "   2", "mail"), "hi", "-----"}),
         .filed = {{kSalon, "SALON #0001/QQ1ABC  [room ]", {"abc", "defg", "------"}},
                   {kMailNode, "JA1ZZZ #0002/QQ2DEF  [mail ]", {"hi", "-----"}}},
         .mailMessage = true,
         .members = {"QQ1ABC", "QQ2DEF"},
         .saveToFile = true,
         .pastLog = crlf({header("SALON", "0001", "QQ1ABC", "   7", "room "), "abc", "defg", kEndLine, ""})},
        {.name = "a cut article is archived with its end line; a dropped one is not",
         .capture = crlf({header("SALON", "0001", "QQ1ABC", "   1", "over"), "ab", "-----",
                          header("SALON", "0002", "QQ1ABC", "   9", "cut"), "abc"}),
         .filed = {{kSalon, "SALON #0002/QQ1ABC  [cut ]", {"abc"}}},
         .members = {"QQ1ABC"},
         .saveToFile = true,
         .pastLog = crlf({header("SALON", "0002", "QQ1ABC", "   9", "cut "), "abc", kEndLine, ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory and state for each row, because members and articles of one row would
        // change the outcome of the next.
        DataDir setup(c.rooms);
        const ReadResult result = setup.reader.readText(c.capture, LoadMode::ChosenFile, c.saveToFile);
        EXPECT_EQ(filedArticles(setup.state), c.filed);
        EXPECT_EQ(result.filed, static_cast<int>(c.filed.size()));
        // The count is 1 before anything is filed, so the first article gets slot 1 and the count
        // stays one above the number of articles.
        EXPECT_EQ(setup.state.articleCount(), 1 + static_cast<int>(c.filed.size()));
        EXPECT_EQ(result.newMailSeen, c.mailMessage);
        EXPECT_EQ(setup.state.members, c.members);
        // Without a new member the file must not come into being at all. With members it holds one
        // per line, in the order they were first seen.
        EXPECT_EQ(setup.file("Member.txt"), c.members.empty() ? std::nullopt : std::optional<Bytes>(crlf(c.members)));
        EXPECT_EQ(setup.file("Past$$$.Log"), c.pastLog.empty() ? std::nullopt : std::optional<Bytes>(c.pastLog));
    }
}

// Matching takes the whole entry: "QQ2ABC" is new beside "QQ2ABC7", and "qq3ab " is new beside
// "QQ3AB" because its blank counts. Five articles therefore add three members. A known author
// keeps the spelling already on the list.
TEST(CaptureReader, AuthorsAreMatchedAgainstTheMembersAlreadyKnown) {
    DataDir setup;
    // 0x61 and 0x41 are "a" and "A" in ASCII, but after the lead byte 0x83 they are the second
    // half of two different characters. Folding case byte by byte would wrongly merge the third
    // article's author with this entry.
    setup.state.members = {"qq1abc", "QQ2ABC7", "\x83\x61QQ1A", "QQ3AB"};
    const Bytes capture = crlf({header("SALON", "0001", "QQ1ABC", "   1", "a"), "a", "-----",        //
                                header("SALON", "0002", "\x83\x61qq1a", "   1", "b"), "b", "-----",  //
                                header("SALON", "0003", "\x83\x41QQ1A", "   1", "c"), "c", "-----",  //
                                header("SALON", "0004", "QQ2ABC", "   1", "d"), "d", "-----",        //
                                header("SALON", "0005", "qq3ab ", "   1", "e"), "e", "-----"});
    EXPECT_EQ(setup.reader.readText(capture, LoadMode::ChosenFile, false).filed, 5);
    const Lines expected = {"qq1abc", "QQ2ABC7", "\x83\x61QQ1A", "QQ3AB", "\x83\x41QQ1A", "QQ2ABC", "qq3ab "};
    EXPECT_EQ(setup.state.members, expected);
    EXPECT_EQ(setup.file("Member.txt"), crlf(expected));
}

// Zeros go in front of the sign, and the last four characters are kept: -1 becomes "00-1" and -12
// becomes "0-12". A printf "%04d" would give "-001" and "-012" instead.
TEST(CaptureReader, NodeTextsShowTheNumbersLastFourCharacters) {
    ArticleHeader h;
    h.token = "SALON";
    h.author = "QQ1ABC";
    // articleNodeText takes the title as it stands. The blank is in the input here because
    // parseHeaderLine would have left it there.
    h.title = "t ";
    const std::pair<int, Bytes> numbers[] = {{0, "0000"},  {7, "0007"},   {123, "0123"}, {9999, "9999"},
                                             {-1, "00-1"}, {-12, "0-12"}, {-999, "-999"}};
    for (const auto& [number, shown] : numbers) {
        h.number = number;
        EXPECT_EQ(articleNodeText(h), "SALON #" + shown + "/QQ1ABC  [t ]");
    }
}

TEST(CaptureReader, NumberAndSizeFieldsReadAsTheyStand) {
    // Leading blanks, a sign, digits up to the field's end; anything else makes no header.
    const std::pair<Bytes, std::optional<int>> fields[] = {
        {"0123", 123}, {"9999", 9999}, {" 812", 812}, {"  40", 40}, {"   7", 7},  {"+012", 12},
        {"-012", -12}, {" -12", -12},  {"  +1", 1},   {"    ", {}}, {"1 23", {}}, {"12 3", {}},
        {"12a3", {}},  {"/123", {}},   {":123", {}},  {"12:3", {}}, {"--12", {}}, {"1-23", {}},
    };
    // Both fields follow one rule, so each text is tried once as the number and once as the size,
    // with a valid value in the other field. A failure then points at the field under test.
    for (const auto& [field, value] : fields) {
        SCOPED_TRACE("[" + field + "]");
        bool mailSeen = false;
        const std::optional<ArticleHeader> asNumber =
            parseHeaderLine(header("SALON", field, "QQ1ABC", "   1", "t"), {kSalon}, kCall, mailSeen);
        const std::optional<ArticleHeader> asSize =
            parseHeaderLine(header("SALON", "0001", "QQ1ABC", field, "t"), {kSalon}, kCall, mailSeen);
        // Asserted, not just expected, because the values are dereferenced below.
        ASSERT_EQ(asNumber.has_value(), value.has_value());
        ASSERT_EQ(asSize.has_value(), value.has_value());
        if (value) {
            EXPECT_EQ(asNumber->number, *value);
            EXPECT_EQ(asSize->size, *value);
        }
    }
}

TEST(CaptureReader, HeaderFieldsOfTheWorkedExample) {
    bool mailSeen = false;
    const std::optional<ArticleHeader> h =
        parseHeaderLine("[SALON 0123] QQ1ABC 97/11/20 21:05:33 812 Meeting on Sunday", {kSalon}, kCall, mailSeen);
    ASSERT_TRUE(h);
    // `examined` is the line plus the one blank added before parsing. The archive writes this
    // form, not the line as received.
    EXPECT_EQ(h->examined, "[SALON 0123] QQ1ABC 97/11/20 21:05:33 812 Meeting on Sunday ");
    EXPECT_EQ(h->token, "SALON");
    EXPECT_EQ(h->target, kSalon);
    EXPECT_EQ(h->number, 123);
    EXPECT_EQ(h->author, "QQ1ABC");
    EXPECT_EQ(h->size, 812);
    EXPECT_EQ(h->title, "Meeting on Sunday ");
    EXPECT_FALSE(h->mail);
    EXPECT_FALSE(mailSeen);
    // A line that stops inside the size field reads the field as far as it goes, blank included.
    EXPECT_FALSE(parseHeaderLine("[SALON 0123] QQ1ABC 97/11/20 21:05:33 8", {kSalon}, kCall, mailSeen));
    EXPECT_TRUE(parseHeaderLine("[SALON 0123] QQ1ABC 97/11/20 21:05:33  81", {kSalon}, kCall, mailSeen));
}

// The reading asks for archiving, but LoadMode::PastLog overrides that. Otherwise reading the
// archive would append its own articles to it again.
TEST(CaptureReader, ReadingThePastLogBackFilesTheArticleAgainAndArchivesNothing) {
    DataDir setup;
    const Bytes capture = crlf({header("SALON", "0001", "QQ1ABC", "   3", "room"), "abc", "-----"});
    setup.reader.readText(capture, LoadMode::ChosenFile, true);
    // Taken before the second reading so that the file can be compared byte for byte afterwards.
    const Bytes archive = *setup.file("Past$$$.Log");

    // The name is given in capitals while the file is Past$$$.Log, so this also requires the
    // reader to find it whatever the letter case.
    const ReadResult result = setup.reader.readFile(setup.dir.file("PAST$$$.LOG"), LoadMode::PastLog, true);
    EXPECT_EQ(result.filed, 1);
    const std::vector<Filed> filed = filedArticles(setup.state);
    // One article from the capture and one from the archive. A reading adds to the outline and
    // does not look for articles it already holds.
    ASSERT_EQ(filed.size(), 2u);
    // The archive holds the header as examined, so the title read back has a second blank.
    EXPECT_EQ(filed[1], (Filed{kSalon, "SALON #0001/QQ1ABC  [room  ]", {"abc", kEndLine}}));
    EXPECT_EQ(setup.file("Past$$$.Log"), archive);
}

// There is no article table to fill: a reading past the 65,535 slots of old files every article,
// the last one archived and findable like the first.
TEST(CaptureReader, ArticlesPastTheOldTableSizeAreAllFiled) {
    DataDir setup;
    constexpr int kArticles = 65535 + 3;
    Bytes capture;
    // The longest header made here is 47 bytes, so snprintf never cuts one.
    char head[80];
    for (int i = 1; i <= kArticles; ++i) {
        // The number field has four digits, so it wraps: article 65538 is written as 5538 and the
        // title carries the full count. The size is the count of digits in i, which is exactly the
        // length of the one body line.
        std::snprintf(head, sizeof head, "[SALON %04d] QQ1ABC 12/20 21:05      %4d %d", i % 10000,
                      static_cast<int>(std::to_string(i).size()), i);
        capture += Bytes(head) + "\r\n" + std::to_string(i) + "\r\n-----\r\n";
    }
    const ReadResult result = setup.reader.readText(capture, LoadMode::ChosenFile, true);
    EXPECT_EQ(result.filed, kArticles);
    EXPECT_EQ(setup.state.articleCount(), kArticles + 1);
    // Slots start at 1, so the last article sits in slot kArticles itself.
    EXPECT_EQ(setup.state.articles.text(kArticles).lines(), (Lines{std::to_string(kArticles), "-----"}));
    const NodeId last = setup.state.outline.findFirstByText("SALON #5538/QQ1ABC  [65538 ]");
    ASSERT_NE(last, kNoNode);
    EXPECT_EQ(setup.state.outline.node(last).data, kArticles);
    // The archived header has the added blank after the title, and the body follows without its
    // "-----", which the archive replaces with the end line.
    EXPECT_NE(setup.file("Past$$$.Log")->find("[SALON 5538] QQ1ABC 12/20 21:05         5 65538 \r\n65538\r\n"),
              Bytes::npos);
}

// The node an article goes under is the first node in display order with its room's text, also
// when an article filed earlier in the same reading took that text and now comes first.
TEST(CaptureReader, AnArticleThatRepeatsARoomsTextBecomesItsFirstNode) {
    // Exactly the label that the second article below will get, so from then on two nodes share
    // this text.
    const Bytes secondRoom = "SALON #0001/QQ1ABC  [a ]";
    DataDir setup({kSalon, secondRoom});
    const Bytes capture = crlf({header("QQ1ABC", "0001", "QQ2ABC", "   1", "before"), "x", "-----",  //
                                header("SALON", "0001", "QQ1ABC", "   1", "a"), "y", "-----",        //
                                header("QQ1ABC", "0002", "QQ2ABC", "   1", "after"), "z", "-----"});
    EXPECT_EQ(setup.reader.readText(capture, LoadMode::ChosenFile, false).filed, 3);
    const std::vector<Filed> filed = filedArticles(setup.state);
    ASSERT_EQ(filed.size(), 3u);
    // When the first article is filed, the room is still the sole node with this text. The token
    // QQ1ABC leads here because the room entry contains it.
    EXPECT_EQ(filed[0].parent, secondRoom);  // the room node itself
    EXPECT_EQ(filed[1].label, secondRoom);   // under SALON, which is shown first
    const NodeId last = setup.state.outline.findFirstByText("QQ1ABC #0002/QQ2ABC  [after ]");
    ASSERT_NE(last, kNoNode);
    // Looking at the parent's text would prove nothing, as the room and the article read the same.
    // The level does: SALON is 1, the article under it 2, and this one 3. Under the room node it
    // would be 2.
    EXPECT_EQ(setup.state.outline.node(last).level, 3);  // under the article that took the text
}

TEST(CaptureReader, AReadingThatOnlyCountsFilesTheSameWithoutTexts) {
    // The second article declares one byte and brings three. It shows that sizes are still
    // checked, and oversized articles dropped, when texts are not kept.
    const Bytes capture = crlf({header("SALON", "0001", "QQ1ABC", "   3", "a"), "abc", "-----",     //
                                header("SALON", "0002", "QQ2ABC", "   1", "over"), "abc", "-----",  //
                                header(kCall, "0003", "QQ3ABC", "   3", "m"), "abc", "-----"});
    DataDir keeping;
    DataDir counting;
    // Has to be set before the reading starts. It affects what stays in memory, while the archive
    // still gets the full bodies.
    counting.reader.keepTexts = false;
    const ReadResult kept = keeping.reader.readText(capture, LoadMode::ChosenFile, true);
    const ReadResult counted = counting.reader.readText(capture, LoadMode::ChosenFile, true);
    EXPECT_EQ(counted.filed, kept.filed);
    EXPECT_EQ(counted.mail, kept.mail);
    EXPECT_EQ(counting.state.articleCount(), keeping.state.articleCount());
    EXPECT_EQ(counting.state.members, keeping.state.members);
    EXPECT_EQ(counting.file("Past$$$.Log"), keeping.file("Past$$$.Log"));
    std::vector<Filed> expected = filedArticles(keeping.state);
    // The nodes, labels and parents must agree; an article read without its text just shows no
    // lines.
    for (Filed& f : expected) f.text.clear();
    EXPECT_EQ(filedArticles(counting.state), expected);
}

namespace {

// Counts the outline's notices. outlineInserted is left empty because the tests compare just the
// announcements, and the one on insertion is expected not to come.
struct CountingObserver : OutlineObserver {
    void outlineAboutToInsert(NodeId, int) override { ++inserts; }
    void outlineInserted() override {}
    void outlineAboutToReset() override { ++resets; }
    void outlineReset() override { ++resetsDone; }
    int inserts = 0, resets = 0, resetsDone = 0;
};

}  // namespace

// Nodes added during a reading are reported as a single reset around the whole of it, so a view
// rebuilds once and not per article. Code that wants to follow single articles uses onFiled.
TEST(CaptureReader, OneResetPerReadingAndOneCallPerFiledArticle) {
    DataDir setup;
    CountingObserver observer;
    setup.state.outline.setObserver(&observer);
    std::vector<NodeId> told;
    setup.reader.onFiled = [&](NodeId id) { told.push_back(id); };
    const Bytes capture = crlf({header("SALON", "0001", "QQ1ABC", "   1", "a"), "a", "-----",  //
                                header("QA", "0002", "QQ1ABC", "   1", "b"), "b", "-----"});
    setup.reader.readText(capture, LoadMode::ChosenFile, false);
    EXPECT_EQ(observer.inserts, 0);
    EXPECT_EQ(observer.resets, 1);
    EXPECT_EQ(observer.resetsDone, 1);
    ASSERT_EQ(told.size(), 2u);
    // The ids passed to onFiled still name the same nodes once the reading is over, so a listener
    // may keep them that long.
    EXPECT_EQ(setup.state.outline.node(told[0]).data, 1);
    EXPECT_EQ(setup.state.outline.node(told[1]).data, 2);
    // The observer is declared after `setup` and so dies first. Taking it out here leaves the
    // outline without a pointer to a destroyed object.
    setup.state.outline.setObserver(nullptr);
}

// Members are written when a new author turns up, before that author's article is filed. The error
// therefore stops the reading between two articles, and those already filed stay.
TEST(CaptureReader, AFileThatCannotBeWrittenEndsTheReadingAndKeepsWhatWasFiled) {
    const Bytes capture = crlf({header("SALON", "0001", "QQ1ABC", "   1", "a"), "a", "-----",  //
                                header("SALON", "0002", "QQ2ABC", "   1", "b"), "b", "-----",  //
                                header("SALON", "0003", "QQ3ABC", "   1", "c"), "c", "-----"});
    {
        DataDir setup;
        // Makes QQ1ABC a known member. The second reading can then file its first article without
        // touching Member.txt and fails at QQ2ABC.
        setup.reader.readText(crlf({header("SALON", "0001", "QQ1ABC", "   1", "a"), "a", "-----"}),
                              LoadMode::ChosenFile, false);
        std::filesystem::remove(setup.dir.file("Member.txt"));
        // A directory in the file's place makes the write fail whatever the permissions, which a
        // read-only file would not do.
        std::filesystem::create_directory(setup.dir.file("Member.txt"));  // fails for root too
        try {
            setup.reader.readText(capture, LoadMode::ChosenFile, false);
            FAIL() << "no error";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("Member.txt"), std::string::npos) << e.what();
        }
        // The first article of the second reading was filed before its second author came.
        EXPECT_EQ(filedArticles(setup.state).size(), 2u);
        // The starting count of 1, the article of the first reading and the first one of the
        // second.
        EXPECT_EQ(setup.state.articleCount(), 3);
    }
    {
        DataDir setup;
        std::filesystem::create_directory(setup.dir.file("Past$$$.Log"));
        EXPECT_THROW(setup.reader.readText(capture, LoadMode::ChosenFile, true), FileError);
        // The archive is written ahead of the node, so when it fails not even the first article is
        // in the outline.
        EXPECT_TRUE(filedArticles(setup.state).empty());
    }
}

namespace {

// Hands `text` to the reader through a pipe, which cannot be mapped and is read in pieces.
void readThroughPipe(DataDir& to, const Bytes& text) {
    const std::string pipe = to.dir.file("pipe.log");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening a FIFO blocks until the other end is opened too, and a text larger than the pipe's
    // buffer blocks until someone reads. Writing and reading in one thread would wait forever.
    std::thread writer([&] {
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        for (std::size_t done = 0; fd >= 0 && done < text.size();) {
            // write() may take fewer bytes than asked, so the loop goes on from `done` until the
            // text is through. Closing the descriptor afterwards is what the reader sees as the
            // end of the file.
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    to.reader.readFile(pipe, LoadMode::ChosenFile, false);
    writer.join();
}

// The articles a reading of the file `path` files, with texts kept or not; with the authors
// already members, Member.txt is not written.
// `inPlace`: as a file the program owns, its texts read back from their places when asked for.
std::vector<Filed> filedFromFile(const std::string& path, bool keepTexts, const Lines& members = {},
                                 bool inPlace = false) {
    // Runs in a DataDir of its own, so nothing from the reading that produced the expectation can
    // leak in.
    DataDir reading;
    reading.state.members = members;
    reading.reader.keepTexts = keepTexts;
    reading.reader.readFile(path, LoadMode::ChosenFile, false, inPlace ? FileOwner::Program : FileOwner::Other);
    // Copies the texts out while `reading` and the file still exist, which an in-place reading
    // depends on.
    return filedArticles(reading.state);
}

// A capture written plainly, without the flush of a settings write: the tests below write
// thousands.
std::string captureFile(const test::TempDir& dir, const Bytes& text) {
    const std::string path = dir.file("capture.log");
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the path is returned. The same name is used each time, so a later call on the
    // same directory replaces the earlier capture.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

// Turns the expectation of a text-keeping reading into that of one with keepTexts off.
std::vector<Filed> withoutTexts(std::vector<Filed> filed) {
    for (Filed& f : filed) f.text.clear();
    return filed;
}

}  // namespace

TEST(CaptureReader, ReadingAFileGivesWhatReadingTheTextGives) {
    // A file is read in pieces of 128 KiB (the first one ends at exactly that byte) and searched
    // for line ends 64 bytes at a time. Put line ends, Ctrl-Z and long lines across those edges.
    const std::size_t piece = 1 << 17;
    // 52 bytes, ending inside the first body line. The size of 9999 leaves room for whatever the
    // cases append.
    const Bytes head = header("SALON", "0001", "QQ1ABC", "9999", "edge") + "\r\nbody";
    // A junk line, then the article's header and its first body line, up to byte `at`.
    auto upTo = [&](std::size_t at, const Bytes& rest) {
        // The junk line and its CR LF take at - 52 bytes, so `rest` begins at byte `at`. For at =
        // 131071 that is 131017 times "x" plus CR LF. The CR that opens `rest` is then the last
        // byte of the first piece, and what follows it is the first byte of the second.
        return Bytes(at - head.size() - 2, 'x') + "\r\n" + head + rest;
    };
    const Bytes next = header("SALON", "0002", "QQ2ABC", "   3", "b") + "\r\nabc\r\n-----\r\n";
    // Line ends are found 64 bytes at a time: a CR LF across the last whole block of a small file.
    const Bytes small = header("SALON", "0003", "QQ3ABC", "  99", "t") + "\r\n";
    // The header line is 45 bytes, so 82 times "b" puts the CR at byte 127 and the LF at byte 128.
    // These are the last byte of the second 64-byte block and the first of the eight bytes left
    // over after it.
    const Bytes acrossBlock = small + Bytes(127 - small.size(), 'b') + "\r\n-----\r\n";
    const struct {
        const char* name;
        Bytes text;
        std::size_t articles;
    } cases[] = {
        {"CR LF split across pieces", upTo(piece - 1, "\r\n-----\r\n" + next), 2},
        {"CR alone at the end of a piece", upTo(piece - 1, "\r-----\r" + next), 2},
        {"a lone LF after the LF of a split CR LF", upTo(piece - 1, "\r\n\nabc\r\n-----\r\n" + next), 2},
        {"Ctrl-Z at the start of a piece", upTo(piece - 1, "\r\x1a" + next), 1},
        {"a line of three pieces", Bytes(3 * piece, 'y') + "\r\n" + next, 1},
        {"no line end at all", Bytes(piece + 10, '['), 0},
        {"CR LF across 64-byte blocks near the end of the file", acrossBlock, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataDir fromText;
        fromText.reader.readText(c.text, LoadMode::ChosenFile, false);
        // Pins the reference itself. Without it, two readings that both found nothing would count
        // as equal.
        EXPECT_EQ(filedArticles(fromText.state).size(), c.articles);
        const std::string capture = captureFile(fromText.dir, c.text);
        EXPECT_EQ(filedFromFile(capture, true), filedArticles(fromText.state));
        EXPECT_EQ(filedFromFile(capture, false), withoutTexts(filedArticles(fromText.state)));
        // In place: the texts come from the file again, so this checks the remembered positions as
        // well as the splitting.
        EXPECT_EQ(filedFromFile(capture, true, {}, true), filedArticles(fromText.state));

        DataDir fromPipe;
        readThroughPipe(fromPipe, c.text);
        EXPECT_EQ(filedArticles(fromPipe.state), filedArticles(fromText.state));
    }
}

// Covers 141 positions for each of seven bodies. The test before this one picks single edges by
// hand; this one also catches faults that need a certain distance between a line end and the edge.
TEST(CaptureReader, EveryPlaceAcrossTheFirstPieceEdgeReadsAlike) {
    // Each body ending at every byte from 70 before the first piece's edge to 70 after it, read
    // keeping texts and keeping none.
    const std::size_t piece = 1 << 17;
    const Bytes head = header("SALON", "0001", "QQ1ABC", "  40", "edge") + "\r\nbody";
    const Bytes next = header("SALON", "0002", "QQ2ABC", "   3", "b") + "\r\nabc\r\n-----\r\n";
    // Given to the readings as known members, so none of these thousands of runs writes
    // Member.txt.
    const Lines authors = {"QQ1ABC", "QQ2ABC"};
    const struct {
        const char* name;
        Bytes body;
    } bodies[] = {
        {"CR LF", "\r\n-----\r\n"},
        {"CR alone", "\r-----\r"},
        {"a lone LF after a CR LF", "\r\n\nabc\r\n-----\r\n"},
        {"short lines and near terminators", "\r\n\r\n-\r\n----\r\n----x\r\n-----x\r\n"},
        {"a body over its declared size", "\r\n" + Bytes(40, 'o') + "\r\n-----\r\n"},
        {"Ctrl-Z", "\r\n\x1a"},
        {"a terminator without a line end at the end", "\r\n-----"},
    };
    for (const auto& b : bodies) {
        for (std::size_t at = piece - 70; at <= piece + 70; ++at) {
            SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(at));
            // A body ending in "-" is the terminator without a line end. It gets no second article
            // after it, since it must be the last thing in the file and not run into the next
            // header.
            const Bytes text =
                Bytes(at - head.size() - 2, 'x') + "\r\n" + head + b.body + (b.body.back() == '-' ? "" : next);
            DataDir fromText;
            fromText.state.members = authors;
            fromText.reader.readText(text, LoadMode::ChosenFile, false);
            const std::vector<Filed> expected = filedArticles(fromText.state);
            const std::string capture = captureFile(fromText.dir, text);
            // Asserted so that the first bad position ends the test; a fault at the edge would
            // otherwise be reported for many positions in a row.
            ASSERT_EQ(filedFromFile(capture, true, authors), expected);
            ASSERT_EQ(filedFromFile(capture, false, authors), withoutTexts(expected));
            ASSERT_EQ(filedFromFile(capture, true, authors, true), expected);
        }
    }
}

TEST(CaptureReader, ACtrlZEndsTheTextOfAFileButIsAByteOfACallsCapture) {
    // A Ctrl-Z inside the first article's body: a DOS file ends there, while in the capture of
    // a call it is a byte that came over the radio.
    const Bytes capture = crlf({header("SALON", "0001", "QQ1ABC", "   5", "a"),
                                "ab\x1a"
                                "cd",
                                "-----",  //
                                header("SALON", "0002", "QQ2ABC", "   3", "b"), "abc", "-----"});
    // The text ends before the terminator, so the article is filed as one that was cut off,
    // without a "-----" line.
    const std::vector<Filed> cut = {{kSalon, "SALON #0001/QQ1ABC  [a ]", {"ab"}}};
    const std::vector<Filed> whole = {{kSalon,
                                       "SALON #0001/QQ1ABC  [a ]",
                                       {"ab\x1a"
                                        "cd",
                                        "-----"}},
                                      {kSalon, "SALON #0002/QQ2ABC  [b ]", {"abc", "-----"}}};
    const struct {
        LoadMode mode;
        std::vector<Filed> filed;
    } cases[] = {
        {LoadMode::DailyLog, cut},
        {LoadMode::ChosenFile, cut},
        {LoadMode::PastLog, cut},
        {LoadMode::CallCapture, whole},
    };
    // The mode decides, not the source: each one must treat the Ctrl-Z the same for a text, a file
    // and a file read in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        DataDir fromText;
        fromText.reader.readText(capture, c.mode, false);
        EXPECT_EQ(filedArticles(fromText.state), c.filed);
        // From a file, keeping texts and keeping none, with the Ctrl-Z also as the last byte of
        // the first piece the file is read in and as the first of the next.
        const std::size_t piece = 1 << 17;
        const std::size_t ctrlZAt = capture.find('\x1a');
        // The Ctrl-Z is byte 47 of the capture. A pad of 131024 puts it at 131071, the last byte
        // of the first piece, and 131025 puts it at 131072, the first byte of the second.
        for (std::size_t pad : {std::size_t{0}, piece - ctrlZAt - 1, piece - ctrlZAt}) {
            SCOPED_TRACE(pad);
            // The pad includes the CR LF of its junk line, hence pad - 2. Without that line end
            // the "x" run would swallow the first header.
            const Bytes text = (pad > 0 ? Bytes(pad - 2, 'x') + "\r\n" : Bytes()) + capture;
            const std::string path = captureFile(fromText.dir, text);
            for (bool keepTexts : {true, false}) {
                DataDir fromFile;
                fromFile.reader.keepTexts = keepTexts;
                fromFile.reader.readFile(path, c.mode, false);
                EXPECT_EQ(filedArticles(fromFile.state), keepTexts ? c.filed : withoutTexts(c.filed));
            }
            DataDir inPlace;
            inPlace.reader.readFile(path, c.mode, false, FileOwner::Program);
            EXPECT_EQ(filedArticles(inPlace.state), c.filed);
        }
    }
}

TEST(CaptureReader, AFileThatCannotBeOpenedIsAnErrorNamingIt) {
    DataDir setup;
    try {
        setup.reader.readFile(setup.dir.file("absent.log"), LoadMode::ChosenFile, false);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("absent.log"), std::string::npos) << e.what();
    }
    // The count of an untouched state: the failed open filed nothing.
    EXPECT_EQ(setup.state.articleCount(), 1);
}

namespace {

// The member list a program starting on `dir` loads: Member.txt line by line.
Lines membersOnFile(const test::TempDir& dir) { return splitLines(readFileBytes(dir.file("Member.txt")).value_or("")); }

// One article of `author` in SALON.
Bytes articleBy(const Bytes& author, const Bytes& number = "0001") {
    return crlf({header("SALON", number, author, "   2", "t"), "ok", "-----"});
}

}  // namespace

// The article itself is filed with its label unchanged; just the member list leaves the author
// out. The second run loads what the first one wrote, so an entry that did not survive the round
// trip through Member.txt would show up as a changed list.
TEST(CaptureReader, AnAuthorHoldingAControlByteIsFiledButIsNoMember) {
    struct AuthorCase {
        const char* name;
        Bytes author;
        Lines members;  // Member.txt after each of two readings, each by a program started anew
    };
    const AuthorCase cases[] = {
        {"a plain callsign is a member", "QQ1ABC", {"QQ1ABC"}},
        {"a line feed would make two lines of Member.txt", "QQ\nABC", {}},
        {"a line feed at the end", "QQ1AB\n", {}},
        {"another control byte",
         "QQ\x01"
         "ABC",
         {}},
        {"a tab", "QQ\tABC", {}},
        {"NUL", Bytes("QQ\0ABC", 6), {}},
        {"DEL",
         "QQ\x7f"
         "ABC",
         {}},
        {"a control byte after a lead byte", "\x83\x0aQQ1A", {}},
        {"a double-byte character is no control byte", "\x83\x41QQ1A", {"\x83\x41QQ1A"}},
    };
    for (const AuthorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The author field is six bytes wide. An escape sequence miscounted in the table would
        // shift the size column and fail for the wrong reason.
        ASSERT_EQ(c.author.size(), 6u);
        test::TempDir dir;
        const Bytes capture = articleBy(c.author) + articleBy("QQ9ZZZ", "0002");
        // QQ9ZZZ follows in each case, so Member.txt does get written and the absence of the other
        // author can be seen in it.
        const Lines expected = [&c] {
            Lines members = c.members;
            members.push_back("QQ9ZZZ");
            return members;
        }();
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            DataDir program;
            // Points the program at the directory shared by both runs instead of its own. The
            // state must be changed before the reading, which writes Member.txt there.
            program.state.programDir = dir.path();
            program.state.members = membersOnFile(dir);
            EXPECT_EQ(program.reader.readText(capture, LoadMode::ChosenFile, false).filed, 2);
            program.reader.writeMembers();
            EXPECT_EQ(filedArticles(program.state).at(0).label, "SALON #0001/" + c.author + "  [t ]");
            EXPECT_EQ(program.state.members, expected);
            EXPECT_EQ(readFileBytes(dir.file("Member.txt")), crlf(expected));
        }
    }
}

// The merge keeps the order of the list in memory, then appends entries found just in the file,
// then the new author. QQ1ABC matches the "qq1abc" taken in from the file and is not added twice.
TEST(CaptureReader, MembersAnotherProgramWroteAreTakenInBeforeMemberTxtIsWritten) {
    DataDir setup;
    writeLinesAtomic(setup.dir.file("Member.txt"), {"QQ0OLD"});
    setup.state.members = {"QQ0OLD"};  // as loaded at start
    // Another program on the same directory files two authors; one of them comes here too.
    writeLinesAtomic(setup.dir.file("Member.txt"), {"QQ0OLD", "QQ8NEW", "qq1abc"});
    setup.reader.readText(articleBy("QQ1ABC") + articleBy("QQ2DEF", "0002"), LoadMode::ChosenFile, false);
    const Lines expected = {"QQ0OLD", "QQ8NEW", "qq1abc", "QQ2DEF"};
    EXPECT_EQ(setup.state.members, expected);
    EXPECT_EQ(setup.file("Member.txt"), crlf(expected));

    // The same at the end of a reading that adds no member.
    writeLinesAtomic(setup.dir.file("Member.txt"), {"QQ7LAT", "QQ0OLD"});
    setup.reader.readText(articleBy("QQ2DEF"), LoadMode::ChosenFile, false);
    setup.reader.writeMembers();
    const Lines later = {"QQ0OLD", "QQ8NEW", "qq1abc", "QQ2DEF", "QQ7LAT"};
    EXPECT_EQ(setup.state.members, later);
    EXPECT_EQ(setup.file("Member.txt"), crlf(later));
}

// Two processes start with the same list and each adds one author. If the lock did not put one
// after the other, the later write of Member.txt could drop the name the first one added.
TEST(CaptureReader, AReadingWaitsForAnotherProcessHoldingTheDataDirectory) {
    DataDir setup;
    writeLinesAtomic(setup.dir.file("Member.txt"), {"QQ0OLD"});
    setup.state.members = {"QQ0OLD"};
    // `held` carries one byte from the child once it has the lock, and `going` carries one back
    // when the parent is known to be waiting. The order of events thus does not hang on timing.
    int held[2];   // the other process holds the lock
    int going[2];  // this one waits for it
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(going), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // Another program with the same list from its start, reading its own capture.
        DataDirLock lock(setup.dir.path());
        // Each failure has its own exit code: 3 for the lock, 4 for the pipes, 5 for a file error.
        // The child cannot report through GoogleTest, so the code is what the parent gets to see.
        if (!lock.tryLock() || !lock.held()) ::_exit(3);
        char byte = 'h';
        if (::write(held[1], &byte, 1) != 1 || ::read(going[0], &byte, 1) != 1) ::_exit(4);
        try {
            setup.reader.readText(articleBy("QQ1AAA"), LoadMode::ChosenFile, false);
            // The child leaves by _exit, which skips destructors and exit handlers, so its copies
            // of the parent's objects do no cleanup in the directory both use. The lock is given
            // up when the process ends.
            setup.reader.writeMembers();
        } catch (const FileError&) {
            ::_exit(5);
        }
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child holds the lock, which makes the refusal of tryLock() below certain.
    ASSERT_EQ(::read(held[0], &byte, 1), 1);
    {
        DataDirLock lock(setup.dir.path());
        EXPECT_FALSE(lock.tryLock());
        bool waited = false;
        // The callback runs when the lock is found taken. Releasing the child from inside it
        // proves that lock() really had to wait; with no such call the child would never go on.
        lock.lock([&] {
            waited = true;
            // Only now may the other reading go on: this one is waiting for it.
            EXPECT_EQ(::write(going[1], "g", 1), 1);
        });
        EXPECT_TRUE(waited);
        EXPECT_TRUE(lock.held());
        // Reads while this process already holds the lock, so a reading must not block on a lock
        // held by its own process.
        setup.reader.readText(articleBy("QQ2BBB"), LoadMode::ChosenFile, false);
        setup.reader.writeMembers();
    }
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    // Prints the raw wait status on failure, in which Linux keeps the exit code in the second
    // byte: code 3 appears as 768.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int fd : {held[0], held[1], going[0], going[1]}) ::close(fd);
    const Lines both = {"QQ0OLD", "QQ1AAA", "QQ2BBB"};
    // After the fork the child's list is a separate copy, so QQ1AAA can have reached this state
    // just through Member.txt.
    EXPECT_EQ(setup.state.members, both);
    EXPECT_EQ(setup.file("Member.txt"), crlf(both));

    // Given up when the reading is over: the next one takes it at once.
    DataDirLock next(setup.dir.path());
    EXPECT_TRUE(next.tryLock());
    EXPECT_TRUE(next.held());
}
