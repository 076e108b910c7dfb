/*
 * Checks text search over an ArticleOutline: the first match in display order wins, where a
 * top-level node comes before its children and they come before the next top-level node. The tests
 * build trees with addTopLevel and addChild, keep the returned ids, and compare them with what
 * findFirstByText gives, kNoNode standing for no match. Two of them fill one outline twice with a
 * clear between, so nothing of the first filling may leak into the second.
 */
#include "core/outline/Outline.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace mirview;

TEST(OutlineTest, FindsTheFirstNodeInDisplayOrder) {
    ArticleOutline outline;
    const NodeId a = outline.addTopLevel("A");
    const NodeId b = outline.addTopLevel("B");
    const NodeId underB = outline.addChild(b, "x", 1);
    EXPECT_EQ(outline.findFirstByText("x"), underB);
    // Added later, but shown first: under the earlier top-level node.
    const NodeId underA = outline.addChild(a, "x", 2);
    EXPECT_EQ(outline.findFirstByText("x"), underA);
    outline.addTopLevel("x");
    outline.addChild(a, "x", 3);
    // Siblings keep the order they were added in, so the later "x" under A loses, and so does the
    // top-level "x", which is shown after B.
    EXPECT_EQ(outline.findFirstByText("x"), underA);
    // A child of A comes before the top-level node B, whose text it shares.
    const NodeId bUnderA = outline.addChild(a, "B", 4);
    EXPECT_EQ(outline.findFirstByText("B"), bUnderA);
    outline.addChild(b, "A", 5);
    EXPECT_EQ(outline.findFirstByText("A"), a);
    // The match is exact: letter case and a trailing blank both count. An empty text finds nothing
    // here because no node has one.
    EXPECT_EQ(outline.findFirstByText("X"), kNoNode);
    EXPECT_EQ(outline.findFirstByText("x "), kNoNode);
    EXPECT_EQ(outline.findFirstByText(""), kNoNode);
}

TEST(OutlineTest, FindsEveryTextOfAManyNodeTreeAndNothingAfterClearing) {
    ArticleOutline outline;
    EXPECT_EQ(outline.findFirstByText("room 0"), kNoNode);
    for (int round = 0; round < 2; ++round) {
        std::vector<NodeId> rooms;
        for (int r = 0; r < 9; ++r) rooms.push_back(outline.addTopLevel("room " + std::to_string(r)));
        std::vector<NodeId> articles;
        // Articles are dealt round the nine rooms, article 10 going under room 1, so the order of
        // adding differs from the display order.
        for (int i = 0; i < 5000; ++i)
            articles.push_back(
                outline.addChild(rooms[static_cast<std::size_t>(i % 9)], "article " + std::to_string(i), i + 1));
        for (int r = 0; r < 9; ++r)
            EXPECT_EQ(outline.findFirstByText("room " + std::to_string(r)), rooms[static_cast<std::size_t>(r)]);
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(outline.findFirstByText("article " + std::to_string(i)), articles[static_cast<std::size_t>(i)]);
        EXPECT_EQ(outline.findFirstByText(std::string("article 5000")), kNoNode);
        outline.clear();
        EXPECT_EQ(outline.size(), 0u);
        EXPECT_EQ(outline.findFirstByText("room 0"), kNoNode);
        EXPECT_EQ(outline.findFirstByText("article 1"), kNoNode);
    }
}

TEST(OutlineTest, NodeTextsStayAsGivenWhileTheTreeGrows) {
    // Enough short texts and nodes to fill several blocks, with a long one and ones of NUL bytes
    // between; twice, the second time in the memory the first took.
    ArticleOutline outline;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> given;
        for (int i = 0; i < 60000; ++i) {
            if (i == 100) {
                given.push_back(std::string(3 << 20, 'L'));
            } else if (i % 1000 == 7) {
                // The length 3 is given because a plain C string would end at the leading NUL. For
                // i = 7 the text is four bytes: NUL, "a", NUL, "7".
                given.push_back(std::string("\0a\0", 3) + std::to_string(i));
            } else if (i == 5) {
                given.push_back("");
            } else {
                // The run of "x" is 0 to 40 bytes long, so text lengths vary from node to node.
                given.push_back("SALON #" + std::to_string(i) + "/QQ1ABC  [" +
                                std::string(static_cast<std::size_t>(i % 41), 'x') + "]");
            }
            outline.addTopLevel(given.back());
        }
        ASSERT_EQ(outline.size(), given.size());
        // Ids count up from 0 in the order of adding, and from 0 again after clear(), so the index
        // into the given texts serves as the id.
        for (std::size_t i = 0; i < given.size(); ++i)
            ASSERT_EQ(outline.node(static_cast<NodeId>(i)).text, given[i]) << i;
        EXPECT_EQ(outline.findFirstByText(given[100]), 100);
        EXPECT_EQ(outline.findFirstByText(given[7]), 7);
        outline.clear();
    }
}

// Searches between the adds, and none until the end, find the same nodes.
TEST(OutlineTest, SearchesBetweenAddsAndAfterThemFindTheSame) {
    ArticleOutline searched;
    ArticleOutline unsearched;
    std::vector<NodeId> found;
    for (ArticleOutline* outline : {&searched, &unsearched}) {
        const NodeId a = outline->addTopLevel("A");
        const NodeId b = outline->addTopLevel("B");
        if (outline == &searched) {
            EXPECT_EQ(outline->findFirstByText("B"), b);
        }
        outline->addChild(b, "C", 1);
        if (outline == &searched) {
            EXPECT_EQ(outline->findFirstByText("C"), 2);
        }
        outline->addChild(a, "B", 2);  // now the first "B" in display order
        outline->addChild(a, "C", 3);  // and the first "C"
        found.push_back(outline->findFirstByText("B"));
        found.push_back(outline->findFirstByText("C"));
        found.push_back(outline->findFirstByText("A"));
    }
    // Ids in each outline are A 0, B 1, C under B 2, B under A 3 and C under A 4. The later
    // children 3 and 4 win for "B" and "C", also where earlier searches had answered 1 and 2.
    EXPECT_EQ(found, (std::vector<NodeId>{3, 4, 0, 3, 4, 0}));
}
