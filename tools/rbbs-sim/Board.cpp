/*
 * Plays a TNC and a bulletin board as a state machine over bytes. Input from feed() is cut into
 * lines, and the current mode decides whether a line is a TNC command, a board command, a title or
 * body text; replies gather in out_ until takeOutput() fetches them. A connect takes two steps:
 * the command sets connectPending_, and the caller later calls completeConnect(). Articles are
 * files numbered within a directory per room or mailbox, and READ.TXT holds the highest number
 * read in each. The lists are read from disk anew for each command, so prepare() has to set up the
 * state directory before the first session.
 */
#include "tools/rbbs-sim/Board.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <utility>

#include "core/capture/CaptureReader.h"
#include "core/text/Cp932.h"
#include "core/text/TextFile.h"

namespace rbbs {
namespace fs = std::filesystem;

namespace {

// The cast to unsigned char is needed because toupper() is undefined for negative values, which
// Shift-JIS bytes would give as plain char.
Bytes upper(Bytes s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Strips blanks alone, not tabs; text of nothing but blanks gives an empty result.
Bytes trimmed(const Bytes& s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == Bytes::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The literals here are UTF-8 while the board speaks Shift-JIS. Text that cannot be converted goes
// out with its UTF-8 bytes unchanged.
Bytes sjis(const char* utf8) { return mirview::utf8ToCp932(utf8).value_or(utf8); }

Bytes now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%y/%m/%d %H:%M", &tm);
    return buf;
}

// Counts the bytes of the body lines without their line ends, so {"ab", "cde"} gives 5.
std::size_t bodySize(const Article& a) {
    std::size_t n = 0;
    for (const Bytes& l : a.body) n += l.size();
    return n;
}

// An article's file: its number with at least four digits, so that numbers past 9999 get a
// longer name of their own instead of the name of an earlier article.
std::string articleFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d.TXT", number);
    return name;
}

// The number an article's file name holds; 0 for another file.
int articleNumberOf(const std::string& name) {
    constexpr std::size_t kSuffix = 4;  // ".TXT"
    // Four digits and the suffix make 8 bytes the shortest name: "0012.TXT" gives 12, "12.TXT"
    // gives 0.
    if (name.size() < 4 + kSuffix || name.compare(name.size() - kSuffix, kSuffix, ".TXT") != 0) return 0;
    const std::string digits = name.substr(0, name.size() - kSuffix);
    // Nine digits at most keep the value within an int for atoi().
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::atoi(digits.c_str());
}

// The lines of an article's file.
std::vector<Bytes> articleLines(const Article& a) {
    std::vector<Bytes> lines = {a.author, a.date, a.title};
    lines.insert(lines.end(), a.body.begin(), a.body.end());
    return lines;
}

// A generated article's file, written plainly: no flush of its own.
void writeFillArticle(const std::string& path, const Article& a) {
    const Bytes text = mirview::joinLinesCrLf(articleLines(a));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The result of the write is kept first, so that the next line still closes the file after a
    // short write before it throws.
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (!f || std::fclose(f) != 0 || !written) throw mirview::FileError(path, "cannot write");
}

struct Seed {
    const char* token;
    const char* author;
    const char* title;
    std::vector<const char*> body;
};

}  // namespace

// Builds fixed columns after the token. Number 12 in SALON gives "[SALON 0012] ", then six columns
// of author, a blank and the 14 bytes of the date, padded to 37 bytes in all, then the size and
// the title. Author and date are cut to their columns, so that an overlong one cannot shift the
// size.
Bytes headerLine(const Bytes& token, const Article& a) {
    Bytes author = a.author.substr(0, 6);
    author.resize(6, ' ');
    // The size field has four columns; a longer body cannot be declared.
    std::size_t size = std::min<std::size_t>(bodySize(a), 9999);
    char buf[64];
    // Four columns again: article 10012 shows as 0012, though its file keeps the full number.
    std::snprintf(buf, sizeof buf, " %04d] ", a.number % 10000);
    Bytes line = "[" + token + buf + author + " " + a.date.substr(0, 14);
    line.resize(1 + token.size() + 7 + 6 + 18, ' ');
    std::snprintf(buf, sizeof buf, "%4zu ", size);
    return line + buf + a.title;
}

Board::Board(Options options) : o_(std::move(options)) {}

void Board::prepare() {
    fs::create_directories(o_.stateDir);
    // READ.TXT marks a directory that has been seeded. It is written after the seed articles, so a
    // start that failed among them seeds again.
    if (!fs::exists(o_.stateDir + "READ.TXT")) {
        const std::vector<Seed> seeds = {
            {"SALON",
             "JR1ABC",
             "週末のミーティング",
             {"こんにちは。", "今度の日曜日に 430MHz でミーティングをしませんか。", "de JR1ABC"}},
            {"SALON",
             "JH1XYZ",
             "Re: 週末のミーティング",
             {">今度の日曜日に 430MHz でミーティングをしませんか。", "参加します。ｱﾝﾃﾅを新しくしました。",
              "de JH1XYZ"}},
            {"INFO", "QQ0RBS", "RBBS 保守のお知らせ", {"今月末の夜、保守のため停止します。", "de SYSOP"}},
            {"QA", "JE1QRP", "MAXFRAME の値", {"TNC-2 の MAXFRAME はいくつにしていますか?", "de JE1QRP"}},
            {"HOBBY", "JF1MNO", "鉄道写真", {"ローカル線の写真を撮ってきました。", "de JF1MNO"}},
        };
        for (const Seed& s : seeds) {
            Article a;
            a.author = s.author;
            a.date = now();
            a.title = sjis(s.title);
            for (const char* l : s.body) a.body.push_back(sjis(l));
            store(s.token, a);
        }
        Article mail;
        mail.author = "JR1ABC";
        mail.date = now();
        mail.title = sjis("ミーティングの件");
        mail.body = {o_.myCall + sjis(" さん、こんにちは。"), sjis("日曜日のミーティング、ぜひ来てください。"),
                     "de JR1ABC"};
        // Upper case, because readable() looks for the mailbox under that spelling.
        store(upper(o_.myCall), mail);
        mirview::appendToFile(o_.stateDir + "READ.TXT", "");
    }
    // The fill is generated test data, written before the board serves: each file plainly, with
    // no flush of its own, so that a large fill takes seconds rather than a flush per article.
    int number = nextNumber("TEST");
    if (o_.fillBytes > 0) fs::create_directories(o_.stateDir + "TEST");
    for (long filled = 0, n = 0; filled < o_.fillBytes; ++n) {
        Article a;
        a.author = "JG1FIL";
        a.date = now();
        a.title = sjis("大量の記事 ") + std::to_string(n);
        for (int i = 0; i < 40; ++i) {
            a.body.push_back(sjis("これは試験用の記事です。同じ内容の行が続きます。") + std::to_string(i));
        }
        // Body bytes, two for each line end and a flat 60 make up an approximate file size. The
        // loop ends once the sum reaches the request, so even a fill of 1 byte writes one whole
        // article.
        filled += static_cast<long>(bodySize(a) + 2 * a.body.size() + 60);
        writeFillArticle(o_.stateDir + "TEST/" + articleFileName(number++), a);
    }
}

// A chunk may end anywhere: an unfinished line waits in pendingLine_ for the next call. CR ends a
// line and LF is dropped, so CR LF counts as one line end and LF alone as none.
void Board::feed(const Bytes& data) {
    for (char c : data) {
        if (c == '\x03') {
            // The TNC's command-mode key; a link stays as it is until the next connect line.
            pendingLine_.clear();
            mode_ = Mode::Command;
            say("");
            out_ += "cmd:";
            continue;
        }
        if (c == '\n' || c == '\0') continue;
        if (c == '\r') {
            Bytes text;
            // Emptied before the line is handled, so that a line whose handling throws is not left
            // in front of the next input.
            text.swap(pendingLine_);
            line(text);
            continue;
        }
        pendingLine_ += c;
    }
}

// Reads and clears the flag in one step, so one session end is reported once. The flag is set by
// the quit command when tncLines is off; otherwise the end shows in the output as "***
// DISCONNECTED".
bool Board::takeSessionEnd() { return std::exchange(sessionEnded_, false); }

Bytes Board::takeOutput() {
    Bytes out;
    out.swap(out_);
    return out;
}

void Board::say(const Bytes& text) {
    out_ += text;
    out_ += o_.crOnly ? "\r" : "\r\n";
    if (o_.nulBytes) out_ += '\0';
}

// With nulBytes the NUL goes into the middle: "SALON>" is sent as "SAL", NUL, "ON>". A prompt of
// one byte has no inside and goes out unchanged.
void Board::prompt() {
    if (o_.withholdPrompt) return;
    if (o_.nulBytes && o_.prompt.size() > 1) {
        std::size_t half = o_.prompt.size() / 2;
        out_ += o_.prompt.substr(0, half) + '\0' + o_.prompt.substr(half);
    } else {
        out_ += o_.prompt;
    }
}

// Ready, Title and Body share boardLine(), which tells them apart itself.
void Board::line(const Bytes& text) {
    switch (mode_) {
        case Mode::Command:
            commandLine(text);
            break;
        default:
            boardLine(text);
            break;
    }
}

// Takes verbs in either case, but just the two spellings of each that are compared below. "D" with
// an argument and "C" without one fall through to "?EH".
void Board::commandLine(const Bytes& text) {
    Bytes t = trimmed(text);
    if (t.empty()) {
        out_ += "cmd:";
        return;
    }
    Bytes u = upper(t);
    std::size_t blank = u.find(' ');
    // Without a blank, find() gives npos and the whole text is the verb.
    Bytes verb = u.substr(0, blank);
    Bytes arg = blank == Bytes::npos ? Bytes() : trimmed(u.substr(blank + 1));
    if ((verb == "D" || verb == "DISCONNECT") && arg.empty()) {
        // Hangs up a link, or gives up a connect still under way.
        if (linked_ || connectPending_) {
            linked_ = false;
            connectPending_ = false;
            say("*** DISCONNECTED");
        } else {
            say("*** Not connected");
        }
        out_ += "cmd:";
        return;
    }
    if ((verb == "C" || verb == "CONNECT") && !arg.empty()) {
        // "C call V digi1,digi2": the digipeaters carry the link, the call names the station.
        const Bytes station = arg.substr(0, arg.find(' '));
        if (station == upper(o_.boardCall)) {
            // No "cmd:" follows here: the answer comes from completeConnect() once the caller's
            // delay is over. With neverConnect nothing is marked pending, so the caller has
            // nothing to wait for.
            if (!o_.neverConnect) connectPending_ = true;
        } else {
            say("*** retry count exceeded");
            say("*** DISCONNECTED: " + arg);
            out_ += "cmd:";
        }
        return;
    }
    say("?EH");
    out_ += "cmd:";
}

// Called by the owner of the board when the connect is due. It turns the pending connect into a
// link and greets the caller; with tncLines off the greeting is the first thing sent.
void Board::completeConnect() {
    connectPending_ = false;
    linked_ = true;
    mode_ = Mode::Ready;
    if (o_.tncLines) {
        say("");
        say("*** CONNECTED to " + o_.boardCall);
    }
    say(sjis("RBBS-SIM ") + o_.boardCall + sjis(" へようこそ。") + o_.myCall + sjis(" さん"));
    std::size_t unread = 0;
    for (const Bytes& token : readable()) {
        int last = lastRead(token);
        // The comparison adds 1 or 0. With a mark of 3, articles 3, 4 and 5 add 2.
        for (const Article& a : articles(token)) unread += a.number > last;
    }
    say(sjis("未読は ") + std::to_string(unread) + sjis(" 件です。"));
    prompt();
}

void Board::boardLine(const Bytes& text) {
    // Title and body come before the commands, so that a line such as "B" inside an article is
    // text and does not end the call. Both are kept untrimmed, and empty lines count.
    if (mode_ == Mode::Title) {
        draft_.title = text;
        mode_ = Mode::Body;
        say(sjis("本文を入力して下さい (. で終わり)"));
        return;
    }
    if (mode_ == Mode::Body) {
        if (text == ".") {
            // The mode changes after the article is stored. If storing throws, the draft stays in
            // Body mode and another "." tries again.
            storeWrite();
            mode_ = Mode::Ready;
            prompt();
        } else {
            draft_.body.push_back(text);
        }
        return;
    }
    Bytes t = trimmed(text);
    if (t.empty()) {
        if (o_.promptOnEmpty) prompt();
        return;
    }
    // The three configured commands are compared exactly, case included, while the "W" below is
    // taken in either case.
    if (t == o_.listCommand) {
        say("");
        listNew();
    } else if (t == o_.readCommand) {
        say("");
        readNew();
    } else if (t == o_.quitCommand) {
        say("");
        say(sjis("73! またどうぞ。"));
        // The link is down before the notices go out. Where the TNC's lines are switched off, the
        // caller learns of the end through takeSessionEnd() instead.
        resetToCommandMode();
        linked_ = false;
        if (!o_.tncLines) {
            sessionEnded_ = true;
            return;
        }
        say("*** DISCONNECTED");
        out_ += "cmd:";
        // The text was trimmed, so a "W" with no target has no blank after it and ends up as an
        // unknown command.
        return;
    } else if (upper(t.substr(0, 2)) == "W ") {
        Bytes token = targetToken(trimmed(t.substr(2)));
        if (token.empty()) {
            say("");
            say(sjis("そのルームはありません: ") + trimmed(t.substr(2)));
        } else {
            writeTarget_ = token;
            // A fresh draft, or the body of the article written before would be carried into this
            // one.
            draft_ = Article();
            mode_ = Mode::Title;
            say("");
            say(sjis("タイトル: "));
            return;
        }
    } else {
        say("");
        say(sjis("コマンドが違います: ") + t);
    }
    prompt();
}

// Leaves linked_ to the caller of this method, because command mode and an existing link can go
// together.
void Board::resetToCommandMode() {
    mode_ = Mode::Command;
    connectPending_ = false;
    pendingLine_.clear();
}

// Lists without moving the read marks, so the same articles remain for readNew().
void Board::listNew() {
    say(sjis("*** 未読一覧"));
    std::size_t count = 0;
    for (const Bytes& token : readable()) {
        int last = lastRead(token);
        for (const Article& a : articles(token)) {
            if (a.number <= last) continue;
            char num[16];
            std::snprintf(num, sizeof num, "#%04d ", a.number % 10000);
            Bytes room = token;
            // Pads short names to eight columns and leaves longer ones whole.
            room.resize(std::max<std::size_t>(room.size(), 8), ' ');
            say("  " + room + num + a.author + " " + a.date + " " + a.title);
            ++count;
        }
    }
    say(sjis("未読 ") + std::to_string(count) + sjis(" 件"));
}

void Board::readNew() {
    bool ctrlZDue = o_.ctrlZ;
    for (const Bytes& token : readable()) {
        int last = lastRead(token);
        int newest = last;
        // A copy, because the Ctrl-Z is added to what is sent and not to the stored article.
        for (Article a : articles(token)) {
            if (a.number <= last) continue;
            if (ctrlZDue) {
                // At the end of the first body line, counted in the declared size: a byte of
                // the article like any other, which a reader must not take for the end of a file.
                if (a.body.empty()) a.body.emplace_back();
                a.body.front() += '\x1a';
                ctrlZDue = false;
            }
            say(headerLine(token, a));
            for (const Bytes& l : a.body) say(l);
            say(Bytes(mirview::kArchiveEndLine));  // the board ends an article as the archive does
            newest = std::max(newest, a.number);
        }
        // One mark for the room after its last article, and no rewrite of READ.TXT for a room with
        // nothing new.
        if (newest != last) setLastRead(token, newest);
    }
}

void Board::storeWrite() {
    draft_.author = o_.myCall;
    draft_.date = now();
    store(writeTarget_, draft_);
    say(writeTarget_ + sjis(" に書き込みました。"));
}

std::vector<Bytes> Board::readable() const {
    std::vector<Bytes> tokens = o_.rooms;
    tokens.push_back(upper(o_.myCall));
    return tokens;
}

// Returns the room's configured spelling, since the token names the directory: with a room
// "Salon", the target "SALON" gives "Salon". Rooms are tried before callsigns.
Bytes Board::targetToken(const Bytes& target) const {
    Bytes u = upper(target);
    for (const Bytes& r : o_.rooms)
        if (upper(r) == u) return r;
    // A callsign: mail, kept as a mailbox of its own. The header layout holds 2 to 7 bytes.
    if (u.size() < 2 || u.size() > 7 || u.find_first_of(" /\\.") != Bytes::npos) return {};
    return u;
}

// Reads the token's directory in full. One that does not exist gives an empty list through the
// error code, and a file that cannot be read, has no article number or has fewer than the three
// leading lines is passed over.
std::vector<Article> Board::articles(const Bytes& token) const {
    std::vector<Article> list;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(o_.stateDir + token, ec)) {
        Article a;
        a.number = articleNumberOf(e.path().filename().string());
        std::vector<Bytes> lines;
        try {
            lines = mirview::readLinesOrThrow(e.path().string());
        } catch (const mirview::FileError&) {
            continue;
        }
        if (lines.size() < 3 || a.number <= 0) continue;
        a.author = lines[0];
        a.date = lines[1];
        a.title = lines[2];
        a.body.assign(lines.begin() + 3, lines.end());
        list.push_back(std::move(a));
    }
    // A directory is walked in no particular order, while readers expect ascending numbers.
    std::sort(list.begin(), list.end(), [](const Article& x, const Article& y) { return x.number < y.number; });
    return list;
}

// A line is "TOKEN NUMBER", such as "SALON 12". A token without a line has mark 0, which makes its
// articles unread; if a token appears twice, the later line counts.
int Board::lastRead(const Bytes& token) const {
    int last = 0;
    for (const Bytes& l : mirview::readFileBytes(o_.stateDir + "READ.TXT")
                              ? mirview::readLinesOrThrow(o_.stateDir + "READ.TXT")
                              : std::vector<Bytes>()) {
        std::size_t blank = l.find(' ');
        if (blank != Bytes::npos && l.substr(0, blank) == token) last = std::atoi(l.c_str() + blank + 1);
    }
    return last;
}

// Rewrites the whole file with one mark replaced. Lines without a blank are lost in this, and the
// map leaves one line per token, sorted.
void Board::setLastRead(const Bytes& token, int number) {
    std::map<Bytes, int> marks;
    for (const Bytes& l : mirview::readLinesOrThrow(o_.stateDir + "READ.TXT")) {
        std::size_t blank = l.find(' ');
        if (blank != Bytes::npos) marks[l.substr(0, blank)] = std::atoi(l.c_str() + blank + 1);
    }
    marks[token] = number;
    std::vector<Bytes> lines;
    for (const auto& [t, n] : marks) lines.push_back(t + " " + std::to_string(n));
    mirview::writeLinesAtomic(o_.stateDir + "READ.TXT", lines);
}

// One above the highest number present: 0001.TXT and 0003.TXT give 4. Gaps are not filled, because
// an article numbered below the read mark would never show as unread. An empty or missing
// directory gives 1.
int Board::nextNumber(const Bytes& token) const {
    int number = 1;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(o_.stateDir + token, ec)) {
        number = std::max(number, articleNumberOf(e.path().filename().string()) + 1);
    }
    return number;
}

void Board::store(const Bytes& token, const Article& a) { store(token, a, nextNumber(token)); }

// The file name carries the number; the article's own number field is not looked at.
void Board::store(const Bytes& token, const Article& a, int number) {
    fs::create_directories(o_.stateDir + token);
    mirview::writeLinesAtomic(o_.stateDir + token + "/" + articleFileName(number), articleLines(a));
}

}  // namespace rbbs
