#pragma once
// What the settings windows need of the main window, without the main window: the shared state
// in a temporary program directory, a scripted prompter, a toolbar and its menu tick, and the
// live settings the program keeps.

#include <QAction>
#include <QTest>
#include <QWidget>

#include "core/settings/Settings.h"
#include "core/text/TextFile.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempDir.h"
#include "ui/common/MainWindowParts.h"

namespace mirview::test {

struct SettingsParts {
    TempDir dir;
    ScriptedPrompter prompter;
    ProgramState state;
    QWidget window;
    QWidget toolbar{&window};
    QAction toolbarAction{nullptr};
    MainWindowParts parts{state, prompter};
    Settings live;

    SettingsParts() {
        state.programDir = dir.path();
        state.executableDir = "/opt/mirview/bin/";
        toolbarAction.setCheckable(true);
        parts.window = nullptr;
        parts.toolbar = &toolbar;
        parts.toolbarAction = &toolbarAction;
    }

    std::string read(const std::string& name) const { return readFileBytes(dir.file(name)).value_or("<missing>"); }
};

// A control of a window by its object name; the test stops when there is none.
template <class T>
T* control(QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromUtf8(name));
    if (!found) qFatal("no control %s", name);
    return found;
}

}  // namespace mirview::test
