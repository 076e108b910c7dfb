/*
 * Checks the search through filed articles: which parts of an article a pattern is compared with,
 * and in what order the hits come back. The fixture builds a small tree with a mail node and two
 * rooms, and each test files articles into it as a label on a node plus a text in the article
 * store. A search walks the tree and not the order of filing, so results are compared as lists of
 * node ids. The last test covers the splitting of a label into author and title, the label parts
 * that are searched.
 */
#include "core/outline/ArticleSearch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace mirview;

namespace {

// A tree of the mail node and two rooms, articles filed into it as a reading files them.
class ArticleSearchTest : public testing::Test {
protected:
    // The call sign and the room names must be set before buildTopLevel(), which makes the top
    // level from them: the mail node first, then the rooms in list order.
    void SetUp() override {
        state.userCall = "JA1ABC";
        state.roomNames() = {"  1. SALON    : room", "  2. INFO     : room"};
        buildTopLevel(state);
        mail = state.outline.topLevel()[0];
        salon = state.outline.topLevel()[1];
        info = state.outline.topLevel()[2];
    }

    // The text goes into the store first; the slot number it returns ties the new node to its
    // text.
    NodeId file(NodeId parent, const std::string& label, Lines text) {
        return state.outline.addChild(parent, label, state.articles.addLines(std::move(text)));
    }

    std::vector<NodeId> find(const std::string& pattern) const { return findArticles(state, TextMatcher(pattern)); }

    ProgramState state;
    NodeId mail = kNoNode;
    NodeId salon = kNoNode;
    NodeId info = kNoNode;
};

}  // namespace

TEST_F(ArticleSearchTest, FindsTitleAuthorAndTextInTreeOrder) {
    const NodeId meeting = file(salon, "SALON #0121/JR1ABC  [Meeting ]", {"hello", "----- End of Message -----"});
    const NodeId notice = file(info, "INFO #0007/JR2XYZ  [Notice]", {"meeting at nine", "----- End of Message -----"});
    // Filed last, shown first: under the mail node.
    const NodeId letter = file(mail, "JA1ABC #0003/JR1ABC  [Hi]", {"see you", "----- End of Message -----"});

    EXPECT_EQ(find("meeting"), (std::vector<NodeId>{meeting, notice}));  // a title, a line
    EXPECT_EQ(find("jr1abc"), (std::vector<NodeId>{letter, meeting}));   // the author field
    EXPECT_EQ(find("End of Message"), (std::vector<NodeId>{letter, meeting, notice}));
    EXPECT_EQ(find("nine"), std::vector<NodeId>{notice});
    EXPECT_TRUE(articleMatches(state, meeting, TextMatcher("HELLO")));
    // An empty pattern matches nothing, not everything.
    EXPECT_FALSE(articleMatches(state, meeting, TextMatcher("")));
}

TEST_F(ArticleSearchTest, PassesOverTheRoomTokenTheNumberAndTheNodesThatAreNoArticles) {
    file(salon, "SALON #0121/JR1ABC  [Meeting ]", {"hello"});
    // An article the reader could not put under a room stands at the top level and is never shown.
    state.outline.addTopLevel("LOST #0001/JR1ABC  [hello]", state.articles.addLines({"hello"}));
    EXPECT_TRUE(find("SALON").empty());
    EXPECT_TRUE(find("0121").empty());
    // The word stands in the room entries alone, so a hit would mean that room nodes are searched
    // too.
    EXPECT_TRUE(find("room").empty());
    EXPECT_TRUE(find("").empty());
    // The article at the top level has the word in both title and text, so a count of one shows it
    // was passed over.
    EXPECT_EQ(find("hello").size(), 1u);
}

TEST(LabelFieldsTest, ReadsAuthorAndTitleOrTakesAnOddLabelWhole) {
    const LabelFields fields = labelFields("SALON #0121/JR1ABC  [Meeting ]");
    EXPECT_EQ(fields.author, "JR1ABC");
    EXPECT_EQ(fields.title, "Meeting ");
    // Two blanks inside the author do not end it, and empty brackets give an empty title, not an
    // odd label.
    const LabelFields empty = labelFields("A #0001/JR1  X  []");
    EXPECT_EQ(empty.author, "JR1  X");
    EXPECT_EQ(empty.title, "");
    // Without the expected marks the whole label becomes the title and the author stays empty, so
    // no text of the label is dropped.
    for (const char* odd : {"no blank", "SALON 0121/JR1ABC  [x]", "SALON #0121/JR1ABC  [x", ""}) {
        const LabelFields whole = labelFields(odd);
        EXPECT_EQ(whole.author, "") << odd;
        EXPECT_EQ(whole.title, odd) << odd;
    }
}
