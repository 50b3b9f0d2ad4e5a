#pragma once

#include <cstddef>
#include <string_view>

// What has arrived of a request head, checked against the service's limits before any
// worker takes it up: not whole yet, whole and fit to answer, or what is wrong with it
// (with the status that says so). The service answers GET and HEAD only, takes no body, and
// reads lines that end with CR LF.
class RequestHead {
public:
    enum class Verdict { Incomplete, Complete, TooLarge, Malformed, BodyRefused, MethodRefused };

    // The bytes of a connection from the start of its request; `length` is set to the
    // head's length (its empty line included) when it is whole.
    static Verdict check(std::string_view bytes, std::size_t& length);
    static int status(Verdict verdict);
    static const char* reason(Verdict verdict);
};
