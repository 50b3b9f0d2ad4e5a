#pragma once

#include <chrono>
#include <cstddef>

// The limits of the content service on what a client may send and hold, each a named
// setting with the reason for its size, as a web server keeps them. Past one, the client
// gets the status that says which (and the connection is closed), never the service's
// memory or its workers.
namespace service_limits {

// A request head (request line and header lines): the app sends a few hundred bytes; a
// head is read whole into memory before it is answered.
inline constexpr std::size_t kHeadBytes = 16 * 1024;
// Header lines of one head: the app sends about five.
inline constexpr std::size_t kHeadLines = 64;
// The whole head, from the first byte asked for: a client that trickles it is let go.
inline constexpr std::chrono::seconds kHeadTime{10};
// A kept-alive connection with no next request: let go, so that idle connections do not
// pile up.
inline constexpr std::chrono::seconds kIdleTime{1};
// Requests on one connection before it is closed and the client connects again.
inline constexpr std::size_t kRequestsPerConnection = 100;
// Connections held at once, and of them from one address: a school's proxy puts a
// classroom behind one address, so that share is large, but not the whole; every one
// holds a file descriptor and a head's buffer at most.
inline constexpr std::size_t kConnections = 768;
inline constexpr std::size_t kConnectionsPerClient = 256;
// Answers written at once (each holds a worker while it is written).
inline constexpr std::size_t kWorkers = 64;
// A write that cannot go on for this long (a client that does not read) ends the
// connection.
inline constexpr std::chrono::seconds kWriteTime{5};

}  // namespace service_limits
