#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// An event that any number of handlers subscribe to and leave by the id they were given.
// A handler that leaves while the event is being sent is not called after that.
template <class... Args>
class Signal {
public:
    using Id = std::uint64_t;

    Id subscribe(std::function<void(Args...)> handler) {
        handlers_.push_back({++lastId_, std::move(handler)});
        return lastId_;
    }
    void unsubscribe(Id id) {
        for (auto& entry : handlers_)
            if (entry.first == id) entry.second = nullptr;
    }
    std::size_t count() const {
        std::size_t n = 0;
        for (const auto& entry : handlers_) n += entry.second != nullptr;
        return n;
    }
    void emit(Args... args) {
        // By index: a handler may subscribe another while this runs.
        for (std::size_t i = 0; i < handlers_.size(); ++i)
            if (auto handler = handlers_[i].second) handler(args...);
        std::erase_if(handlers_, [](const auto& entry) { return entry.second == nullptr; });
    }

private:
    std::vector<std::pair<Id, std::function<void(Args...)>>> handlers_;
    Id lastId_ = 0;
};

}  // namespace engine
