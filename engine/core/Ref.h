#pragma once

#include <memory>

namespace engine {

// A weak handle to an engine object or component. It reads as empty once the object has
// been destroyed, so code that keeps one can ask "is it still there?" without owning it.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : ptr_(object) {
        if (object) life_ = object->lifeToken();
    }
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.get()) {
        if (ptr_) life_ = ptr_->lifeToken();
    }

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> life_;
};

// The life token that Ref watches; owned by the object it describes.
class LifeToken {
public:
    std::weak_ptr<void> lifeToken() const { return token_; }
    bool alive() const { return token_ != nullptr; }

protected:
    // Called once when the object is destroyed: every Ref to it reads as empty from now on.
    void endLife() { token_.reset(); }

private:
    std::shared_ptr<char> token_ = std::make_shared<char>();
};

}  // namespace engine
