#pragma once
// Lifetime of anything that schedules work: invocations, routines, tweens,
// event subscriptions and frame callbacks all hold their owner's Life. When
// the owner is destroyed the Life expires, and the work is dropped before it
// would run again, so nothing ever runs against a destroyed object.

#include <memory>

namespace engine {

// A weak handle on an owner's lifetime. Cheap to copy; expired() tells
// whether the owner is gone.
using Life = std::weak_ptr<const void>;

class Object {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    Life life() const { return life_; }

    // An owner that never dies (process lifetime), for code with no object.
    static const Object& Process();

private:
    std::shared_ptr<const char> life_;
};

inline bool Alive(const Life& life) { return !life.expired(); }

// A process-wide instance of T, reachable as T::Inst while it exists: set when
// it is created, cleared when it is destroyed. Callers check it for null.
template <class T>
class Singleton {
public:
    inline static T* Inst = nullptr;

protected:
    Singleton() { Inst = static_cast<T*>(this); }
    ~Singleton() {
        if (Inst == static_cast<T*>(this)) Inst = nullptr;
    }
};

}  // namespace engine
