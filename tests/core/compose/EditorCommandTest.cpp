// The editor setting split into a program and its arguments, without a shell.

#include <gtest/gtest.h>

#include "core/compose/EditorCommand.h"
#include "core/text/TextFile.h"
#include "tests/support/TempDir.h"

namespace mirview {
namespace {

using Words = std::vector<std::string>;

// Puts the program in front of its arguments, so one comparison checks the split and also which
// word became the program.
Words words(const EditorCommand& command) {
    Words all{command.program};
    all.insert(all.end(), command.arguments.begin(), command.arguments.end());
    return all;
}

// A quote need not start a word: quoted and bare pieces with no blank between them join, so 'a
// b'c"d e" gives the single word a bcd e. A pair of quotes with nothing inside still yields an
// empty argument, and one kind of quote is plain text inside the other.
TEST(EditorCommand, SplitsOnBlanksWithQuotesHonoured) {
    const struct {
        Bytes setting;
        Words expected;
    } cases[] = {
        {"/usr/bin/mousepad", {"/usr/bin/mousepad"}},
        {"  gvim \t -f  ", {"gvim", "-f"}},
        {"\"/opt/My Editor/edit\" --wait", {"/opt/My Editor/edit", "--wait"}},
        {"'/opt/My Editor/edit' \"it's\"", {"/opt/My Editor/edit", "it's"}},
        {"ed 'a b'c\"d e\"", {"ed", "a bcd e"}},
        {"ed \"\" ''", {"ed", "", ""}},
        // Nothing is expanded or escaped.
        {"$EDITOR ~/x *.txt $(rm) a;b |c", {"$EDITOR", "~/x", "*.txt", "$(rm)", "a;b", "|c"}},
        {"C:\\Windows\\NotePad.exe a\\ b", {"C:\\Windows\\NotePad.exe", "a\\", "b"}},
    };
    for (const auto& c : cases) {
        const std::optional<EditorCommand> command = splitEditorCommand(c.setting);
        // Ends the test on an empty result, because the next line dereferences it.
        ASSERT_TRUE(command) << c.setting;
        EXPECT_EQ(words(*command), c.expected) << c.setting;
    }
}

// An empty quoted word may be an argument but not the program, so "" -f is refused.
TEST(EditorCommand, NoProgramOrAnUnclosedQuoteIsNoCommand) {
    for (const Bytes setting : {"", "   ", "\"\" -f", "\"/opt/My Editor/edit", "ed 'x"}) {
        EXPECT_FALSE(splitEditorCommand(setting)) << setting;
    }
}

TEST(EditorCommand, ASettingThatNamesAFileIsThatProgramBlanksIncluded) {
    test::TempDir dir;
    const std::string editor = dir.file("my editor");
    // The file's presence on disk decides the first row, so it must exist before the call; empty
    // content is enough.
    writeFileAtomic(editor, "");
    const struct {
        Bytes setting;
        Words expected;
    } cases[] = {
        {editor, {editor}},
        {"\"" + editor + "\" -f", {editor, "-f"}},
        // No such file: split at the blank like any other setting.
        {dir.file("other editor"), {dir.file("other"), "editor"}},
    };
    for (const auto& c : cases) {
        const std::optional<EditorCommand> command = editorCommandFromSetting(c.setting);
        ASSERT_TRUE(command) << c.setting;
        EXPECT_EQ(words(*command), c.expected) << c.setting;
    }
}

}  // namespace
}  // namespace mirview
