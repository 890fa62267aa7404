/*
 * Holds one heap object and deletes it on destruction, on Reset to another pointer or on Destroy.
 * Ownership leaves only by a move or by Release, both of which null the source so that the object
 * is not deleted twice.
 */
#ifndef GLO_AUTOPTR_H
#define GLO_AUTOPTR_H
// GLO_AutoPtr.h - the single owner of an object, deleted through its own destructor.

#include "glo/GLO_Exception.h"
#include "glo/GLO_NonCopyable.h"

namespace glo {

template <class T>
class AutoPtr_t : private NonCopyable_t {
public:
    explicit AutoPtr_t(T* object = nullptr) : object_(object) {}
    AutoPtr_t(AutoPtr_t&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    AutoPtr_t& operator=(AutoPtr_t&& other) noexcept
    {
        // Without this test a self-move would null the pointer and leak the object.
        if (this != &other) {
            Reset(other.object_);
            other.object_ = nullptr;
        }
        return *this;
    }
    ~AutoPtr_t() { Destroy(); }

    T* Get() const
    {
        Assert(object_ != nullptr, "GLO_AutoPtr.h", 123);
        return object_;
    }
    T* operator->() const
    {
        Assert(object_ != nullptr, "GLO_AutoPtr.h", 133);
        return object_;
    }
    T& operator*() const { return *Get(); }

    bool IsSet() const noexcept { return object_ != nullptr; }

    void Reset(T* object)
    {
        // Resetting to the pointer already held keeps the object alive.
        if (object_ != object && object_ != nullptr) delete object_;
        object_ = object;
    }

    // Gives up ownership without deleting.
    T* Release() noexcept
    {
        T* object = object_;
        object_ = nullptr;
        return object;
    }

    void Destroy()
    {
        delete object_;
        object_ = nullptr;
    }

private:
    T* object_;
};

} // namespace glo

#endif
