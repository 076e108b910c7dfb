#pragma once
// A window's menu items and toolbar buttons found by their object names, so that each test that
// uses one also proves the name it is found by in the widget tree.

#include <QAction>
#include <QObject>
#include <QString>
#include <QToolButton>

namespace mirview::test {

// The child of `parent` of type T named `name`; a missing one ends the test run with its name.
template <typename T>
T* namedChild(const QObject& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    if (!found) qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

template <typename T>
T* namedChild(const QObject& parent, const char* name) {
    return namedChild<T>(parent, QString::fromUtf8(name));
}

inline QAction* menuItem(const QObject& window, const QString& name) { return namedChild<QAction>(window, name); }
inline QAction* menuItem(const QObject& window, const char* name) { return menuItem(window, QString::fromUtf8(name)); }

inline QToolButton* toolbarButton(const QObject& window, const QString& name) {
    return namedChild<QToolButton>(window, name);
}
inline QToolButton* toolbarButton(const QObject& window, const char* name) {
    return toolbarButton(window, QString::fromUtf8(name));
}

}  // namespace mirview::test
