#pragma once
// The settings schema: every key of the settings file once, with its section, name and kind,
// the default each reader applies when the key is missing (readers do not share defaults), and
// the member of Settings it fills. Readers and writers go through it and never spell a key.
// Nothing is cached: each use opens the file at that moment.

#include <array>
#include <initializer_list>
#include <string>

#include "core/settings/ProfileFile.h"

namespace mirview {

// The board call's part of the settings: the [Comm] section, and the two files of one call.
struct CallSettings {
    int baud = 0;             // [Comm] BaudRate
    Bytes portName;           // [Comm] CommPort
    Bytes boardCall;          // [Comm] RbbsCall
    Bytes readNew;            // [Comm] AllReadCommand
    Bytes prompt;             // [Comm] WaitForString
    Bytes listNew;            // [Comm] NewReadString
    Bytes quit;               // [Comm] QuitRBBS
    Bytes link;               // [Comm] Link: "serial" (the TNC on CommPort) or "agw" (an AGW server over TCP)
    Bytes agwHost;            // [Comm] AgwHost
    int agwPort = 0;          // [Comm] AgwPort
    int agwRadioPort = 0;     // [Comm] AgwRadioPort: the server's radio port, from 0
    Bytes via;                // [Comm] Via: digipeaters, comma-separated, at most seven
    Bytes connectedNotice;    // [Comm] ConnectedString: the TNC's connected notice, any ASCII case
    Bytes disconnectCommand;  // [Comm] DisconnectCommand: the TNC's command that hangs up
    Bytes tncInit;            // [Comm] TncInit: commands sent before the connect, separated by ";"
    int connectTimeout = 0;   // [Comm] ConnectTimeout: seconds to wait for the connection; 0: no limit
    int silenceTimeout = 0;   // [Comm] SilenceTimeout: seconds of silence before a wait gives up; 0: no limit
    // Not a key of [Comm]: the user's callsign ([Data] CallSign), which an AGW server registers.
    Bytes myCall;
    // Not keys: a call fills them in from TmpDir and UpFile as it starts.
    std::string capturePath;  // the work directory + "log.$$$", as a file system path
    std::string uploadFile;   // the upload file to send at the first prompt; empty: no upload
};

// Every value of the settings file, as Shift-JIS text where it is text.
struct Settings {
    // [Data]
    Bytes callSign;
    Bytes inyou;  // the quote mark of a reply
    Bytes sign;   // the signature line
    bool saveToFile = false;
    bool loadLog = false;
    bool loadPastLog = false;
    bool toolBar = false;
    bool loadCalls = true;  // read the kept captures of the program's calls at start
    // [Dir]: directories end with their separator, they are joined straight to file names.
    Bytes editorPath;
    Bytes tmpDir;
    Bytes logPath;
    Bytes logName;
    Bytes upFile;
    // [Font]
    Bytes fontName;
    int fontSize = 0;
    // [Comm]
    CallSettings call;
    int autoCallMinutes = 0;  // [Comm] AutoCallMinutes: the window calls the board by itself this often; 0: never
    bool autoUpload = false;  // [Comm] AutoUpload: an automatic call sends the upload file
};

enum class SettingKey {
    CallSign,
    Inyou,
    Sign,
    SaveToFile,
    LoadLog,
    LoadPastLog,
    ToolBar,
    LoadCalls,
    EditorPath,
    TmpDir,
    LogPath,
    LogName,
    UpFile,
    FontName,
    FontSize,
    BaudRate,
    CommPort,
    RbbsCall,
    AllReadCommand,
    WaitForString,
    NewReadString,
    QuitRbbs,
    AutoCallMinutes,
    AutoUpload,
    Link,
    AgwHost,
    AgwPort,
    AgwRadioPort,
    Via,
    ConnectedString,
    DisconnectCommand,
    TncInit,
    ConnectTimeout,
    SilenceTimeout,
};

enum class SettingKind { Text, Integer, Boolean };

// The places that read the settings file, each with defaults of its own.
enum class Reader {
    Unused,          // an empty place in a key's list of readers
    Start,           // the program's start (and the tools, which stand in for it)
    ListClearing,    // clearing the article list
    SettingsDialog,  // the settings dialog, at creation and at each opening
    MailCommand,     // the mail command and its addressee dialog
    LogReader,       // reading a daily log, a chosen log or the capture of a call
    UploadFile,      // the upload file of the composing commands and of its editing
    BoardCall,       // a call to the board, in the window and in mirview-call
    Editor,          // the program's own editor
    CallTimer,       // the window's timer of automatic calls, at each of its ticks
};

// A default that is not a constant: where the program puts things on this machine.
enum class ComputedDefault {
    None,
    WorkDir,              // the per-user work directory
    EditorBesideProgram,  // the program's own editor, beside the executable
};

struct ReaderDefault {
    Reader reader = Reader::Unused;
    const char* text = nullptr;  // text keys
    int number = 0;              // integer and boolean keys
    ComputedDefault computed = ComputedDefault::None;

    constexpr ReaderDefault() = default;
    constexpr ReaderDefault(Reader r, const char* t) : reader(r), text(t) {}
    constexpr ReaderDefault(Reader r, int n) : reader(r), number(n) {}
    constexpr ReaderDefault(Reader r, bool b) : reader(r), number(b ? 1 : 0) {}
    constexpr ReaderDefault(Reader r, ComputedDefault c) : reader(r), computed(c) {}
};

// Where a key's value lives in Settings: one of the members is set.
struct SettingField {
    SettingKind kind = SettingKind::Text;
    Bytes Settings::*text = nullptr;
    int Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
    Bytes CallSettings::*callText = nullptr;
    int CallSettings::*callNumber = nullptr;

    constexpr SettingField(Bytes Settings::*m) : kind(SettingKind::Text), text(m) {}
    constexpr SettingField(int Settings::*m) : kind(SettingKind::Integer), number(m) {}
    constexpr SettingField(bool Settings::*m) : kind(SettingKind::Boolean), flag(m) {}
    constexpr SettingField(Bytes CallSettings::*m) : kind(SettingKind::Text), callText(m) {}
    constexpr SettingField(int CallSettings::*m) : kind(SettingKind::Integer), callNumber(m) {}
};

inline constexpr std::size_t kMostReadersOfAKey = 5;

struct SettingSpec {
    SettingKey key;
    const char* section;
    const char* name;
    SettingField field;
    std::array<ReaderDefault, kMostReadersOfAKey> readers;
};

inline constexpr std::size_t kSettingCount = static_cast<std::size_t>(SettingKey::SilenceTimeout) + 1;

// Every key, section by section in the order a fresh settings file holds them.
const std::array<SettingSpec, kSettingCount>& settingsSchema();
const SettingSpec& settingSpec(SettingKey key);
// Whether `reader` reads `key` at all.
bool reads(Reader reader, SettingKey key);
// The member of `values` that holds a text key.
Bytes& textSetting(Settings& values, SettingKey key);
const Bytes& textSetting(const Settings& values, SettingKey key);

// The [Comm] values `reader` takes from a file that holds none of them.
CallSettings defaultCallSettings(Reader reader);

// The order in which the settings dialog writes its keys on "完了" (ToolBar comes later, alone).
inline constexpr std::initializer_list<SettingKey> kDialogWriteOrder = {
    SettingKey::CallSign,
    SettingKey::Inyou,
    SettingKey::Sign,
    SettingKey::LogName,
    SettingKey::EditorPath,
    SettingKey::TmpDir,
    SettingKey::LogPath,
    SettingKey::UpFile,
    SettingKey::SaveToFile,
    SettingKey::LoadLog,
    SettingKey::LoadPastLog,
    SettingKey::BaudRate,
    SettingKey::CommPort,
    SettingKey::RbbsCall,
    SettingKey::AllReadCommand,
    SettingKey::WaitForString,
    SettingKey::NewReadString,
    SettingKey::QuitRbbs,
    // Keys that came later follow the original ones.
    SettingKey::LoadCalls,
    SettingKey::Link,
    SettingKey::AgwHost,
    SettingKey::AgwPort,
    SettingKey::AgwRadioPort,
    SettingKey::Via,
    SettingKey::ConnectedString,
    SettingKey::DisconnectCommand,
    SettingKey::TncInit,
    SettingKey::ConnectTimeout,
    SettingKey::SilenceTimeout,
};

// The settings file read and written through the schema. `executableDir` is where the
// program's own editor is looked for, for the one default that needs it.
class SettingsFile {
public:
    explicit SettingsFile(std::string path, std::string executableDir = {})
        : file_(std::move(path)), executableDir_(std::move(executableDir)) {}
    const std::string& path() const { return file_.path(); }

    // One key as `reader` reads it, with that reader's default. Asking for a key the reader
    // does not read is a mistake in the program (std::logic_error).
    Bytes text(SettingKey key, Reader reader) const;
    int number(SettingKey key, Reader reader) const;
    bool flag(SettingKey key, Reader reader) const;
    // The default `reader` applies to a text key.
    Bytes defaultText(SettingKey key, Reader reader) const;

    // Every key `reader` reads, in the schema's order; the other members stay empty.
    Settings read(Reader reader) const;

    // Writes `keys` of `values` in the order given, each as the profile file writes it. Throws
    // FileError naming the file at the first key that cannot be written; those before stay.
    void write(const Settings& values, std::initializer_list<SettingKey> keys) const;

private:
    ProfileFile file_;
    std::string executableDir_;
};

// A whole settings file holding the keys of `sections`, in the schema's order, each section
// opened by its header and followed by an empty line except the last.
Lines freshSettingsFile(const Settings& values, std::initializer_list<const char*> sections);

}  // namespace mirview
