/*
 * Converts text between CP932 and UTF-8 with iconv, and cuts Shift-JIS text at a character
 * boundary. Both directions share one loop that stops at the first input it cannot take and leaves
 * the position there: decoding puts a replacement mark and goes on, while encoding gives up and
 * can report the character. Each thread keeps its own converter per direction, opened at first
 * use.
 */
#include "core/text/Cp932.h"

#include <iconv.h>
#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace mirview {

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {
        // Throwing from the constructor keeps the destructor from running, so iconv_close is not
        // called on the failed descriptor.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP932 and UTF-8");
    }
    ~Converter() { ::iconv_close(cd_); }
    // A copy would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns false at the first input it cannot take,
    // leaving `in`/`inLeft` there.
    bool run(const char*& in, std::size_t& inLeft, std::string& out) {
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            std::size_t rc = ::iconv(cd_, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
            // Appended before the result is checked: output made ahead of a bad byte or a full
            // buffer must be kept. A full buffer (E2BIG) just means another round with the buffer
            // emptied.
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (rc == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) continue;
                ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

// Length by the lead byte's high bits: 0xE3 >> 4 is 0xE, so 3. A byte that cannot lead a character
// counts as 1.
std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace

std::string cp932ToUtf8(std::string_view bytes) {
    thread_local Converter converter("UTF-8", "CP932");
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    const char* in = bytes.data();
    std::size_t left = bytes.size();
    while (!converter.run(in, left, out)) {
        out += "\xEF\xBF\xBD";
        // Skipping one byte, not two, lets a valid character right after a bad byte still be
        // decoded, and makes sure the loop ends.
        ++in;
        --left;
    }
    return out;
}

std::optional<std::string> utf8ToCp932(const std::string& utf8, std::string* firstBad) {
    thread_local Converter converter("CP932", "UTF-8");
    std::string out;
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    if (converter.run(in, left, out)) return out;
    // The length is capped by what is left, as the text may end in the middle of a character.
    if (firstBad) *firstBad = std::string(in, std::min(left, utf8Length(static_cast<unsigned char>(*in))));
    return std::nullopt;
}

std::string cutSjis(const std::string& bytes, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t next = end + (isSjisLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1);
        // With "A" and a double-byte character, maxBytes 2 stops at end 1, since next would be 3.
        // A lead byte with nothing after it is dropped too.
        if (next > maxBytes || next > bytes.size()) break;
        end = next;
    }
    return bytes.substr(0, end);
}

}  // namespace mirview
