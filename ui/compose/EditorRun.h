#pragma once
// Starting the external editor: on the work file, waiting until it ends, or on the upload file,
// without waiting. The program and its arguments come from the editor setting; no shell is used.
// Also the questions asked before a composed text goes to the upload file.

#include <QString>
#include <string>

#include "core/text/TextFile.h"

class QWidget;

namespace mirview {

class Prompter;

// Runs the editor on `file` and returns when the editor process has ended. While it runs the
// program's windows keep painting but take no input, and cannot be closed. When the editor
// cannot be started the user is told, naming the editor command, and false is returned.
bool runEditorAndWait(Prompter& prompter, QWidget* parent, const Bytes& editorPath, const std::string& file);

// Starts the editor on `file` and returns at once; false when it could not be started.
bool startEditorDetached(const Bytes& editorPath, const std::string& file);

// "アップロードファイルに書き込みますか？" with OK (first, default) and Cancel; true for OK.
bool confirmUploadWrite(Prompter& prompter, QWidget* parent, const QString& caption);

// When `text`, the text of a message, holds a line of "." alone, asks with OK and Cancel whether
// to write it all the same, naming the first such line. True when there is none or for OK.
bool confirmTextWithEndMark(Prompter& prompter, QWidget* parent, const QString& caption, const Lines& text);

// The message for an editor command that could not be started.
QString editorNotStartedMessage(const Bytes& editorPath);

}  // namespace mirview
