#pragma once

namespace kx {

// Characters no BASIC name holds. A keyword that touches one of them ends
// there, as the pocket computer reads it ("A=1:GOTO 20", "A=INT(B)",
// "IF A$=\"\"THEN 30"); a keyword inside a longer name ("PRINTA", the
// variable "TO1") is no keyword.
constexpr bool isNameDelimiter(char c) {
    switch (c) {
    case ':':
    case ',':
    case ';':
    case '(':
    case ')':
    case '=':
    case '<':
    case '>':
    case '+':
    case '-':
    case '*':
    case '/':
    case '^':
    case '"':
        return true;
    default:
        return false;
    }
}

} // namespace kx
