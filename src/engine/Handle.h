#pragma once
// A weak reference to an engine-owned thing (object or component): it answers null once the
// thing is gone, so a component may keep one across frames without dangling.
#include <memory>

namespace engine {

using LifeToken = std::shared_ptr<int>;

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* ptr, std::weak_ptr<int> life) : ptr_(ptr), life_(std::move(life)) {}
    template <class U>
    Handle(const Handle<U>& other) : ptr_(other.rawUnchecked()), life_(other.life()) {}

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    T* rawUnchecked() const { return ptr_; }
    const std::weak_ptr<int>& life() const { return life_; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<int> life_;
};

}  // namespace engine
