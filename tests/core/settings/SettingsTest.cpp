/*
 * Pins down what each part of the program, named by a Reader, gets from the settings file and what
 * is written back. SettingsFile looks a key up in the schema for its section, kind and default for
 * that reader; the tests compare single values, whole Settings structs and the exact bytes on
 * disk. Writing takes a Settings and a list of keys, and only the listed ones reach the file. A
 * last test covers freshSettingsFile, which builds the lines of a new file without touching the
 * disk.
 */
#include "core/settings/Settings.h"

#include <gtest/gtest.h>

#include "core/settings/SideFiles.h"
#include "tests/support/TempDir.h"

using namespace mirview;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // The second argument is a directory that the default of EditorPath is built on, which is why
    // the table of defaults expects "/opt/mirview/bin/mirview-edit".
    SettingsFile file{dir.file("MIRVIEW.INI"), "/opt/mirview/bin/"};
    void store(const Bytes& content) { writeFileAtomic(file.path(), content); }
    // The marker text tells a file that does not exist from one that is empty.
    Bytes stored() const { return readFileBytes(file.path()).value_or("<missing>"); }
};

// Each place that reads a key, and the value it gets when the file is missing.
struct DefaultCase {
    SettingKey key;
    Reader reader;
    // Which of the two values is compared follows from the kind the schema gives the key, so the
    // other one is left at "" or 0.
    Bytes text;  // text keys
    int number;  // integer and boolean keys
};

// One row for each pair of key and reader, because the default belongs to the pair and not to the
// key: CallSign is "JA1+++" at Start, "******" in the dialog, "JA1***" for MailCommand and empty
// for BoardCall. A change to the schema's readers or defaults needs the same change here.
std::vector<DefaultCase> todaysDefaults() {
    // Depends on the user's environment, so it is worked out at run time, and in the encoding of
    // the settings file, since that is the form text() returns.
    const Bytes workDir = settingFromPath(defaultWorkDir());
    using K = SettingKey;
    using R = Reader;
    return {
        {K::CallSign, R::Start, "JA1+++", 0},
        {K::CallSign, R::ListClearing, "JA1+++", 0},
        {K::CallSign, R::SettingsDialog, "******", 0},
        {K::CallSign, R::MailCommand, "JA1***", 0},
        {K::Inyou, R::SettingsDialog, ">", 0},
        {K::Sign, R::SettingsDialog, "de ******", 0},
        {K::SaveToFile, R::Start, "", 0},
        {K::SaveToFile, R::SettingsDialog, "", 0},
        {K::LoadLog, R::Start, "", 0},
        {K::LoadLog, R::SettingsDialog, "", 0},
        {K::LoadPastLog, R::Start, "", 0},
        {K::LoadPastLog, R::SettingsDialog, "", 0},
        {K::ToolBar, R::Start, "", 0},
        {K::EditorPath, R::SettingsDialog, "/opt/mirview/bin/mirview-edit", 0},
        {K::TmpDir, R::LogReader, workDir, 0},
        {K::TmpDir, R::SettingsDialog, workDir, 0},
        {K::TmpDir, R::BoardCall, workDir, 0},
        {K::LogPath, R::LogReader, "", 0},
        {K::LogPath, R::SettingsDialog, "", 0},
        {K::LogName, R::LogReader, "Log", 0},
        {K::LogName, R::SettingsDialog, "Log", 0},
        {K::UpFile, R::SettingsDialog, "", 0},
        {K::UpFile, R::UploadFile, "", 0},
        {K::UpFile, R::BoardCall, "", 0},
        {K::FontName, R::Start, "SYSTEM", 0},
        {K::FontName, R::MailCommand, "SYSTEM", 0},
        {K::FontName, R::Editor, "SYSTEM", 0},
        {K::FontSize, R::Start, "", 10},
        {K::FontSize, R::MailCommand, "", 10},
        {K::FontSize, R::Editor, "", 10},
        {K::BaudRate, R::SettingsDialog, "", 19200},
        {K::BaudRate, R::BoardCall, "", 19200},
        {K::CommPort, R::SettingsDialog, "COM1", 0},
        {K::CommPort, R::BoardCall, "COM1", 0},
        {K::RbbsCall, R::SettingsDialog, "QQ0RBS", 0},
        {K::RbbsCall, R::BoardCall, "QQ0RBS", 0},
        {K::AllReadCommand, R::SettingsDialog, "RN0", 0},
        {K::AllReadCommand, R::BoardCall, "RN0", 0},
        {K::WaitForString, R::SettingsDialog, "SALON>", 0},
        {K::WaitForString, R::BoardCall, "SALON>", 0},
        {K::NewReadString, R::SettingsDialog, "N1", 0},
        {K::NewReadString, R::BoardCall, "N1", 0},
        {K::QuitRbbs, R::SettingsDialog, "B", 0},
        {K::QuitRbbs, R::BoardCall, "B", 0},
        {K::AutoCallMinutes, R::CallTimer, "", 0},
        {K::AutoUpload, R::BoardCall, "", 0},
        {K::CallSign, R::BoardCall, "", 0},
        {K::LoadCalls, R::Start, "", 1},
        {K::LoadCalls, R::SettingsDialog, "", 1},
        {K::Link, R::SettingsDialog, "serial", 0},
        {K::Link, R::BoardCall, "serial", 0},
        {K::AgwHost, R::SettingsDialog, "127.0.0.1", 0},
        {K::AgwHost, R::BoardCall, "127.0.0.1", 0},
        {K::AgwPort, R::SettingsDialog, "", 8000},
        {K::AgwPort, R::BoardCall, "", 8000},
        {K::AgwRadioPort, R::SettingsDialog, "", 0},
        {K::AgwRadioPort, R::BoardCall, "", 0},
        {K::Via, R::SettingsDialog, "", 0},
        {K::Via, R::BoardCall, "", 0},
        {K::ConnectedString, R::SettingsDialog, "*** CONNECTED to", 0},
        {K::ConnectedString, R::BoardCall, "*** CONNECTED to", 0},
        {K::DisconnectCommand, R::SettingsDialog, "D", 0},
        {K::DisconnectCommand, R::BoardCall, "D", 0},
        {K::TncInit, R::SettingsDialog, "", 0},
        {K::TncInit, R::BoardCall, "", 0},
        {K::ConnectTimeout, R::SettingsDialog, "", 120},
        {K::ConnectTimeout, R::BoardCall, "", 120},
        {K::SilenceTimeout, R::SettingsDialog, "", 300},
        {K::SilenceTimeout, R::BoardCall, "", 300},
    };
}

// Nothing is stored first, so every value comes from the schema. The rows are checked one by one,
// then counted against the schema, so that a pair added there without a row here fails as well.
TEST_F(SettingsFileTest, EveryReaderGetsItsOwnDefaultWhenTheFileIsMissing) {
    int readings = 0;
    for (const DefaultCase& c : todaysDefaults()) {
        const SettingSpec& spec = settingSpec(c.key);
        SCOPED_TRACE(spec.name);
        // Asked before the value is read, because reading a key that the reader does not have
        // throws std::logic_error.
        ASSERT_TRUE(reads(c.reader, c.key));
        switch (spec.field.kind) {
            case SettingKind::Text:
                EXPECT_EQ(file.text(c.key, c.reader), c.text);
                break;
            case SettingKind::Integer:
                EXPECT_EQ(file.number(c.key, c.reader), c.number);
                break;
            case SettingKind::Boolean:
                EXPECT_EQ(file.flag(c.key, c.reader), c.number != 0);
                break;
        }
        ++readings;
    }
    // No reader reads a key the list above leaves out.
    int listed = 0;
    for (const SettingSpec& spec : settingsSchema()) {
        // Each comparison adds 1 or 0. Entries marked Unused are filler in a key's list of readers
        // and do not count.
        for (const ReaderDefault& d : spec.readers) listed += d.reader != Reader::Unused;
    }
    // Every row was found in the schema above, so equal counts mean that neither side has a pair
    // the other lacks. This holds only while no pair is listed twice.
    EXPECT_EQ(listed, readings);
    EXPECT_FALSE(reads(Reader::SettingsDialog, SettingKey::ToolBar));
    EXPECT_FALSE(reads(Reader::Start, SettingKey::Sign));
    // Two ways to misuse the call: the reader does not read the key at all, or it does but the key
    // is an integer and is asked for as text.
    EXPECT_THROW(file.text(SettingKey::Sign, Reader::Start), std::logic_error);
    EXPECT_THROW(file.text(SettingKey::BaudRate, Reader::BoardCall), std::logic_error);
}

// The defaults can be had without a file, from defaultCallSettings, or by reading a file that is
// missing. Both ways must agree for each of the two readers that make a call.
TEST_F(SettingsFileTest, TheCallDefaultsAreThoseOfAFileWithoutTheKeys) {
    for (Reader reader : {Reader::SettingsDialog, Reader::BoardCall}) {
        const CallSettings defaults = defaultCallSettings(reader);
        const CallSettings read = file.read(reader).call;
        EXPECT_EQ(defaults.baud, read.baud);
        EXPECT_EQ(defaults.prompt, read.prompt);
        EXPECT_EQ(defaults.link, read.link);
        EXPECT_EQ(defaults.connectedNotice, read.connectedNotice);
        EXPECT_EQ(defaults.agwPort, read.agwPort);
        // Compared with a fixed number, so this one also fails when both ways change together.
        EXPECT_EQ(defaults.silenceTimeout, 300);
    }
}

TEST_F(SettingsFileTest, AReaderReadsItsKeysWithTheValueRulesOfTheFile) {
    store(
        "[Data]\r\nCallSign=JR1ABC\r\nSaveToFile=1\r\nLoadLog=x\r\n[Dir]\r\nTmpDir=/w/\r\n[Comm]\r\nBaudRate=0x2580"
        "\r\nCommPort=/dev/ttyUSB0\r\n");
    // Keys in the file win and the rest keep the dialog's defaults: Sign is missing from a [Data]
    // section that exists and still gives "de ******". LoadLog=x is no integer, so it is false,
    // and 0x2580 is read as 9600.
    const Settings dialog = file.read(Reader::SettingsDialog);
    EXPECT_EQ(dialog.callSign, "JR1ABC");
    EXPECT_EQ(dialog.sign, "de ******");
    EXPECT_TRUE(dialog.saveToFile);
    EXPECT_FALSE(dialog.loadLog);
    EXPECT_EQ(dialog.tmpDir, "/w/");
    EXPECT_EQ(dialog.call.baud, 9600);
    EXPECT_EQ(dialog.call.portName, "/dev/ttyUSB0");
    EXPECT_EQ(dialog.call.prompt, "SALON>");
    EXPECT_EQ(dialog.fontName, "");  // the dialog does not read the font

    const Settings mail = file.read(Reader::MailCommand);
    EXPECT_EQ(mail.callSign, "JR1ABC");
    EXPECT_EQ(mail.fontName, "SYSTEM");
    EXPECT_EQ(mail.fontSize, 10);
    // The file holds TmpDir=/w/, but this reader does not read the key, so the field stays as an
    // empty Settings has it.
    EXPECT_EQ(mail.tmpDir, "");
}

// Starts without a file, so the bytes written show the key order of kDialogWriteOrder directly:
// each key goes to the end of its section, and a section is added when its first key comes up.
TEST_F(SettingsFileTest, TheDialogsKeysWrittenAndReadBackKeepBytesAndOrder) {
    Settings values;
    values.callSign = "JA1ABC";
    values.inyou = ">";
    values.sign = "de JA1ABC \xc3\xbd\xc4";
    values.logName = "rbbs";
    values.editorPath = "/usr/bin/mirview-edit";
    values.tmpDir = "/tmp/w/";
    values.logPath = "/l/";
    // These bytes are not valid Shift-JIS. They must come back unchanged, so text values may not
    // be converted or checked on the way through the file.
    values.upFile = "\x81\x20\xff/";
    values.loadPastLog = true;
    values.call.baud = 2400;
    values.call.portName = "COM3";
    values.call.boardCall = "JA1YYY-1";
    values.call.readNew = "RN0";
    values.call.prompt = "ROOM>";
    values.call.listNew = "N1";
    values.call.quit = "B";
    // Differs from the default of 1, so a write that skipped it would be noticed.
    values.loadCalls = false;
    values.call.link = "agw";
    values.call.agwHost = "::1";
    values.call.agwPort = 8001;
    values.call.agwRadioPort = 1;
    values.call.via = "JA1DG1,JA1DG2";
    values.call.connectedNotice = "*** CONNECTED TO";
    values.call.disconnectCommand = "DISC";
    values.call.tncInit = "8BITCONV ON;MYCALL JA1ABC";
    values.call.connectTimeout = 60;
    // Zero is a value of its own and is written as 0; left out, the key would read back as its
    // default, 300.
    values.call.silenceTimeout = 0;
    file.write(values, kDialogWriteOrder);
    const Bytes written =
        "[Data]\r\nCallSign=JA1ABC\r\nInyou=>\r\nSign=de JA1ABC \xc3\xbd\xc4\r\nSaveToFile=0\r\nLoadLog=0\r\n"
        "LoadPastLog=1\r\nLoadCalls=0\r\n[Dir]\r\nLogName=rbbs\r\nEditorPath=/usr/bin/mirview-edit\r\nTmpDir=/tmp/w/"
        "\r\n"
        "LogPath=/l/\r\nUpFile=\x81\x20\xff/\r\n[Comm]\r\nBaudRate=2400\r\nCommPort=COM3\r\nRbbsCall=JA1YYY-1\r\n"
        "AllReadCommand=RN0\r\nWaitForString=ROOM>\r\nNewReadString=N1\r\nQuitRBBS=B\r\n"
        // Keys that came later follow the original ones in their sections.
        "Link=agw\r\nAgwHost=::1\r\nAgwPort=8001\r\nAgwRadioPort=1\r\nVia=JA1DG1,JA1DG2\r\n"
        "ConnectedString=*** CONNECTED TO\r\nDisconnectCommand=DISC\r\nTncInit=8BITCONV ON;MYCALL JA1ABC\r\n"
        "ConnectTimeout=60\r\nSilenceTimeout=0\r\n";
    // saveToFile and loadLog were never set above, yet their lines are there with 0, as every
    // listed key is written whatever its value.
    EXPECT_EQ(stored(), written);

    // The two texts with bytes outside ASCII are the ones most easily spoiled, so both are
    // compared with what went in.
    const Settings back = file.read(Reader::SettingsDialog);
    EXPECT_EQ(back.sign, values.sign);
    EXPECT_EQ(back.upFile, values.upFile);
    EXPECT_TRUE(back.loadPastLog);
    EXPECT_EQ(back.call.baud, 2400);
    EXPECT_EQ(back.call.boardCall, "JA1YYY-1");
    // Written again over itself, nothing moves.
    file.write(back, kDialogWriteOrder);
    EXPECT_EQ(stored(), written);
}

TEST_F(SettingsFileTest, WritingAKeyLeavesTheOtherLinesAlone) {
    store("; a comment\r\n[Font]\r\nSize=12\r\nOther=x\r\n");
    Settings font;
    font.fontName = "Terminal";
    font.fontSize = 13;
    // The list decides what is written: the empty call sign and the other untouched fields of this
    // Settings do not reach the file. Size is replaced where it stands, while Name is new and goes
    // after Other, although it is written first.
    file.write(font, {SettingKey::FontName, SettingKey::FontSize});
    EXPECT_EQ(stored(), "; a comment\r\n[Font]\r\nSize=13\r\nOther=x\r\nName=Terminal\r\n");
}

TEST_F(SettingsFileTest, AWriteTheFileRefusesStopsAtThatKey) {
    // Nothing creates the directory "notadir", so the file has no place to go and the first key
    // already throws.
    SettingsFile unwritable(dir.file("notadir/MIRVIEW.INI"));
    EXPECT_THROW(unwritable.write(Settings{}, {SettingKey::CallSign}), FileError);
}

// Sections are separated by one empty line, with none after the last. Within a section the keys
// follow the schema and not kDialogWriteOrder, so LogName comes after LogPath here, while the
// dialog writes it first in [Dir].
TEST(FreshSettingsFile, HoldsTheSectionsInTheSchemasOrder) {
    Settings values;
    values.callSign = "JA1ABC";
    values.inyou = ">";
    values.sign = "de JA1ABC";
    values.saveToFile = true;
    values.toolBar = true;
    values.editorPath = "/e";
    values.tmpDir = "/t/";
    values.logName = "rbbs";
    values.fontName = "Terminal";
    values.fontSize = 10;
    values.call.portName = "COM2";  // no [Comm] section is asked for
    // Fields left alone are written too: LoadLog and LoadPastLog as 0, LoadCalls as 1, since a new
    // Settings has it on, and empty texts as a bare "LogPath=". The lines carry no line ends.
    EXPECT_EQ(freshSettingsFile(values, {"Data", "Dir", "Font"}), (Lines{"[Data]",
                                                                         "CallSign=JA1ABC",
                                                                         "Inyou=>",
                                                                         "Sign=de JA1ABC",
                                                                         "SaveToFile=1",
                                                                         "LoadLog=0",
                                                                         "LoadPastLog=0",
                                                                         "ToolBar=1",
                                                                         "LoadCalls=1",
                                                                         "",
                                                                         "[Dir]",
                                                                         "EditorPath=/e",
                                                                         "TmpDir=/t/",
                                                                         "LogPath=",
                                                                         "LogName=rbbs",
                                                                         "UpFile=",
                                                                         "",
                                                                         "[Font]",
                                                                         "Name=Terminal",
                                                                         "Size=10"}));
}

}  // namespace
