#pragma once
// Lifetime of anything that schedules work: invocations, routines, tweens,
// event subscriptions and frame callbacks all hold their owner's Life. When
// the owner is destroyed the Life expires, and the work is dropped before it
// would run again, so nothing ever runs against a destroyed object.

#include <cstddef>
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

inline bool Alive(const Life& life) {
    return !life.expired();
}

// A process-wide instance of T, reachable as T::Inst while it exists: set when
// it is created, cleared when it is destroyed. Callers check it for null.
//
// T::Inst reads like a T* (->, *, comparisons, conversion to T*). It keeps the
// Singleton base and turns it into a T* only when read: the base constructor
// runs before T exists, and a pointer to T may not be formed from it then.
template <class T>
class Singleton {
  public:
    class Instance {
      public:
        T* get() const { return base_ ? static_cast<T*>(base_) : nullptr; }
        operator T*() const { return get(); }
        T* operator->() const { return get(); }
        T& operator*() const { return *get(); }
        // Tests may point Inst elsewhere or clear it.
        Instance& operator=(T* object) {
            base_ = object;
            return *this;
        }
        Instance& operator=(std::nullptr_t) {
            base_ = nullptr;
            return *this;
        }

      private:
        friend class Singleton;
        Singleton* base_ = nullptr;
    };

    inline static Instance Inst;

  protected:
    Singleton() { Inst.base_ = this; }
    ~Singleton() {
        if (Inst.base_ == this) Inst.base_ = nullptr;
    }
};

}  // namespace engine
