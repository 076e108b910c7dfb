#pragma once
// The pickers the settings dialog and the setup wizard share: the small picture buttons beside
// their fields, the editor program, and a room definition file for the room list; and the
// naming of their fields for a screen reader.

#include <QString>
#include <optional>

#include "core/text/TextFile.h"

class QPushButton;
class QWidget;

namespace mirview {

class Prompter;

enum class PickerKind { File, Directory };

// A button that shows a picture only; a screen reader says what it picks.
QPushButton* pickerButton(QWidget* parent, const char* objectName, PickerKind kind, const QString& accessibleName);

// Asks for the editor program, starting in the directory of `current`; its full path when chosen.
std::optional<QString> pickEditorProgram(Prompter& prompter, QWidget* parent, const QString& current);

// Asks for a room definition file (`filter` and `initialName` as the asking window gives them,
// starting in the program directory) and reads its lines; nothing when cancelled, or after
// reporting a file that cannot be read.
std::optional<Lines> pickRoomListFile(Prompter& prompter, QWidget* parent, const QString& filter,
                                      const QString& initialName, const QString& programDir);

// Gives `field` the name a screen reader says; a spin box's own line gets it too, since it is
// what the keyboard is in.
void nameForScreenReaders(QWidget* field, const QString& accessibleName);

}  // namespace mirview
