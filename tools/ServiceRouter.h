#pragma once

#include <httplib.h>

// The HTTP library's request handling (routes, ranges, the answer's writing) on a
// connection the content service has taken and whose head it has checked: the library's
// own listening is not used.
class ServiceRouter : public httplib::Server {
public:
    using httplib::Server::process_request;
    // The library writes an answer's content only while its listening socket is open: the
    // gate's stands for it, and -1 ends the answers being written (a stop).
    void setListening(int socket) { svr_sock_ = socket; }
};
