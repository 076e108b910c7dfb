#include "ui/reading/ListHousekeeping.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <optional>

#include "core/settings/Settings.h"
#include "core/settings/SideFiles.h"
#include "ui/common/Prompter.h"
#include "ui/common/QtText.h"

namespace mirview {

ListHousekeeping::ListHousekeeping(MainWindowParts& parts, QObject* parent) : QObject(parent), parts_(parts) {}

void ListHousekeeping::clearArticleList() {
    if (!parts_.prompter.askOkCancel(parts_.window, QStringLiteral("確認"),
                                     QStringLiteral("リストの内容を全て消去します")))
        return;
    ProgramState& state = parts_.state;

    state.outline.clear();
    // The texts go with their nodes, and with them an erased archive they were read from.
    state.articles.clear();
    // A room list that cannot be read leaves the rooms as they were, so that the room nodes,
    // the room search and the list stay the same list.
    const std::optional<Lines> rooms = readListFile(state.roomListPath());
    if (rooms) state.roomNames() = *rooms;
    parts_.viewer->clear();
    state.userCall = SettingsFile(state.settingsPath()).text(SettingKey::CallSign, Reader::ListClearing);
    buildTopLevel(state);
    if (!rooms) {
        parts_.prompter.reportError(
            parts_.window, QStringLiteral("ルームリストを読み込めません: %1\n前のルームリストのままにしました。")
                               .arg(fromPath(resolveNoCase(state.roomListPath()))));
    }
}

void ListHousekeeping::erasePastLog() {
    const std::string archive = parts_.state.programDir + "PAST$$$.LOG";
    if (!existsNoCase(archive)) return;
    if (!parts_.prompter.askOkCancel(parts_.window, QStringLiteral("過去のログを消去"),
                                     QStringLiteral("消去してもよろしいですか？")))
        return;
    // An archive that another program holds stays; nothing is said. The articles shown from an
    // erased one stay readable until the list is cleared; later readings find no archive.
    const std::string path = resolveNoCase(archive);
    if (removeNoCase(path)) parts_.state.articles.forgetPath(path);
}

}  // namespace mirview
