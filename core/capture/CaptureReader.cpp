#include "core/capture/CaptureReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "core/capture/LineEnds.h"
#include "core/text/TextFile.h"

namespace mirview {

namespace {

constexpr char kCtrlZ = '\x1a';

bool isDoubleByteLead(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The member key: ASCII letters upper-cased, double-byte characters left alone so that a trail
// byte that happens to be a letter is not folded.
Bytes memberKey(std::string_view call) {
    Bytes key(call);
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (isDoubleByteLead(static_cast<unsigned char>(key[i])) && i + 1 < key.size()) {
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
        if (isDoubleByteLead(static_cast<unsigned char>(call[i])) && i + 1 < call.size()) {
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
std::optional<int> parseField(std::string_view field) {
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
std::string_view cut(std::string_view s, std::size_t from, std::size_t count) {
    if (from >= s.size()) return {};
    return s.substr(from, count);
}

// The fewest bytes an article can take in a capture: a header line, which reaches at least the
// size field, and a terminator line.
constexpr std::size_t kSmallestArticle = 45;

inline bool isTerminator(std::string_view line) {
    return line.size() >= 5 && std::memcmp(line.data(), "-----", 5) == 0;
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

// Hands out the lines of a capture. A line ends at CR; an LF right after the CR belongs to that
// line end, a lone LF is an ordinary byte. Ctrl-Z ends the text. A last line without a line end
// is a line. A line handed out stays valid until the next call.
class TextLines {
public:
    explicit TextLines(std::string_view text) : text_(text.substr(0, text.find(kCtrlZ))) {}

    std::size_t sizeHint() const { return text_.size(); }

    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        std::size_t cr = text_.find('\r', pos_);
        if (cr == std::string_view::npos) {
            line = text_.substr(pos_);
            pos_ = text_.size();
            return true;
        }
        line = text_.substr(pos_, cr - pos_);
        pos_ = cr + 1;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// A capture file held open for one reading.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : path_(resolveNoCase(path)) {
        errno = 0;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw FileError(path_, "ファイルを開けません");
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<std::size_t>(st.st_size);
    }
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    // The size of a regular file; 0 for anything else (a pipe, a device).
    std::size_t size() const { return size_; }

private:
    std::string path_;
    int fd_ = -1;
    std::size_t size_ = 0;
};

// The rules of TextLines on a file, read in pieces. A piece is searched for its line ends as it
// comes in, so that the many short lines of a capture cost little each; a Ctrl-Z found in it
// ends the text there. A line longer than the buffer grows it. The file is read, not mapped: a
// log that another program cuts short while it is read must not bring the reader down.
class FileLines {
public:
    explicit FileLines(const OpenFile& file) : file_(file) {
        // A small file gets a small buffer: most captures are a day's log.
        const std::size_t size = file.size() > 0 && file.size() < kPiece ? file.size() + 1 : kPiece;
        buffer_.resize(std::max<std::size_t>(size, 4096) + kPad);
    }

    // The file's size, or 0 when that is not known (a pipe).
    std::size_t sizeHint() const { return file_.size(); }

    // Inlined into the reading loops: it runs for every line of the capture.
    [[gnu::always_inline]] bool next(std::string_view& line) {
        for (;;) {
            if (mask_ != 0) {
                const std::size_t at = blockStart_ + static_cast<std::size_t>(__builtin_ctzll(mask_));
                mask_ &= mask_ - 1;
                line = std::string_view(buffer_.data() + begin_, at - begin_);
                begin_ = at + 1;
                begin_ += buffer_[begin_] == '\n';  // the byte after the held ones is never an LF
                return true;
            }
            if (!nextBlock()) {
                // The last line, without a line end; an empty one is no line.
                line = std::string_view(buffer_.data() + begin_, end_ - begin_);
                begin_ = end_;
                return !line.empty();
            }
        }
    }

    // The body of an article in a reading that keeps nothing: walks its lines as next() would
    // hand them out, adding each one's length to a running size, and stops after the first line
    // that starts with "-----" (the terminator, counted but never held against the size) or the
    // first that takes the size past `declared` (0 or more). True when it stopped at such an
    // overrun, false at the terminator or at the end of the text; either way the lines are left
    // exactly where next() would have left them. The walk keeps its place in locals and decides
    // each line without a branch of its own: body lines come in every length.
    bool measureBody(long long declared) {
        long long running = 0;
        for (;;) {
            const char* const data = buffer_.data();
            const std::uint64_t* const masks = masks_.data();
            std::size_t begin = begin_;
            std::size_t blockStart = blockStart_;
            std::uint64_t mask = mask_;
            std::size_t nextMask = nextMask_;
            const std::size_t maskBase = maskBase_;
            const std::size_t wholeBlocks = wholeBlocks_;
            for (;;) {
                while (mask != 0) {
                    const std::size_t at = blockStart + static_cast<std::size_t>(__builtin_ctzll(mask));
                    mask &= mask - 1;
                    const std::size_t length = at - begin;
                    running += static_cast<long long>(length);
                    // Five bytes from the line's start are always there to read (the buffer has
                    // room past its last byte), and a line shorter than five ends in a CR within
                    // them, which is no "-".
                    std::uint32_t head;
                    std::memcpy(&head, data + begin, 4);
                    const bool terminator = (head == 0x2d2d2d2du) & (data[begin + 4] == '-');
                    begin = at + 1;
                    begin += data[begin] == '\n';
                    if (terminator | (running > declared)) {
                        begin_ = begin;
                        blockStart_ = blockStart;
                        mask_ = mask;
                        nextMask_ = nextMask;
                        return !terminator;
                    }
                }
                if (nextMask == wholeBlocks) break;
                blockStart = maskBase + 64 * nextMask;
                mask = masks[nextMask++];
            }
            begin_ = begin;
            blockStart_ = blockStart;
            mask_ = 0;
            nextMask_ = nextMask;
            if (eof_) {
                // The last line, without a line end.
                const std::string_view last(data + begin_, end_ - begin_);
                begin_ = end_;
                running += static_cast<long long>(last.size());
                return !last.empty() && !isTerminator(last) && running > declared;
            }
            fill();
        }
    }

private:
    static constexpr std::size_t kPiece = 1 << 17;  // small enough to stay in the cache while scanned
    static constexpr std::size_t kPad = 8;          // room past the held bytes, see measureBody

    // The line ends of the next block into mask_; false when the text holds no more.
    [[gnu::always_inline]] bool nextBlock() {
        while (nextMask_ == wholeBlocks_) {
            if (eof_) return false;
            fill();
        }
        blockStart_ = maskBase_ + 64 * nextMask_;
        mask_ = masks_[nextMask_++];
        return true;
    }

    // Brings in more of the file behind the unfinished line, with the line ends of what came in;
    // sets eof_ at the file's end or at a Ctrl-Z. Called once every block held was handed out.
    void fill() {
        const std::size_t scanned = maskBase_ + 64 * nextMask_;
        // A line that ended at the last byte held may have its LF in what comes next.
        const bool lfMayFollow = begin_ == end_ && end_ > 0 && buffer_[end_ - 1] == '\r';
        // Keep the unfinished line and the bytes not yet scanned; the LF of a CR LF can put the
        // line's start one byte past the scan.
        const std::size_t keepFrom = std::min(begin_, scanned);
        if (keepFrom > 0) {
            std::memmove(buffer_.data(), buffer_.data() + keepFrom, end_ - keepFrom);
            end_ -= keepFrom;
            begin_ -= keepFrom;
        }
        maskBase_ = scanned - keepFrom;
        if (end_ + kPad == buffer_.size())
            buffer_.resize((buffer_.size() - kPad) * 2 + kPad);  // a line longer than the buffer
        const std::size_t from = end_;
        for (;;) {
            errno = 0;
            const ssize_t n = ::read(file_.fd(), buffer_.data() + end_, buffer_.size() - kPad - end_);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw FileError(file_.path(), "ファイルを読めません");
            if (n == 0) {
                eof_ = true;
                break;
            }
            end_ += static_cast<std::size_t>(n);
            if (const void* stop = std::memchr(buffer_.data() + from, kCtrlZ, end_ - from)) {
                end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
                eof_ = true;
            }
            if (lfMayFollow && end_ > from && buffer_[from] == '\n') ++begin_;  // never a line end
            break;
        }
        buffer_[end_] = '\0';
        // The line ends of every whole block not yet scanned, and at the end of the text those of
        // its last bytes.
        nextMask_ = 0;
        wholeBlocks_ = (end_ - maskBase_) / 64;
        masks_.resize(std::max(masks_.size(), wholeBlocks_ + 1));
        findLineEnds(buffer_.data() + maskBase_, wholeBlocks_, masks_.data());
        const std::size_t rest = end_ - maskBase_ - 64 * wholeBlocks_;
        if (eof_ && rest > 0) {
            masks_[wholeBlocks_] = lineEndsOfTail(buffer_.data() + maskBase_ + 64 * wholeBlocks_, rest);
            ++wholeBlocks_;
        }
    }

    const OpenFile& file_;
    Bytes buffer_;                // the held bytes, then one that is never an LF, then spare room
    std::size_t begin_ = 0;       // start of the line not yet handed out
    std::size_t end_ = 0;         // bytes held
    std::size_t blockStart_ = 0;  // the block whose line ends not yet handed out are in mask_
    std::uint64_t mask_ = 0;
    std::vector<std::uint64_t> masks_;  // the line ends of the blocks from maskBase_ on
    std::size_t maskBase_ = 0;
    std::size_t nextMask_ = 0;     // the next block to hand out
    std::size_t wholeBlocks_ = 0;  // blocks in masks_; at the end of the text the last may be short
    bool eof_ = false;
};

// The member keys met so far: open addressing over the packed keys, 0 marking an empty slot
// (the key of an empty callsign, the only one that packs to 0, is kept aside).
class MemberKeySet {
public:
    MemberKeySet() : slots_(1024, 0) {}

    // True when `key` was not held yet.
    bool insert(std::uint64_t key) {
        if (key == 0) return !std::exchange(hasEmpty_, true);
        if ((count_ + 1) * 2 > slots_.size()) grow();
        if (!place(slots_, key)) return false;
        ++count_;
        return true;
    }

private:
    static std::size_t home(std::uint64_t key, std::size_t mask) {
        return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >> 32) & mask;
    }

    static bool place(std::vector<std::uint64_t>& slots, std::uint64_t key) {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = home(key, mask);; i = (i + 1) & mask) {
            if (slots[i] == key) return false;
            if (slots[i] == 0) {
                slots[i] = key;
                return true;
            }
        }
    }

    void grow() {
        std::vector<std::uint64_t> bigger(slots_.size() * 2, 0);
        for (const std::uint64_t key : slots_) {
            if (key != 0) place(bigger, key);
        }
        slots_ = std::move(bigger);
    }

    std::vector<std::uint64_t> slots_;  // a power of two in size, at most half full
    std::size_t count_ = 0;
    bool hasEmpty_ = false;
};

}  // namespace

bool sameMember(std::string_view a, std::string_view b) { return a.size() == b.size() && memberKey(a) == memberKey(b); }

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
        // A token has at most seven bytes: with its length it fits in one number.
        std::uint64_t key = token.size();
        std::memcpy(reinterpret_cast<char*>(&key) + 1, token.data(), std::min<std::size_t>(token.size(), 7));
        for (const Known& known : known_) {
            if (known.key == key) return known.entry;
        }
        const Bytes* entry = roomEntryFor(roomNames_, token);
        if (token.size() <= 7 && known_.size() < kKept) known_.push_back({key, entry});
        return entry;
    }

private:
    struct Known {
        std::uint64_t key;
        const Bytes* entry;
    };
    static constexpr std::size_t kKept = 32;  // more tokens than that are searched each time

    const Lines& roomNames_;
    std::vector<Known> known_;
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

    const std::optional<int> number = parseField(header.examined.substr(c - 5, 4));
    const std::optional<int> size = parseField(cut(header.examined, c + 25, 4));
    if (!number || !size) return false;
    header.number = *number;
    header.size = *size;
    header.title = cut(header.examined, c + 30, 40);
    header.author = cut(header.examined, c + 1, 6);
    return true;
}

// The node text put together in `out`, whose room is kept from article to article.
void composeNodeText(std::string_view token, int number, std::string_view author, std::string_view title, Bytes& out) {
    // The number's last four characters, zeros in front: "0000" + decimal, cut from the right.
    char digits[16] = {'0', '0', '0', '0'};
    char* const end = std::to_chars(digits + 4, digits + sizeof digits, number).ptr;
    const std::string_view lastFour(end - 4, 4);
    out.resize(token.size() + author.size() + title.size() + 11);
    char* at = out.data();
    auto put = [&at](std::string_view part) {
        std::memcpy(at, part.data(), part.size());
        at += part.size();
    };
    put(token);
    put(" #");
    put(lastFour);
    put("/");
    put(author);
    put("  [");
    put(title);
    put("]");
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
    Bytes text;
    composeNodeText(header.token, header.number, header.author, header.title, text);
    return text;
}

void CaptureReader::writeMembers() { writeLinesAtomic(state_.memberPath(), state_.members); }

template <class Source>
ReadResult CaptureReader::read(Source& lines, LoadMode mode, bool saveToFile) {
    // Kept in the reader, so that what a reading that ends by an error filed is still known.
    ReadResult& result = last_;
    BulkInsert bulk(state_.outline);
    // A member longer than an author can be is never the same member as one.
    MemberKeySet memberKeys;
    for (const Bytes& member : state_.members) {
        if (member.size() <= kShortKeyBytes) memberKeys.insert(shortMemberKey(member));
    }
    const Bytes mailLabel = mailNodeLabel(state_.userCall);
    const std::string pastLog = state_.pastLogPath();
    // The table never moves while it is read: the room search and the headers' fields point
    // into its slot 0, the room list. Its untouched room costs nothing.
    state_.articleTexts.reserve(kArticleSlots);
    // Room in the outline for as many articles as the capture can hold (each takes at least a
    // header and a terminator line), up to a full table: growing would copy what is held and
    // touch fresh memory each time, while a day's log should not take room for a full table.
    const std::size_t freeSlots =
        static_cast<std::size_t>(kArticleSlots - std::min(state_.articleCount, kArticleSlots));
    state_.outline.reserve(state_.outline.size() + std::min(freeSlots, lines.sizeHint() / kSmallestArticle + 1));

    std::string_view line;
    Lines text;      // reused from article to article
    Bytes archived;  // the article's lines as the archive will hold them
    RoomFinder rooms(state_.roomNames());
    // Reused from header to header: the examined line, which the header's fields view, and the
    // node text.
    Bytes examined;
    Bytes nodeText;
    HeaderFields header;
    while (lines.next(line)) {
        if (!parseHeaderInto(
                line, [&rooms](std::string_view token) { return rooms.find(token); }, state_.userCall,
                result.newMailSeen, examined, header))
            continue;

        if (memberKeys.insert(shortMemberKey(header.author))) {
            state_.members.emplace_back(header.author);
            writeMembers();
        }

        composeNodeText(header.token, header.number, header.author, header.title, nodeText);
        // Its index slot arrives while the body is read.
        const std::uint32_t nodeHash = state_.outline.prefetchText(nodeText);

        const bool archiving = saveToFile && mode != LoadMode::PastLog && !header.mail;
        text.clear();
        archived.clear();
        if (archiving) {
            archived += header.examined;
            archived += "\r\n";
        }
        // The body runs to the terminator line; the lines before it may together hold no more
        // bytes than the header declared. The terminator itself is never counted against it.
        // A capture that ends inside a body files what came in.
        long long running = 0;
        bool overrun = header.size < 0;
        if (!keepTexts && !archiving && !overrun) {
            // The same walk with nothing to keep: the body's lines are only measured.
            if constexpr (requires { lines.measureBody(0LL); }) {
                overrun = lines.measureBody(header.size);
            } else {
                const long long declared = header.size;
                while (!overrun && lines.next(line)) {
                    running += static_cast<long long>(line.size());
                    if (isTerminator(line)) break;
                    overrun = running > declared;
                }
            }
        }
        while (!overrun && (keepTexts || archiving) && lines.next(line)) {
            if (keepTexts) text.emplace_back(line);
            running += static_cast<long long>(line.size());
            if (isTerminator(line)) break;
            if (archiving) {
                archived += line;
                archived += "\r\n";
            }
            overrun = running > header.size;
        }
        if (overrun) continue;

        if (state_.articleCount >= kArticleSlots) {
            result.tableFull = true;
            continue;
        }
        if (archiving) {
            archived += kArchiveEndLine;
            archived += "\r\n\r\n";
            appendToFile(pastLog, archived);
        }
        NodeId parent = kNoNode;
        if (header.mail) {
            parent = state_.outline.findFirstByText(mailLabel);
            result.newMailSeen = true;
        } else {
            parent = state_.outline.findFirstByText(header.target);
        }
        const int slot = state_.articleCount;
        if (state_.articleTexts.size() <= static_cast<std::size_t>(slot))
            state_.articleTexts.resize(static_cast<std::size_t>(slot) + 1);
        // A fresh list of exactly the article's size; `text` keeps its room for the next one.
        state_.articleTexts[static_cast<std::size_t>(slot)] =
            Lines(std::make_move_iterator(text.begin()), std::make_move_iterator(text.end()));
        const NodeId node = state_.outline.addChild(parent, nodeText, slot, nodeHash);
        state_.articleCount = slot + 1;
        ++result.filed;
        if (header.mail) ++result.mail;
        if (onFiled) onFiled(node);
    }
    return result;
}

ReadResult CaptureReader::readText(std::string_view text, LoadMode mode, bool saveToFile) {
    last_ = ReadResult();
    TextLines lines(text);
    return read(lines, mode, saveToFile);
}

ReadResult CaptureReader::readFile(const std::string& path, LoadMode mode, bool saveToFile) {
    last_ = ReadResult();  // also when the file cannot be opened
    const OpenFile file(path);
    FileLines lines(file);
    return read(lines, mode, saveToFile);
}

}  // namespace mirview
