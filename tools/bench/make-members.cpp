// bench-members DIR COUNT: writes into DIR a Shift-JIS capture, members.log, of COUNT articles,
// each by an author the board has not seen before, with a known author again (in another letter
// case) after every tenth; and Member.expected, the member list a reading of it leaves in an
// empty data directory: every author once, in the order met, CR LF after each.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text/TextFile.h"

namespace {

using mirview::Bytes;

// The n-th of 26^3 * 10 * 26^2 callsigns of six bytes: two letters, a digit, three letters.
Bytes callsign(long n) {
    Bytes call(6, ' ');
    call[5] = static_cast<char>('A' + n % 26);
    call[4] = static_cast<char>('A' + n / 26 % 26);
    call[3] = static_cast<char>('A' + n / 676 % 26);
    call[2] = static_cast<char>('0' + n / 17576 % 10);
    call[1] = static_cast<char>('A' + n / 175760 % 26);
    call[0] = static_cast<char>('A' + n / 4569760 % 26);
    return call;
}

Bytes lowerCase(Bytes call) {
    for (char& c : call) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return call;
}

Bytes article(long number, const Bytes& author) {
    char header[96];
    std::snprintf(header, sizeof header, "[SALON %04ld] %s 97/11/20 21:05:33  24 test\r\n", number % 10000 + 1,
                  author.c_str());
    return header + Bytes("a line of the article\r\n-----\r\n");
}

void writeFile(const std::string& path, const Bytes& content) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(content.data(), 1, content.size(), f) != content.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-members DIR COUNT\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const long count = std::atol(argv[2]);
    Bytes capture = "*** CONNECTED to QQ0RBS\r\n";
    Bytes expected;
    for (long i = 0; i < count; ++i) {
        const Bytes author = callsign(i * 7919 % 45697600);  // spread over the whole range
        capture += article(i, author);
        expected += author + "\r\n";
        if (i % 10 == 9) capture += article(i, lowerCase(callsign((i - 5) * 7919 % 45697600)));
    }
    capture += "SALON>B\r\n*** DISCONNECTED\r\n";
    writeFile(dir + "members.log", capture);
    writeFile(dir + "Member.expected", expected);
    writeFile(dir + "RoomList.TXT", "  1. SALON    : x\r\n");
    std::printf("members.log %zu bytes, %ld new authors\n", capture.size(), count);
    return 0;
}
