#include "core/capture/CaptureReader.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/capture/CaptureLines.h"
#include "core/settings/SideFiles.h"
#include "core/text/Cp932.h"
#include "core/text/FlatHashSet.h"
#include "core/text/ShortCopy.h"
#include "core/text/TextFile.h"

namespace mirview {

namespace {

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The member key: ASCII letters upper-cased, double-byte characters left alone so that a trail
// byte that happens to be a letter is not folded.
Bytes memberKey(std::string_view call) {
    Bytes key(call);
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (isSjisLeadByte(static_cast<unsigned char>(key[i])) && i + 1 < key.size()) {
            ++i;
        } else {
            key[i] = asciiUpper(key[i]);
        }
    }
    return key;
}

// The member key of a callsign of at most six bytes (every author is), packed into one number
// with its length, so that the thousands of authors of a reading are looked up without
// building a string each.
constexpr std::size_t kShortKeyBytes = 6;
std::uint64_t shortMemberKey(std::string_view call) {
    if (call.size() == kShortKeyBytes) {
        // Most callsigns are plain ASCII: all six bytes folded at once. A byte of 0x80 or more
        // may start a double-byte character and takes the byte-wise way below.
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, call.data(), kShortKeyBytes);
        constexpr std::uint64_t kEach = 0x010101010101ULL;  // one in each of six bytes
        if ((bytes & kEach * 0x80) == 0) {
            // With every byte below 0x80, adding to each byte carries into none of the next.
            const std::uint64_t atLeastA = bytes + kEach * (0x80 - 'a');
            const std::uint64_t aboveZ = bytes + kEach * (0x80 - 'z' - 1);
            const std::uint64_t lower = atLeastA & ~aboveZ & kEach * 0x80;
            return kShortKeyBytes | (bytes ^ lower >> 2) << 8;
        }
    }
    unsigned char folded[kShortKeyBytes] = {};
    for (std::size_t i = 0; i < call.size() && i < kShortKeyBytes; ++i) {
        if (isSjisLeadByte(static_cast<unsigned char>(call[i])) && i + 1 < call.size()) {
            folded[i] = static_cast<unsigned char>(call[i]);
            ++i;
            folded[i] = static_cast<unsigned char>(call[i]);
        } else {
            folded[i] = static_cast<unsigned char>(asciiUpper(call[i]));
        }
    }
    std::uint64_t packed = call.size();
    for (std::size_t i = 0; i < kShortKeyBytes; ++i) packed |= std::uint64_t{folded[i]} << (8 * (i + 1));
    return packed;
}

// Optional leading blanks, an optional sign, then at least one digit up to the field's end.
// The fields are at most four bytes wide, so the value always fits.
std::optional<int> parseIntegerField(std::string_view field) {
    if (std::endian::native == std::endian::little && field.size() == 4) {
        // Most fields are four digits, or digits behind blanks: all four bytes at once, blanks
        // read as zeros.
        std::uint32_t bytes;
        std::memcpy(&bytes, field.data(), 4);
        std::uint32_t blanks = 0;  // the leading blanks' bytes
        for (int i = 0; i < 3 && field[i] == ' '; ++i) blanks |= 0xffu << (8 * i);
        bytes = (bytes & ~blanks) | (0x30303030u & blanks);
        const std::uint32_t low = bytes & 0x0f0f0f0fu;
        if ((bytes & 0xf0f0f0f0u) == 0x30303030u && ((low + 0x06060606u) & 0x10101010u) == 0) {
            return static_cast<int>((low & 0xff) * 1000 + (low >> 8 & 0xff) * 100 + (low >> 16 & 0xff) * 10 +
                                    (low >> 24));
        }
    }
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    if (i == field.size()) return std::nullopt;
    int value = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return std::nullopt;
        value = value * 10 + (field[i] - '0');
    }
    return negative ? -value : value;
}

// Bytes [from, from + count) of `s`, cut to what `s` holds.
std::string_view fieldBytes(std::string_view s, std::size_t from, std::size_t count) {
    if (from >= s.size()) return {};
    return s.substr(from, count);
}

// `length` bytes at `from` of the file into `out`; throws FileError when they cannot be read
// whole.
void readAt(const OpenFile& file, std::uint64_t from, std::size_t length, Bytes& out) {
    out.resize(length);
    std::size_t got = 0;
    while (got < length) {
        errno = 0;
        const ssize_t n = ::pread(file.fd(), out.data() + got, length - got, static_cast<off_t>(from + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw FileError(file.path(), "ファイルを読めません");
        got += static_cast<std::size_t>(n);
    }
}

// Keeps the outline's views at one reset for the whole reading, also when it ends by an error.
class BulkInsert {
public:
    explicit BulkInsert(ArticleOutline& outline) : outline_(outline) { outline_.beginBulkInsert(); }
    ~BulkInsert() { outline_.endBulkInsert(); }
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

private:
    ArticleOutline& outline_;
};

// A packed key of at most eight bytes with what it stands for; 0 marks an empty slot.
template <class Value>
struct PackedKeyEntry {
    std::uint64_t key = 0;
    [[no_unique_address]] Value value{};
    bool empty() const { return key == 0; }
    std::uint64_t hash() const { return mixKey(key); }
};

// The member keys met so far. The key of an empty callsign, the only one that packs to 0, is
// kept aside.
class MemberKeySet {
public:
    // True when `key` was not held yet.
    bool insert(std::uint64_t key) {
        if (key == 0) return !std::exchange(hasEmpty_, true);
        return keys_.insert(mixKey(key), {key, {}}, [key](const Entry& held) { return held.key == key; }).second;
    }

private:
    struct Nothing {};
    using Entry = PackedKeyEntry<Nothing>;
    FlatHashSet<Entry> keys_{1024};
    bool hasEmpty_ = false;
};

}  // namespace

bool sameMember(std::string_view a, std::string_view b) { return a.size() == b.size() && memberKey(a) == memberKey(b); }

bool canBeMember(std::string_view author) {
    // Shift-JIS trail bytes start at 0x40: a control byte is never part of a character.
    return std::none_of(author.begin(), author.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

namespace {

// The first room entry that contains `token`, or null.
const Bytes* roomEntryFor(const Lines& roomNames, std::string_view token) {
    for (const Bytes& entry : roomNames) {
        if (entry.find(token) != Bytes::npos) return &entry;
    }
    return nullptr;
}

// The room entry each token names, remembered through one reading: a capture names a handful
// of rooms again and again, and the room list does not change while it is read.
class RoomFinder {
public:
    explicit RoomFinder(const Lines& roomNames) : roomNames_(roomNames) {}

    const Bytes* find(std::string_view token) {
        // A header's token has at most seven bytes: with its length it packs into one number,
        // never 0.
        if (token.size() > 7) return roomEntryFor(roomNames_, token);
        std::uint64_t key = token.size();
        std::memcpy(reinterpret_cast<char*>(&key) + 1, token.data(), token.size());
        const std::uint64_t hash = mixKey(key);
        auto sameKey = [key](const Known& known) { return known.key == key; };
        if (const Known* known = known_.find(hash, sameKey)) return known->value;
        const Bytes* entry = roomEntryFor(roomNames_, token);
        known_.insert(hash, {key, entry}, sameKey);
        return entry;
    }

private:
    using Known = PackedKeyEntry<const Bytes*>;  // null: no entry contains the token

    const Lines& roomNames_;
    FlatHashSet<Known> known_;
};

// The node each article goes under, remembered through one reading by where its text lives (a
// room list entry or the mail node's label, which stay put): a capture files under a handful of
// nodes again and again. What was found stays the answer until a node with one of those texts
// is added, which may come first in display order.
class ParentFinder {
public:
    explicit ParentFinder(const ArticleOutline& outline) : outline_(outline) {}

    NodeId find(std::string_view text) {
        // Articles of one room often come in a row: the last answer is tried first.
        if (last_ < known_ && found_[last_].text.data() == text.data() && found_[last_].text.size() == text.size())
            return found_[last_].node;
        for (std::size_t i = 0; i < known_; ++i) {
            if (found_[i].text.data() == text.data() && found_[i].text.size() == text.size()) {
                last_ = i;
                return found_[i].node;
            }
        }
        const NodeId node = outline_.findFirstByText(text);
        // A text no node has yet may be given to one: only what was found is remembered.
        if (node != kNoNode && known_ < kRemembered) {
            found_[known_] = {text, node};
            lengths_.add(text.size());
            last_ = known_++;
        }
        return node;
    }

    // A node with `text` was added. Most texts are article labels, whose length no remembered
    // text has.
    void added(std::string_view text) {
        if (!lengths_.mayHold(text.size())) return;
        for (std::size_t i = 0; i < known_; ++i) {
            if (found_[i].text == text) {
                known_ = 0;
                last_ = 0;
                lengths_ = {};
                return;
            }
        }
    }

private:
    static constexpr std::size_t kRemembered = 16;
    struct Found {
        std::string_view text;
        NodeId node = kNoNode;
    };
    // The lengths of the remembered texts: exact up to 255 bytes, and "maybe" for every longer one.
    class Lengths {
    public:
        void add(std::size_t length) {
            if (length >= kExact) {
                long_ = true;
            } else {
                bits_[length / 64] |= std::uint64_t{1} << (length % 64);
            }
        }
        bool mayHold(std::size_t length) const {
            return length >= kExact ? long_ : (bits_[length / 64] >> (length % 64) & 1) != 0;
        }

    private:
        static constexpr std::size_t kExact = 256;
        std::uint64_t bits_[kExact / 64] = {};
        bool long_ = false;
    };
    const ArticleOutline& outline_;
    Found found_[kRemembered];
    std::size_t known_ = 0;
    std::size_t last_ = 0;  // the entry found last
    Lengths lengths_;
};

// A header line cut into its fields, as views into the examined line (kept by the caller) and
// into the room list, so that the tens of thousands of headers of a reading copy nothing.
struct HeaderFields {
    std::string_view examined;  // the line with one blank appended
    std::string_view token;
    std::string_view target;
    std::string_view author;
    std::string_view title;
    int number = 0;
    int size = 0;
    bool mail = false;
};

// [SALON 0123] QQ1ABC <18 bytes not read>  812 Meeting on Sunday
// Columns count bytes of the line with one blank appended, 1-based; c is the first "]":
// token 2..c-6, number c-4..c-1, author c+2..c+7, size c+26..c+29, title c+31..c+70.
// The header test into `header`; `examined` keeps the examined line, and its room, from line to
// line. On false `header` holds nothing of use.
template <class FindRoom>
bool parseHeaderInto(std::string_view line, FindRoom&& findRoom, std::string_view userCall, bool& mailSeen,
                     Bytes& examined, HeaderFields& header) {
    if (line.empty() || line[0] != '[') return false;
    // Only a "]" within the first 14 bytes can make a header; a long line is not searched on.
    const std::size_t bracket = line.substr(0, 14).find(']');
    if (bracket == std::string_view::npos) return false;
    const std::size_t c = bracket + 1;
    if (c < 9 || c > 14) return false;  // c <= 14, and a token of at least two bytes

    examined.assign(line);
    examined.push_back(' ');
    header.examined = examined;
    header.token = header.examined.substr(1, c - 7);

    const Bytes* target = findRoom(header.token);
    header.target = target ? std::string_view(*target) : header.token;
    // A token that no room entry contains, or an entry that is just the bare token, is no room.
    if (header.target != userCall && header.target == header.token) return false;
    header.mail = header.target == userCall;
    if (header.mail) mailSeen = true;

    const std::optional<int> number = parseIntegerField(header.examined.substr(c - 5, 4));
    const std::optional<int> size = parseIntegerField(fieldBytes(header.examined, c + 25, 4));
    if (!number || !size) return false;
    header.number = *number;
    header.size = *size;
    header.title = fieldBytes(header.examined, c + 30, 40);
    header.author = fieldBytes(header.examined, c + 1, 6);
    return true;
}

// The node text: token + " #" + the number's last four characters + "/" + author + "  [" +
// title + "]", put together in `out`, which must have room for all of it.
std::size_t composeNodeText(std::string_view token, int number, std::string_view author, std::string_view title,
                            char* out) {
    // The number's last four characters, zeros in front: "0000" + decimal, cut from the right.
    char digits[16] = {'0', '0', '0', '0'};
    std::string_view lastFour;
    if (number >= 0 && number <= 9999) {  // the number of nearly every header
        digits[0] = static_cast<char>('0' + number / 1000);
        digits[1] = static_cast<char>('0' + number / 100 % 10);
        digits[2] = static_cast<char>('0' + number / 10 % 10);
        digits[3] = static_cast<char>('0' + number % 10);
        lastFour = std::string_view(digits, 4);
    } else {
        char* const end = std::to_chars(digits + 4, digits + sizeof digits, number).ptr;
        lastFour = std::string_view(end - 4, 4);
    }
    char* at = out;
    auto put = [&at](std::string_view part) {
        copyShort(at, part.data(), part.size());
        at += part.size();
    };
    // The fixed parts byte by byte: a copy of a few bytes costs more as a call than as stores.
    auto putByte = [&at](char c) { *at++ = c; };
    put(token);
    putByte(' ');
    putByte('#');
    std::memcpy(at, lastFour.data(), 4);
    at += 4;
    putByte('/');
    put(author);
    putByte(' ');
    putByte(' ');
    putByte('[');
    put(title);
    putByte(']');
    return static_cast<std::size_t>(at - out);
}

constexpr std::size_t kNodeTextFixedBytes = 11;  // the bytes of a node text besides its fields

// The node text of a header read by parseHeaderInto, whose fields are at most 7, 6 and 40
// bytes long: put together on the stack, with no string of its own.
class HeaderNodeText {
public:
    std::string_view compose(const HeaderFields& header) {
        const std::size_t size = composeNodeText(header.token, header.number, header.author, header.title, bytes_);
        return {bytes_, size};
    }

private:
    char bytes_[7 + 6 + 40 + kNodeTextFixedBytes];
};

// The body walk of a reading that keeps the body's lines, in the article's text (the terminator
// too), in the archive (all but the terminator) or both. Out of line: inlined into the reading
// loop, it took registers from the walk of a reading that keeps nothing.
template <class Source>
[[gnu::noinline]] BodyEnd keepBody(Source& lines, long long declared, Lines* text, Bytes* archived) {
    return walkBody(lines, declared, [text, archived](std::string_view line, bool terminator) {
        if (text) text->emplace_back(line);
        if (archived && !terminator) {
            *archived += line;
            *archived += "\r\n";
        }
    });
}

}  // namespace

std::optional<ArticleHeader> parseHeaderLine(std::string_view line, const Lines& roomNames, const Bytes& userCall,
                                             bool& mailSeen) {
    auto findRoom = [&roomNames](std::string_view token) { return roomEntryFor(roomNames, token); };
    Bytes examined;
    HeaderFields fields;
    if (!parseHeaderInto(line, findRoom, userCall, mailSeen, examined, fields)) return std::nullopt;
    ArticleHeader header;
    header.examined = fields.examined;
    header.token = fields.token;
    header.target = fields.target;
    header.number = fields.number;
    header.author = fields.author;
    header.size = fields.size;
    header.title = fields.title;
    header.mail = fields.mail;
    return header;
}

Bytes articleNodeText(const ArticleHeader& header) {
    Bytes text(header.token.size() + header.author.size() + header.title.size() + kNodeTextFixedBytes, '\0');
    composeNodeText(header.token, header.number, header.author, header.title, text.data());
    return text;
}

std::size_t CaptureReader::takeInFileMembers() {
    const std::optional<Lines> onFile = memberFile_.readIfChanged(state_.memberPath());
    if (!onFile) return 0;
    // memberKey keeps the length, so equal keys are the same member.
    std::unordered_set<Bytes> known;
    known.reserve(state_.members.size() + onFile->size());
    for (const Bytes& member : state_.members) known.insert(memberKey(member));
    std::size_t added = 0;
    for (const Bytes& member : *onFile) {
        if (known.insert(memberKey(member)).second) {
            state_.members.push_back(member);
            ++added;
        }
    }
    return added;
}

void CaptureReader::writeMembers() {
    takeInFileMembers();
    memberFile_.finish(state_.memberPath(), state_.members);
}

template <class Source>
ReadResult CaptureReader::read(Source& lines, LoadMode mode, bool saveToFile, const OpenFile* inPlace) {
    // Kept in the reader, so that what a reading that ends by an error filed is still known.
    ReadResult& result = last_;
    BulkInsert bulk(state_.outline);
    // What another program on the data directory added comes first, so that an author it
    // already filed is no new member here. The list may have changed since the last reading.
    memberFile_.forgetWritten();
    takeInFileMembers();
    // A member longer than an author can be is never the same member as one.
    MemberKeySet memberKeys;
    auto knowMembersFrom = [this, &memberKeys](std::size_t first) {
        for (std::size_t i = first; i < state_.members.size(); ++i) {
            const Bytes& member = state_.members[i];
            if (member.size() <= kShortKeyBytes) memberKeys.insert(shortMemberKey(member));
        }
    };
    knowMembersFrom(0);
    const Bytes mailLabel = mailNodeLabel(state_.userCall);
    const std::string pastLog = state_.pastLogPath();
    // The texts are filed at their places in the file when it is the program's; registered with
    // the first such article.
    std::optional<StoreFileId> placeFile;
    Bytes outOfBuffer;  // an article's bytes read again when they are no longer held

    std::string_view line;
    Lines text;      // reused from article to article
    Bytes archived;  // the article's lines as the archive will hold them
    RoomFinder rooms(state_.roomNames());
    ParentFinder parents(state_.outline);
    // Reused from header to header: the examined line, which the header's fields view, and the
    // node text.
    Bytes examined;
    HeaderNodeText nodeTextBytes;
    HeaderFields header;
    while (lines.next(line)) {
        if (!parseHeaderInto(
                line, [&rooms](std::string_view token) { return rooms.find(token); }, state_.userCall,
                result.newMailSeen, examined, header))
            continue;

        // The key of an author that can be no member is kept too: it is looked at only once.
        if (memberKeys.insert(shortMemberKey(header.author)) && canBeMember(header.author)) {
            state_.members.emplace_back(header.author);
            const std::size_t known = state_.members.size();
            takeInFileMembers();
            memberFile_.write(state_.memberPath(), state_.members);
            knowMembersFrom(known);  // taken in from the file on the way
        }

        const std::string_view nodeText = nodeTextBytes.compose(header);

        const bool archiving = saveToFile && mode != LoadMode::PastLog && !header.mail;
        text.clear();
        archived.clear();
        if (archiving) {
            archived += header.examined;
            archived += "\r\n";
        }
        // The body runs to the terminator line; the lines before it may together hold no more
        // bytes than the header declared. A negative size is overrun before any body line. A
        // capture that ends inside a body files what came in.
        BodyEnd end = BodyEnd::Overrun;
        const bool textInPlace = keepTexts && inPlace;
        std::uint64_t textStart = 0;
        std::uint64_t textEnd = 0;
        if constexpr (std::is_same_v<Source, FileLines>) {
            if (textInPlace && header.size >= 0) textStart = lines.nextLineOffset();
        }
        if (header.size >= 0 && (!keepTexts || textInPlace) && !archiving) {
            end = lines.measureBody(header.size);
        } else if (header.size >= 0) {
            end = keepBody(lines, header.size, keepTexts && !textInPlace ? &text : nullptr,
                           archiving ? &archived : nullptr);
        }
        if (end == BodyEnd::Overrun) continue;
        if (admit && !admit(ArticleKey{header.target, header.number, header.author, header.title})) continue;

        if constexpr (std::is_same_v<Source, FileLines>) {
            if (textInPlace) textEnd = lines.offset();
        }

        if (archiving) {
            archived += kArchiveEndLine;
            archived += "\r\n\r\n";
            appendToFile(pastLog, archived);
        }
        if (header.mail) result.newMailSeen = true;
        const NodeId parent = parents.find(header.mail ? std::string_view(mailLabel) : header.target);
        std::int32_t slot = 0;
        if (!keepTexts) {
            slot = state_.articles.addNothing();
        } else if (textInPlace) {
            if constexpr (std::is_same_v<Source, FileLines>) {
                if (!placeFile) placeFile = state_.articles.registerFile(inPlace->fd(), inPlace->path());
                const std::uint64_t length = textEnd - textStart;
                const char* bytes = lines.heldBytes(textStart, length);
                if (!bytes) {
                    // Read again: the buffer moved on while the body was read.
                    readAt(*inPlace, textStart, static_cast<std::size_t>(length), outOfBuffer);
                    bytes = outOfBuffer.data();
                }
                slot = state_.articles.addPlace(*placeFile, textStart, length,
                                                digestBytes(bytes, static_cast<std::size_t>(length)));
            }
        } else {
            // A fresh list of exactly the article's size; `text` keeps its room for the next one.
            slot = state_.articles.addLines(
                Lines(std::make_move_iterator(text.begin()), std::make_move_iterator(text.end())));
        }
        const NodeId node = state_.outline.addChild(parent, nodeText, slot);
        parents.added(nodeText);
        ++result.filed;
        if (header.mail) ++result.mail;
        if (onFiled) onFiled(node);
    }
    return result;
}

namespace {

// The capture of the program's own call holds what came over the radio, Ctrl-Z bytes too; every
// other source is a file, which may end as a DOS file does.
CtrlZ ctrlZIn(LoadMode mode) { return mode == LoadMode::CallCapture ? CtrlZ::IsByte : CtrlZ::EndsText; }

}  // namespace

ReadResult CaptureReader::readText(std::string_view text, LoadMode mode, bool saveToFile) {
    last_ = ReadResult();
    TextLines lines(text, ctrlZIn(mode));
    return read(lines, mode, saveToFile, nullptr);
}

ReadResult CaptureReader::readFile(const std::string& path, LoadMode mode, bool saveToFile, FileOwner owner) {
    last_ = ReadResult();  // also when the file cannot be opened
    const OpenFile file(path);
    FileLines lines(file, ctrlZIn(mode));
    // A pipe or a device cannot be read again at a place.
    const bool inPlace = owner == FileOwner::Program && file.size() > 0;
    return read(lines, mode, saveToFile, inPlace ? &file : nullptr);
}

}  // namespace mirview
