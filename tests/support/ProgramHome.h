#pragma once
// What a test of the whole window starts each case from: a fresh directory that the program
// takes for its own (MIRVIEW_HOME), a fresh state directory (XDG_STATE_HOME) and a prompter
// with nothing scripted.

#include <sys/stat.h>
#include <QByteArray>
#include <QtGlobal>
#include <filesystem>
#include <memory>
#include <string>

#include "core/text/TextFile.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"

namespace mirview::test {

class ProgramHome {
protected:
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<TempDir> stateHome;
    ScriptedPrompter prompter;

    // For each test's init().
    void renewProgramHome() {
        dir = std::make_unique<TempDir>();
        qputenv("MIRVIEW_HOME", QByteArray::fromStdString(dir->path()));
        stateHome = std::make_unique<TempDir>();
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(stateHome->path()));
        prompter = ScriptedPrompter();
    }

    // A user with the toolbar shown, one room, a work and an upload directory, and a shell
    // script with `editorBody` in place of a window editor.
    void setUpEditingUser(const std::string& editorBody) {
        const std::string script = dir->file("edit.sh");
        writeFileAtomic(script, "#!/bin/sh\n" + editorBody);
        ::chmod(script.c_str(), 0755);
        std::filesystem::create_directory(dir->file("work"));
        std::filesystem::create_directory(dir->file("up"));
        writeFileAtomic(dir->file("MIRVIEW.INI"),
                        "[Data]\r\nCallSign=JA1ABC\r\nInyou=>\r\nSign=de JA1ABC\r\nToolBar=1\r\n\r\n"
                        "[Dir]\r\nEditorPath=" +
                            script + "\r\nTmpDir=" + dir->file("work/") + "\r\nUpFile=" + dir->file("up/") +
                            "\r\nLogPath=" + dir->path() + "\r\n");
        writeFileAtomic(dir->file("RoomList.TXT"), "  1. SALON    : room\r\n");
    }
};

}  // namespace mirview::test
