#pragma once

// Declarations of the network's types, for headers that only name them.

namespace engine {

class Network;
class WebClient;
class WebRequest;

}  // namespace engine
