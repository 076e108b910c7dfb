#include "core/capture/ArticleJson.h"

#include <gtest/gtest.h>

#include "core/capture/CaptureReader.h"
#include "tests/support/TempDir.h"

using namespace mirview;

// The mail node carries the callsign it was built with; after the callsign changes (the
// settings dialog does that without rebuilding the tree) mail finds no node and goes to the top.
TEST(ArticleJson, AnArticleAtTheTopLevelHasNoParent) {
    test::TempDir dir;
    ProgramState state;
    state.programDir = dir.path();
    state.userCall = "JA1ZZZ";
    buildTopLevel(state);
    state.userCall = "JA1YYY";
    CaptureReader reader(state);
    std::vector<NodeId> filed;
    reader.onFiled = [&](NodeId id) { filed.push_back(id); };
    reader.readText("[JA1YYY 0001] QQ1ABC 97/11/20 21:05:33   4 t\r\na\x7f\x1b\"\r\n-----\r\n", LoadMode::ChosenFile,
                    false);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(articleJson(state, filed[0]),
              "{\"slot\":1,\"level\":1,\"parent\":null,\"label\":\"JA1YYY #0001/QQ1ABC  [t "
              "]\",\"text\":[\"a\\u007f\\u001b\\\"\",\"-----\"]}");
    EXPECT_EQ(summaryJson(1, 1, 1), "{\"filed\":1,\"mail\":1,\"members\":1}");
}
