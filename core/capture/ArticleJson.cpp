/*
 * Builds JSON text by hand, appending to one string. Text from the outline and the articles is
 * converted to UTF-8 first and escaped afterwards, so the escaping never meets the second byte of
 * a Shift-JIS character, which can be 0x5C, the code of a backslash.
 */
#include "core/capture/ArticleJson.h"

#include "core/text/Cp932.h"

namespace mirview {

namespace {

void appendEscaped(std::string& out, const std::string& utf8) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (char ch : utf8) {
        // Unsigned, because the bytes of a multi-byte UTF-8 character are 0x80 and up: where char
        // is signed they would be negative, pass as below 0x20 and be escaped one by one.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += ch;
        }
    }
    out += '"';
}

}  // namespace

std::string jsonString(const Bytes& sjis) {
    std::string out;
    appendEscaped(out, cp932ToUtf8(sjis));
    return out;
}

std::string articleJson(const ProgramState& state, NodeId node) {
    const OutlineNode& n = state.outline.node(node);
    std::string out = "{\"slot\":" + std::to_string(n.data) + ",\"level\":" + std::to_string(n.level) + ",\"parent\":";
    if (n.parent == kNoNode) {
        out += "null";
    } else {
        appendEscaped(out, cp932ToUtf8(state.outline.node(n.parent).text));
    }
    out += ",\"label\":";
    appendEscaped(out, cp932ToUtf8(n.text));
    out += ",\"text\":[";
    const ArticleText text = state.nodeText(node);
    bool first = true;
    for (const Bytes& line : text.lines()) {
        if (!first) out += ',';
        first = false;
        appendEscaped(out, cp932ToUtf8(line));
    }
    out += ']';
    if (!text.ok()) {
        // The file the text is read from changed under it: no lines, and why.
        out += ",\"error\":";
        // Goes in without the code page conversion that the other strings get.
        appendEscaped(out, text.error());
    }
    out += '}';
    return out;
}

std::string summaryJson(long long filed, long long mail, long long members) {
    return "{\"filed\":" + std::to_string(filed) + ",\"mail\":" + std::to_string(mail) +
           ",\"members\":" + std::to_string(members) + "}";
}

}  // namespace mirview
