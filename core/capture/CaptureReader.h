#pragma once
// The capture log reader: goes through a capture line by line, recognises article headers by
// their byte columns, collects each body up to its terminator line and files the article under
// its room (or the mail node) in the shared state. Authors are harvested into the member list;
// room articles go to the past-log archive while that is asked for.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/outline/ProgramState.h"
#include "core/settings/MemberFile.h"

namespace mirview {

class OpenFile;

// One header line, cut into its fields.
struct ArticleHeader {
    Bytes examined;  // the line with one blank appended
    Bytes token;     // room token as printed (the user's callsign for mail)
    Bytes target;    // the room entry found for the token, or the token itself
    int number = 0;
    Bytes author;  // six bytes as they stand
    int size = 0;  // declared size
    Bytes title;   // up to 40 bytes
    bool mail = false;
};

// The header test on one line. `mailSeen` is set when the token names the user's mailbox, even
// when the line then turns out to be no header.
std::optional<ArticleHeader> parseHeaderLine(std::string_view line, const Lines& roomNames, const Bytes& userCall,
                                             bool& mailSeen);

// token + " #" + four-digit number + "/" + author + "  [" + title + "]"
Bytes articleNodeText(const ArticleHeader& header);

// Whether two callsigns are the same member: ASCII letter case ignored, the bytes of a
// double-byte character compared as they stand.
bool sameMember(std::string_view a, std::string_view b);

// Whether an author can be a member: not when it holds a control byte (below 0x20, or 0x7F).
// No callsign holds one; such an author is noise on the radio link, and a line feed in it would
// make two lines of Member.txt, read back as two members. Its article is still filed.
bool canBeMember(std::string_view author);

// The line that ends every article in the past-log archive.
inline constexpr std::string_view kArchiveEndLine = "----- End of Message -----";

// What identifies a filed article on the board: its room (the room entry it is filed under, or
// the token for mail), number, author and title. Views into the reading, valid during the call.
struct ArticleKey {
    std::string_view room;
    int number = 0;
    std::string_view author;
    std::string_view title;
};

struct ReadResult {
    bool newMailSeen = false;  // a mail header was met: the caller says "You have a New Mail!!"
    int filed = 0;             // articles filed by this reading
    int mail = 0;              // of which mail
};

// Whether the program owns a capture file and never changes what it holds (the past-log
// archive, which is only appended to): its articles' texts are then not held in memory but read
// from their places in it when shown. Any other file may be changed by another program, and its
// texts are held.
enum class FileOwner { Other, Program };

// The archive is the program's; a chosen file, the daily log and the call's capture, which the
// next call writes again, are not.
inline FileOwner ownerOf(LoadMode mode) { return mode == LoadMode::PastLog ? FileOwner::Program : FileOwner::Other; }

// One object serves the whole run; between readings it holds nothing.
class CaptureReader {
public:
    explicit CaptureReader(ProgramState& state) : state_(state) {}

    // Called after each article is filed, with its node.
    std::function<void(NodeId)> onFiled;
    // When set, asked before each article is filed; an article it refuses is passed over, as if
    // the capture did not hold it (its author is a member all the same).
    std::function<bool(const ArticleKey&)> admit;
    // Off for a reading that only counts: every article is filed as usual, with every effect on
    // the files, but its slot holds no text.
    bool keepTexts = true;

    // Reads a capture already in memory. Writes Member.txt whenever an author is added (appended
    // to, not yet flushed, while it is the file this reader wrote) and extends Past$$$.Log after
    // each archived article. Throws FileError when one of them cannot be written; what was filed
    // until then stays filed. The outline sends one reset notice for the whole reading.
    // Member.txt is not finished at the end: the caller does that with writeMembers(), also for
    // a reading that found nothing to read.
    ReadResult readText(std::string_view text, LoadMode mode, bool saveToFile);
    // The same on a file (its name matched without regard to case), read piece by piece so that
    // a large capture is never held twice. Throws FileError when it cannot be opened or read.
    // Both end the text at a Ctrl-Z, except in the capture of a call (LoadMode::CallCapture),
    // where it is a byte of its line. The texts of a file the program owns stay in it (see
    // FileOwner); a file that is no regular file is never read in place.
    ReadResult readFile(const std::string& path, LoadMode mode, bool saveToFile, FileOwner owner);
    ReadResult readFile(const std::string& path, LoadMode mode, bool saveToFile) {
        return readFile(path, mode, saveToFile, ownerOf(mode));
    }

    // Makes Member.txt hold the whole member list and flushes it (the end of every reading),
    // after taking in the members another program on the same data directory wrote there since
    // this reader last saw the file.
    void writeMembers();
    // Appends to the member list, in file order, every member of Member.txt it lacks (letter
    // case ignored): what another program added. Reads the file only when it changed since this
    // reader last wrote or read it. Returns how many were added.
    std::size_t takeInFileMembers();

    // What the last reading filed and met, also when it ended by an error.
    const ReadResult& lastReading() const { return last_; }

private:
    // `Source` hands out the capture's lines: the text in memory or a file read in pieces.
    // `inPlace`: the source is a file whose texts are filed at their places in it.
    template <class Source>
    ReadResult read(Source& lines, LoadMode mode, bool saveToFile, const OpenFile* inPlace);

    ProgramState& state_;
    ReadResult last_;
    MemberFile memberFile_;
};

}  // namespace mirview
