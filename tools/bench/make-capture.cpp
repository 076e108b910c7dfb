// bench-capture DIR [ARTICLES]: writes the benchmark's inputs into DIR:
//   capture.log   a Shift-JIS capture of 65,535 articles of about 1.5 KB in the nine rooms of
//                 RoomList.TXT, one in 64 of them mail to JA1+++, with the board's chatter
//   Past$$$.Log   an archive of 65,535 room articles in the archive's own layout
//   RoomList.TXT  the nine-room list
// With ARTICLES, the archive alone, of that many articles (ten years of a busy board is about a
// million), written as it is made.
// The text is made from a fixed set of lines, so every run writes the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/capture/CaptureReader.h"
#include "core/settings/SideFiles.h"
#include "core/text/Cp932.h"
#include "core/text/TextFile.h"

namespace {

using mirview::Bytes;

constexpr int kArticles = 65535;
constexpr const char* kUserCall = "JA1+++";

// Throws std::bad_optional_access when the text has no Shift-JIS form, so a line or title added to
// the tables below must be convertible.
Bytes sjis(const char* utf8) { return mirview::utf8ToCp932(utf8).value(); }

// main draws an index with % 9, so that divisor must change along with the number of entries here.
const char* const kTokens[] = {"SALON", "INFO", "TEST", "COMP", "HARD", "QA", "HOBBY", "ANIME", "GEINOU"};

// Lines and titles are drawn by the size of their converted lists, so entries can be added freely,
// though that changes the bytes written. The empty last line adds nothing to the byte count that
// ends a body, only a line end.
const char* const kLinesUtf8[] = {
    "こんにちは。今度の日曜日に 430MHz でミーティングをしませんか。",
    "時間は 21 時からを考えています。よろしくお願いします。",
    "ｱﾝﾃﾅを新しくしたので、電波の飛びがずいぶん良くなりました。",
    "TNC-2 の MAXFRAME は 4 にしています。9600bps で運用中です。",
    "先週、ローカル線の写真を撮ってきました。天気が良くて最高でした。",
    "PC-9801 でパケット運用を続けています。ﾀｰﾐﾅﾙソフトは自作です。",
    "12 月 27 日の夜、RBBS の保守を行います。その間は接続できません。",
    ">今度の日曜日に 430MHz でミーティングをしませんか。",
    "参加します。当日は移動運用で参加する予定です。73!",
    "質問です。ノード経由で接続するときの手順を教えてください。",
    "ｺﾝﾋﾟｭｰﾀｰ一般の話題です。新しいﾏｼﾝを買いました。",
    "",
};
const char* const kTitlesUtf8[] = {
    "週末のミーティング", "Re: 週末のミーティング", "保守のお知らせ", "TNC の設定について",
    "鉄道写真",           "古いパソコンで運用",     "アンテナ自作",   "Re: ノードの使い方について教えてください",
};

// A board of 300 members.
std::string callsign(std::uint32_t n) {
    // n from 0 to 299 gives 300 different callsigns: the prefix takes n % 10, and the first two
    // letters spell out the quotient. For 299 the prefix is JM1 and the quotient 29, giving D (29
    // % 26), B (29 / 26) and V (203 % 26): JM1DBV.
    static const char* const prefixes[] = {"JA1", "JR1", "JH1", "JE1", "JF1", "JG1", "JI1", "JK1", "JL1", "JM1"};
    std::string call = prefixes[n % 10];
    n /= 10;
    call += static_cast<char>('A' + n % 26);
    call += static_cast<char>('A' + (n / 26) % 26);
    call += static_cast<char>('A' + (n * 7) % 26);
    return call;
}

// A linear congruential generator with a fixed seed, wrapping modulo 2^32. The shift drops the low
// bits, which repeat with short periods. Each draw moves the state on, so adding, removing or
// reordering a call changes everything generated after it.
struct Random {
    std::uint32_t state = 12345;
    std::uint32_t next() { return state = state * 1103515245u + 12345u, state >> 8; }
};

struct Article {
    Bytes token;
    int number;
    Bytes author;  // six bytes
    int size;
    Bytes title;
    std::vector<Bytes> body;
};

// Returns the line without its end, as the capture and the archive end it differently. Only the
// short numeric and callsign fields go through the fixed buffer; token and title are joined
// outside it. The time comes from the number: 125 gives 21:05:07.
Bytes headerLine(const Article& a) {
    char fields[64];
    std::snprintf(fields, sizeof fields, " %04d] %-6s 97/11/20 21:%02d:%02d%4d ", a.number, a.author.c_str(),
                  a.number % 60, a.number % 59, a.size);
    return "[" + a.token + fields + a.title;
}

void writeFile(const std::string& path, const Bytes& content) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // fclose is checked too, since buffered bytes may fail to reach the disk only then.
    if (!f || std::fwrite(content.data(), 1, content.size(), f) != content.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: bench-capture DIR [ARTICLES]\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const bool archiveOnly = argc == 3;
    const long articles = archiveOnly ? std::strtol(argv[2], nullptr, 10) : kArticles;
    std::FILE* archiveFile = nullptr;
    // From here on a non-null archiveFile also means that the archive is written in pieces.
    if (archiveOnly && !(archiveFile = std::fopen((dir + "Past$$$.Log").c_str(), "wb"))) {
        std::perror("Past$$$.Log");
        return 1;
    }
    std::vector<Bytes> lines, titles;
    for (const char* l : kLinesUtf8) lines.push_back(sjis(l));
    for (const char* t : kTitlesUtf8) titles.push_back(sjis(t));
    // Written in both modes.
    writeFile(dir + "RoomList.TXT", mirview::joinLinesCrLf(mirview::defaultRoomList()));

    Random random;
    Bytes capture = "*** CONNECTED to QQ0RBS\r\n";
    Bytes archive;
    capture.reserve(110u << 20);
    archive.reserve(110u << 20);
    for (long i = 0; i < articles; ++i) {
        Article a;
        const bool mail = i % 64 == 63;
        // Drawn for mail as well, because the archive files that article under this room.
        const char* token = kTokens[random.next() % 9];
        a.token = mail ? kUserCall : token;
        // Runs from 1 to 9999 and starts over, so it fits the four digits of the header: i = 9998
        // gives 9999, i = 9999 gives 1.
        a.number = static_cast<int>(i % 9999) + 1;
        a.author = callsign(random.next() % 300);
        a.title = titles[random.next() % titles.size()];
        std::size_t bytes = 0;
        // Counts text bytes without line ends; the line that reaches 1400 is kept whole.
        while (bytes < 1400) {
            a.body.push_back(lines[random.next() % lines.size()]);
            bytes += a.body.back().size();
        }
        a.body.push_back("de " + a.author);
        bytes += a.body.back().size();
        a.size = static_cast<int>(bytes + 2 * a.body.size());  // as the board counts, line ends included

        if (!archiveOnly) {
            if (i % 100 == 0) capture += Bytes(token) + ">RN0\r\n";
            capture += headerLine(a) + "\r\n";
            for (const Bytes& l : a.body) capture += l + "\r\n";
            capture += "-----\r\n";
        }

        // The same article under its room's token, so mail in the capture becomes a room article
        // here.
        Article room = a;
        room.token = token;
        archive += headerLine(room) + " \r\n";
        for (const Bytes& l : room.body) archive += l + "\r\n";
        archive += mirview::kArchiveEndLine;
        archive += "\r\n\r\n";
        // Keeps memory bounded for large counts by writing out each time the text passes 1 MiB.
        // Without ARTICLES the archive stays whole in memory until the end.
        if (archiveFile && archive.size() > (1u << 20)) {
            if (std::fwrite(archive.data(), 1, archive.size(), archiveFile) != archive.size()) std::exit(1);
            archive.clear();
        }
    }
    if (archiveFile) {
        // Writes what remains since the last full piece. The result is kept so that the file is
        // closed even after a failed write, and either failure gives exit status 1.
        const bool written = std::fwrite(archive.data(), 1, archive.size(), archiveFile) == archive.size();
        if (std::fclose(archiveFile) != 0 || !written) return 1;
        std::printf("Past$$$.Log of %ld articles\n", articles);
        return 0;
    }
    capture += "SALON>B\r\n*** DISCONNECTED\r\n";
    writeFile(dir + "capture.log", capture);
    writeFile(dir + "Past$$$.Log", archive);
    std::printf("capture.log %zu bytes, Past$$$.Log %zu bytes, %d articles\n", capture.size(), archive.size(),
                kArticles);
    return 0;
}
