// Text from files and the command line (names, paths, values), made safe for one line of a
// message: control bytes (a NUL, a newline, an escape sequence for the terminal) are written as
// \0, \n, \r, \t or \xNN, so a name can neither cut a line short nor split it in two.
#pragma once

#include <string>
#include <string_view>

inline std::string EscapeControl(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7f) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        switch (c) {
            case '\0': out += "\\0"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                const char* hex = "0123456789abcdef";
                out += "\\x";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            }
        }
    }
    return out;
}

// 'NAME', escaped as above.
inline std::string Quoted(std::string_view name) { return "'" + EscapeControl(name) + "'"; }
