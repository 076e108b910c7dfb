/*
 * Moves settings between the INI file and a Settings value, driven by one table. A row ties a
 * section and key name to a member and lists the readers that use it, each with its own default.
 * read() walks the table and fills what the given reader lists, falling back to that reader's
 * default; write() stores just the keys it is handed. Asking for a setting under the wrong kind or
 * reader throws std::logic_error. Adding a setting means adding its row at the place its key has
 * in SettingKey.
 */
#include "core/settings/Settings.h"

#include <stdexcept>

#include "core/settings/SideFiles.h"

namespace mirview {

namespace {

using K = SettingKey;
using R = Reader;
// Paths that are known only at run time cannot stand in a constexpr table, so the row holds this
// tag and defaultText() works out the path.
constexpr ComputedDefault kWorkDir = ComputedDefault::WorkDir;

// Section, key, member, and each reader with its default.
constexpr std::array<SettingSpec, kSettingCount> kSchema = {{
    {K::CallSign,
     "Data",
     "CallSign",
     &Settings::callSign,
     {{{R::Start, "JA1+++"},
       {R::ListClearing, "JA1+++"},
       {R::SettingsDialog, "******"},
       {R::MailCommand, "JA1***"},
       {R::BoardCall, ""}}}},
    {K::Inyou, "Data", "Inyou", &Settings::inyou, {{{R::SettingsDialog, ">"}}}},
    {K::Sign, "Data", "Sign", &Settings::sign, {{{R::SettingsDialog, "de ******"}}}},
    {K::SaveToFile, "Data", "SaveToFile", &Settings::saveToFile, {{{R::Start, false}, {R::SettingsDialog, false}}}},
    {K::LoadLog, "Data", "LoadLog", &Settings::loadLog, {{{R::Start, false}, {R::SettingsDialog, false}}}},
    {K::LoadPastLog, "Data", "LoadPastLog", &Settings::loadPastLog, {{{R::Start, false}, {R::SettingsDialog, false}}}},
    {K::ToolBar, "Data", "ToolBar", &Settings::toolBar, {{{R::Start, false}}}},
    {K::LoadCalls, "Data", "LoadCalls", &Settings::loadCalls, {{{R::Start, true}, {R::SettingsDialog, true}}}},

    {K::EditorPath,
     "Dir",
     "EditorPath",
     &Settings::editorPath,
     {{{R::SettingsDialog, ComputedDefault::EditorBesideProgram}}}},
    {K::TmpDir,
     "Dir",
     "TmpDir",
     &Settings::tmpDir,
     {{{R::LogReader, kWorkDir}, {R::SettingsDialog, kWorkDir}, {R::BoardCall, kWorkDir}}}},
    {K::LogPath, "Dir", "LogPath", &Settings::logPath, {{{R::LogReader, ""}, {R::SettingsDialog, ""}}}},
    {K::LogName, "Dir", "LogName", &Settings::logName, {{{R::LogReader, "Log"}, {R::SettingsDialog, "Log"}}}},
    {K::UpFile,
     "Dir",
     "UpFile",
     &Settings::upFile,
     {{{R::SettingsDialog, ""}, {R::UploadFile, ""}, {R::BoardCall, ""}}}},

    {K::FontName,
     "Font",
     "Name",
     &Settings::fontName,
     {{{R::Start, "SYSTEM"}, {R::MailCommand, "SYSTEM"}, {R::Editor, "SYSTEM"}}}},
    {K::FontSize, "Font", "Size", &Settings::fontSize, {{{R::Start, 10}, {R::MailCommand, 10}, {R::Editor, 10}}}},

    {K::BaudRate, "Comm", "BaudRate", &CallSettings::baud, {{{R::SettingsDialog, 19200}, {R::BoardCall, 19200}}}},
    {K::CommPort, "Comm", "CommPort", &CallSettings::portName, {{{R::SettingsDialog, "COM1"}, {R::BoardCall, "COM1"}}}},
    {K::RbbsCall,
     "Comm",
     "RbbsCall",
     &CallSettings::boardCall,
     {{{R::SettingsDialog, "QQ0RBS"}, {R::BoardCall, "QQ0RBS"}}}},
    {K::AllReadCommand,
     "Comm",
     "AllReadCommand",
     &CallSettings::readNew,
     {{{R::SettingsDialog, "RN0"}, {R::BoardCall, "RN0"}}}},
    {K::WaitForString,
     "Comm",
     "WaitForString",
     &CallSettings::prompt,
     {{{R::SettingsDialog, "SALON>"}, {R::BoardCall, "SALON>"}}}},
    {K::NewReadString,
     "Comm",
     "NewReadString",
     &CallSettings::listNew,
     {{{R::SettingsDialog, "N1"}, {R::BoardCall, "N1"}}}},
    {K::QuitRbbs, "Comm", "QuitRBBS", &CallSettings::quit, {{{R::SettingsDialog, "B"}, {R::BoardCall, "B"}}}},
    {K::AutoCallMinutes, "Comm", "AutoCallMinutes", &Settings::autoCallMinutes, {{{R::CallTimer, 0}}}},
    {K::AutoUpload, "Comm", "AutoUpload", &Settings::autoUpload, {{{R::BoardCall, false}}}},
    {K::Link, "Comm", "Link", &CallSettings::link, {{{R::SettingsDialog, "serial"}, {R::BoardCall, "serial"}}}},
    {K::AgwHost,
     "Comm",
     "AgwHost",
     &CallSettings::agwHost,
     {{{R::SettingsDialog, "127.0.0.1"}, {R::BoardCall, "127.0.0.1"}}}},
    {K::AgwPort, "Comm", "AgwPort", &CallSettings::agwPort, {{{R::SettingsDialog, 8000}, {R::BoardCall, 8000}}}},
    {K::AgwRadioPort,
     "Comm",
     "AgwRadioPort",
     &CallSettings::agwRadioPort,
     {{{R::SettingsDialog, 0}, {R::BoardCall, 0}}}},
    {K::Via, "Comm", "Via", &CallSettings::via, {{{R::SettingsDialog, ""}, {R::BoardCall, ""}}}},
    {K::ConnectedString,
     "Comm",
     "ConnectedString",
     &CallSettings::connectedNotice,
     {{{R::SettingsDialog, "*** CONNECTED to"}, {R::BoardCall, "*** CONNECTED to"}}}},
    {K::DisconnectCommand,
     "Comm",
     "DisconnectCommand",
     &CallSettings::disconnectCommand,
     {{{R::SettingsDialog, "D"}, {R::BoardCall, "D"}}}},
    {K::TncInit, "Comm", "TncInit", &CallSettings::tncInit, {{{R::SettingsDialog, ""}, {R::BoardCall, ""}}}},
    {K::ConnectTimeout,
     "Comm",
     "ConnectTimeout",
     &CallSettings::connectTimeout,
     {{{R::SettingsDialog, 120}, {R::BoardCall, 120}}}},
    {K::SilenceTimeout,
     "Comm",
     "SilenceTimeout",
     &CallSettings::silenceTimeout,
     {{{R::SettingsDialog, 300}, {R::BoardCall, 300}}}},
}};

// The table is indexed by key.
constexpr bool inKeyOrder() {
    for (std::size_t i = 0; i < kSchema.size(); ++i) {
        if (static_cast<std::size_t>(kSchema[i].key) != i) return false;
    }
    return true;
}
// settingSpec() picks a row by position without comparing keys, so two swapped rows would read and
// write each other's settings; this stops the build instead.
static_assert(inKeyOrder(), "the schema lists the keys in the order of SettingKey");

// Null means that the reader does not use the setting. The result points into the row itself, so
// it stays valid as long as the row does.
const ReaderDefault* findDefault(const SettingSpec& spec, Reader reader) {
    for (const ReaderDefault& d : spec.readers) {
        // An entry tagged Unused is no match even when the caller passes Unused, so
        // reads(Reader::Unused, key) is false for every key.
        if (d.reader == reader && reader != Reader::Unused) return &d;
    }
    return nullptr;
}

// Both throws report a mistake in the calling code, whatever the file holds. Asking for FontSize
// as BoardCall throws, for example, because its row lists Start, MailCommand and Editor.
const ReaderDefault& defaultOf(const SettingSpec& spec, Reader reader, SettingKind kind) {
    if (spec.field.kind != kind) throw std::logic_error(std::string("setting of another kind: ") + spec.name);
    const ReaderDefault* found = findDefault(spec, reader);
    if (!found) throw std::logic_error(std::string("a setting this reader does not read: ") + spec.name);
    return *found;
}

// A null `text` means that the member lives in the nested call group, and callText is then used
// unchecked. The caller must therefore have made sure that the field is of kind Text.
Bytes& textOf(Settings& values, const SettingField& field) {
    return field.text ? values.*field.text : values.call.*field.callText;
}
const Bytes& textOf(const Settings& values, const SettingField& field) {
    return field.text ? values.*field.text : values.call.*field.callText;
}
// The same choice for numbers: FontSize lands in `values` itself, ConnectTimeout in `values.call`.
int& numberOf(Settings& values, const SettingField& field) {
    return field.number ? values.*field.number : values.call.*field.callNumber;
}
int numberOf(const Settings& values, const SettingField& field) {
    return field.number ? values.*field.number : values.call.*field.callNumber;
}

}  // namespace

const std::array<SettingSpec, kSettingCount>& settingsSchema() { return kSchema; }

// The index is not checked, so `key` must be one of the enumerators that have a row.
const SettingSpec& settingSpec(SettingKey key) { return kSchema[static_cast<std::size_t>(key)]; }

bool reads(Reader reader, SettingKey key) { return findDefault(settingSpec(key), reader) != nullptr; }

namespace {

// Checks the kind before textOf() follows a member pointer, since the public accessors below take
// any key.
const SettingSpec& textSpec(SettingKey key) {
    const SettingSpec& spec = settingSpec(key);
    if (spec.field.kind != SettingKind::Text) throw std::logic_error(std::string("not a text setting: ") + spec.name);
    return spec;
}

}  // namespace

// The reference is into `values` and lives no longer than it does. Assigning through it changes
// the value in memory; the file changes when write() is called with that key.
Bytes& textSetting(Settings& values, SettingKey key) { return textOf(values, textSpec(key).field); }

const Bytes& textSetting(const Settings& values, SettingKey key) { return textOf(values, textSpec(key).field); }

// Gives the table's defaults without opening the file. BoardCall gets baud 19200 and prompt
// "SALON>", while Start lists no call setting and gets a CallSettings as constructed. The text is
// taken from the row as it stands, so a call setting given a computed default would need the
// switch of defaultText() here too.
CallSettings defaultCallSettings(Reader reader) {
    CallSettings call;
    for (const SettingSpec& spec : kSchema) {
        const ReaderDefault* d = findDefault(spec, reader);
        if (!d) continue;
        // Both pointers are null for a setting outside the call group, which is passed over that
        // way.
        if (spec.field.callText) call.*spec.field.callText = d->text;
        if (spec.field.callNumber) call.*spec.field.callNumber = d->number;
    }
    return call;
}

Bytes SettingsFile::defaultText(SettingKey key, Reader reader) const {
    const ReaderDefault& d = defaultOf(settingSpec(key), reader, SettingKind::Text);
    // The tag decides first; the row's own text counts only when nothing is to be computed.
    switch (d.computed) {
        case ComputedDefault::WorkDir:
            return settingFromPath(defaultWorkDir());
        case ComputedDefault::EditorBesideProgram:
            return settingFromPath(defaultEditorPath(executableDir_));
        case ComputedDefault::None:
            break;
    }
    return d.text;
}

// The default is worked out before the file is opened, so a wrong key or reader throws even when
// the file has the entry. A key present with nothing after "=" gives empty text, not the default.
Bytes SettingsFile::text(SettingKey key, Reader reader) const {
    const SettingSpec& spec = settingSpec(key);
    return file_.readString(spec.section, spec.name, defaultText(key, reader));
}

// Text that is no integer counts like a missing key: "Size=12pt" read as Start gives 10.
int SettingsFile::number(SettingKey key, Reader reader) const {
    const SettingSpec& spec = settingSpec(key);
    return file_.readInteger(spec.section, spec.name, defaultOf(spec, reader, SettingKind::Integer).number);
}

// Flags are stored as integers, and any non-zero number is true. A word is no integer and gives
// the default, so "ToolBar=yes" read as Start is false while "ToolBar=1" is true.
bool SettingsFile::flag(SettingKey key, Reader reader) const {
    const SettingSpec& spec = settingSpec(key);
    return file_.readBool(spec.section, spec.name, defaultOf(spec, reader, SettingKind::Boolean).number != 0);
}

Settings SettingsFile::read(Reader reader) const {
    Settings values;
    for (const SettingSpec& spec : kSchema) {
        // Without this skip the calls below would throw for a setting the reader does not list.
        // Its member keeps the value a new Settings has.
        if (!findDefault(spec, reader)) continue;
        switch (spec.field.kind) {
            case SettingKind::Text:
                textOf(values, spec.field) = text(spec.key, reader);
                break;
            case SettingKind::Integer:
                numberOf(values, spec.field) = number(spec.key, reader);
                break;
            case SettingKind::Boolean:
                values.*spec.field.flag = flag(spec.key, reader);
                break;
        }
    }
    return values;
}

// Only the given keys are touched, so members that the caller's reader never filled do not
// overwrite what the file holds. Each key is a separate rewrite of the file: when one throws
// FileError, the keys before it are already stored.
void SettingsFile::write(const Settings& values, std::initializer_list<SettingKey> keys) const {
    for (SettingKey key : keys) {
        const SettingSpec& spec = settingSpec(key);
        switch (spec.field.kind) {
            case SettingKind::Text:
                file_.writeString(spec.section, spec.name, textOf(values, spec.field));
                break;
            case SettingKind::Integer:
                file_.writeInteger(spec.section, spec.name, numberOf(values, spec.field));
                break;
            case SettingKind::Boolean:
                file_.writeBool(spec.section, spec.name, values.*spec.field.flag);
                break;
        }
    }
}

// Builds the lines without writing them. Sections come in the order given and keys in table order;
// a section named in no row gives its header alone, and settings of sections not given are left
// out.
Lines freshSettingsFile(const Settings& values, std::initializer_list<const char*> sections) {
    Lines lines;
    for (const char* section : sections) {
        // The blank line goes between sections, so the result does not begin with one.
        if (!lines.empty()) lines.emplace_back();
        lines.push_back(std::string("[") + section + "]");
        for (const SettingSpec& spec : kSchema) {
            // `section` is a plain pointer, so one side is made a std::string to compare the
            // characters and not the addresses.
            if (std::string(spec.section) != section) continue;
            Bytes value;
            switch (spec.field.kind) {
                case SettingKind::Text:
                    value = textOf(values, spec.field);
                    break;
                case SettingKind::Integer:
                    value = std::to_string(numberOf(values, spec.field));
                    break;
                case SettingKind::Boolean:
                    value = values.*spec.field.flag ? "1" : "0";
                    break;
            }
            // The brackets make "=" + value a string first; joining the name and "=" directly
            // would be adding two pointers. A fontSize of 10 becomes "Size=10".
            lines.push_back(spec.name + ("=" + value));
        }
    }
    return lines;
}

}  // namespace mirview
