// Lifetime tokens and weak references for scene objects and components.
//
// `Destroy` takes effect at the end of the frame, but a destroyed object must vanish from
// lookups at once and must never be called again. Every object carries a shared life token
// that goes dead the moment it is destroyed; a `Ref<T>` reads as null from then on, so a
// component can keep references to other objects without dangling pointers.
#pragma once

#include <memory>

namespace kal {

struct Life {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<Life>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<Life>& LifeToken() const { return life_; }

protected:
    void MarkDead() { life_->alive = false; }

private:
    std::shared_ptr<Life> life_;
};

// A weak reference that reads as null once its object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->LifeToken() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Life> life_;
};

}  // namespace kal
