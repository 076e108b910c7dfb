#pragma once
// The files kept in the program directory beside the settings file, and where that directory is.

#include <optional>
#include <string>

#include "core/text/TextFile.h"

namespace mirview {

// Spellings used when a file is created; an existing file of any letter case is used instead.
inline constexpr const char* kSettingsFileName = "MIRVIEW.INI";
inline constexpr const char* kRoomListFileName = "RoomList.TXT";
inline constexpr const char* kMemberFileName = "Member.txt";
inline constexpr const char* kFirstRunFlagName = "MirWiz.flg";
inline constexpr const char* kPastLogFileName = "Past$$$.Log";

// A directory or file name kept in the settings file is Shift-JIS text; the file system names it
// in its own encoding (UTF-8).
std::string pathFromSetting(const Bytes& sjis);
// A file system path as the settings file keeps it, so that a default given to a reader turns
// back into the same path; a path that code page 932 cannot hold is kept as it stands.
Bytes settingFromPath(const std::string& path);

// Lines of a room list or member file; nothing when the file is missing or cannot be read.
std::optional<Lines> readListFile(const std::string& path);

// The program directory, ending with "/": MIRVIEW_HOME when set; else the executable's
// directory when it is writable; else the user's data directory for the program, created.
std::string chooseProgramDir(const std::string& executableDir);

// The per-user work directory (under the user's cache directory; with HOME unset, under the home
// the password database gives), created 0700 when missing, ending with "/". Never a shared
// directory: the program uses fixed file names in it. Empty when the user has no home to put
// it in: there is then no default, and a call asks for the setting.
std::string defaultWorkDir();

// Deletes the temporary files a killed program left where it replaces whole files: the program
// directory `programDir` (ending with "/") and the upload and work directories its settings file
// names. Only the program's own stale ones go (removeStaleTemporaryFiles); this never fails.
void removeStaleTemporaryFilesAtStart(const std::string& programDir);

// Why the directory open at `dirFd` is no place for the program's work files, or nothing. Since
// the program uses fixed names in it, it must be a directory of the user's that no one else can
// write: another user could put a link there in place of a file the program writes.
std::optional<std::string> workDirProblem(int dirFd);

// The program's own Shift-JIS editor, installed beside the executable.
std::string defaultEditorPath(const std::string& executableDir);

// The directory an XDG variable names (ending with "/"), else `fallbackUnderHome` in the user's
// home (HOME, else the password database's); nothing when the user has no home, rather than a
// shared place such as /tmp.
std::optional<std::string> userBaseDir(const char* xdgVariable, const char* fallbackUnderHome);

// Makes `dir` and the directories above it that are missing, each 0700 whatever the umask.
void makePrivateDirectories(const std::string& dir);

// The directory of the running executable, ending with "/".
std::string executableDir();

// Month and day of today's local date as four digits (MMDD).
std::string todayStamp();

// The nine rooms of the board a first run offers as the room list, in Shift-JIS.
Lines defaultRoomList();

}  // namespace mirview
