#pragma once
// The simulated TNC in command mode and the board behind it. Bytes in, bytes out: the caller
// feeds what came over the line and sends what `output()` collected. Rooms and mail are kept
// in a state directory of Shift-JIS files, so written articles survive a restart.

#include <string>
#include <vector>

namespace rbbs {

using Bytes = std::string;

struct Options {
    Bytes boardCall = "QQ0RBS";
    Bytes myCall = "JA1+++";  // the station that calls; its mailbox is read with the rooms
    Bytes prompt = "SALON>";
    Bytes listCommand = "N1";
    Bytes readCommand = "RN0";
    Bytes quitCommand = "B";
    std::vector<Bytes> rooms = {"SALON", "INFO", "TEST", "COMP", "HARD", "QA", "HOBBY", "ANIME", "GEINOU"};
    std::string stateDir;         // ends with "/"
    bool promptOnEmpty = false;   // print the prompt again for an empty line
    bool withholdPrompt = false;  // never print the prompt
    bool neverConnect = false;    // the connect line gets no answer
    bool nulBytes = false;        // a NUL after every line end and inside every prompt
    bool crOnly = false;          // line ends CR alone instead of CR LF
    bool ctrlZ = false;           // a Ctrl-Z in the first article that each read-new sends
    long fillBytes = 0;           // generate unread articles of about this many bytes at start
    bool tncLines = true;         // the TNC's own lines (connected, disconnected, cmd:) go out too
};

struct Article {
    int number = 0;
    Bytes author;
    Bytes date;  // YY/MM/DD HH:MM
    Bytes title;
    std::vector<Bytes> body;
};

class Board {
public:
    explicit Board(Options options);

    // Seeds the state directory when it is new, then adds the fill articles.
    void prepare();

    // One chunk from the line.
    void feed(const Bytes& data);
    // A connect line was answered and its notice is due now (the link takes a moment).
    bool connectPending() const { return connectPending_; }
    void completeConnect();
    // The board ended the session (its quit command) since the last look; taken away.
    bool takeSessionEnd();

    // Bytes to send, taken away.
    Bytes takeOutput();

private:
    enum class Mode { Command, Ready, Title, Body };

    void line(const Bytes& text);
    void commandLine(const Bytes& text);
    void boardLine(const Bytes& text);
    void resetToCommandMode();

    void say(const Bytes& text);  // one line with its line end
    void prompt();
    void listNew();
    void readNew();
    void storeWrite();

    std::vector<Bytes> readable() const;  // rooms, then the caller's mailbox
    std::vector<Article> articles(const Bytes& token) const;
    int lastRead(const Bytes& token) const;
    void setLastRead(const Bytes& token, int number);
    void store(const Bytes& token, const Article& article);
    void store(const Bytes& token, const Article& article, int number);
    int nextNumber(const Bytes& token) const;
    Bytes targetToken(const Bytes& target) const;  // room or callsign, or empty

    Options o_;
    Mode mode_ = Mode::Command;
    bool connectPending_ = false;
    bool linked_ = false;  // a link to the board is up, also while the TNC is in command mode
    bool sessionEnded_ = false;
    Bytes pendingLine_;
    Bytes out_;
    Bytes writeTarget_;
    Article draft_;
};

// "[" token " " number "]" " " author(6) " YY/MM/DD HH:MM   " size(4) " " title
Bytes headerLine(const Bytes& token, const Article& article);

}  // namespace rbbs
