/*
 * Judges a request head from the bytes received so far, keeping no state between calls. Each check
 * starts again at the first byte, sends the first line to requestLine and later ones to
 * headerLine, and stops at the first verdict against the head. While the answer is Incomplete, the
 * caller adds bytes to the same buffer and asks again; status and reason then turn a refusal into
 * the response's code and phrase.
 */
#include "tools/RequestHead.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "tools/ServiceLimits.h"

namespace {

// Sizes are compared first because std::equal would otherwise read past a shorter `b`. The casts
// matter too: tolower is undefined for negative char values.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The result is a view into the same bytes, empty when the text is all blanks.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// "GET /x HTTP/1.1" splits at its first and last space; "GET /x" has only one and is Malformed.
// The version is tested before the method, so a POST with another protocol is Malformed, not
// MethodRefused. Methods are case-sensitive.
RequestHead::Verdict requestLine(std::string_view line) {
    line = trimmed(line);
    auto first = line.find(' ');
    auto last = line.rfind(' ');
    if (first == std::string_view::npos || first == last || first == 0) return RequestHead::Verdict::Malformed;
    std::string_view method = line.substr(0, first), version = line.substr(last + 1);
    if (version.substr(0, 7) != "HTTP/1.") return RequestHead::Verdict::Malformed;
    if (method != "GET" && method != "HEAD") return RequestHead::Verdict::MethodRefused;
    return RequestHead::Verdict::Complete;
}

// A header line of a head that is otherwise fit: a body announced is refused.
RequestHead::Verdict headerLine(std::string_view line) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return RequestHead::Verdict::Malformed;
    std::string_view name = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
    if (sameName(name, "Transfer-Encoding")) return RequestHead::Verdict::BodyRefused;
    // A length of "0" or "000" announces no body and passes; "5" is refused.
    if (sameName(name, "Content-Length") && value.find_first_not_of('0') != std::string_view::npos)
        return RequestHead::Verdict::BodyRefused;
    return RequestHead::Verdict::Complete;
}

}  // namespace

// `length` is written only for Complete; bytes after it are left unexamined.
RequestHead::Verdict RequestHead::check(std::string_view bytes, std::size_t& length) {
    std::size_t lines = 0, at = 0;
    for (;;) {
        auto end = bytes.find('\n', at);
        // An unfinished last line is not judged until its line feed arrives.
        if (end == std::string_view::npos) break;
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        // Lines end with CR LF, as the library that answers reads them: a head of bare line
        // feeds would keep its worker waiting for an end it does not see.
        if (line.empty() || line.back() != '\r') return Verdict::Malformed;
        line.remove_suffix(1);
        // An empty line ends the head only after a request line; as the very first line it goes to
        // requestLine and is Malformed.
        if (line.empty() && lines > 0) {
            if (at > service_limits::kHeadBytes) return Verdict::TooLarge;
            length = at;
            return Verdict::Complete;
        }
        // The extra one is the request line: 64 header lines pass, a 65th does not.
        if (++lines > service_limits::kHeadLines + 1) return Verdict::TooLarge;
        Verdict verdict = lines == 1 ? requestLine(line) : headerLine(line);
        if (verdict != Verdict::Complete) return verdict;
    }
    // With no end found in 16384 bytes, the head must exceed the limit, so waiting for more is
    // pointless.
    return bytes.size() >= service_limits::kHeadBytes ? Verdict::TooLarge : Verdict::Incomplete;
}

// Incomplete also gives 200, so callers must tell it apart before asking.
int RequestHead::status(Verdict verdict) {
    switch (verdict) {
        case Verdict::TooLarge: return 431;
        case Verdict::Malformed: return 400;
        case Verdict::BodyRefused: return 413;
        case Verdict::MethodRefused: return 405;
        default: return 200;
    }
}

// Keep these phrases in step with the codes in status.
const char* RequestHead::reason(Verdict verdict) {
    switch (verdict) {
        case Verdict::TooLarge: return "Request Header Fields Too Large";
        case Verdict::Malformed: return "Bad Request";
        case Verdict::BodyRefused: return "Content Too Large";
        case Verdict::MethodRefused: return "Method Not Allowed";
        default: return "OK";
    }
}
