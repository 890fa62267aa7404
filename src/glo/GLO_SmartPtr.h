#ifndef GLO_SMARTPTR_H
#define GLO_SMARTPTR_H
// GLO_SmartPtr.h - intrusive reference counting: the last handle deletes the object.
// The count is atomic: products and their region trees are copied on worker threads too.

#include <atomic>
#include <cstdint>

namespace glo {

class RefCounter_t {
public:
    // May throw: a release catches and drops what escapes a deleting destructor.
    virtual ~RefCounter_t() noexcept(false) {}

    void AddRef() const noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    // True when this was the last reference.
    bool Release() const noexcept { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    std::int32_t GetRefCount() const noexcept { return count_.load(std::memory_order_relaxed); }

protected:
    RefCounter_t() = default;
    // A copy is a new object: it starts with no references.
    RefCounter_t(const RefCounter_t&) : count_(0) {}
    RefCounter_t& operator=(const RefCounter_t&) { return *this; }

private:
    mutable std::atomic<std::int32_t> count_{0};
};

template <class T>
class SmartPtr_t {
public:
    SmartPtr_t(T* object = nullptr) : object_(object) { Acquire(); }  // NOLINT: implicit by design
    SmartPtr_t(const SmartPtr_t& other) : object_(other.object_) { Acquire(); }
    template <class U>
    SmartPtr_t(const SmartPtr_t<U>& other) : object_(other.Get()) { Acquire(); }
    virtual ~SmartPtr_t() { Drop(); }

    SmartPtr_t& operator=(const SmartPtr_t& other) { return Set(other.object_); }
    SmartPtr_t& operator=(T* object) { return Set(object); }

    T* Get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    bool operator==(const SmartPtr_t& other) const noexcept { return object_ == other.object_; }
    bool operator!=(const SmartPtr_t& other) const noexcept { return object_ != other.object_; }

private:
    SmartPtr_t& Set(T* object)
    {
        if (object != object_) {
            // Take the new reference first: the old object may own the new one.
            if (object) static_cast<const RefCounter_t*>(object)->AddRef();
            T* old = object_;
            object_ = object;
            Release(old);
        }
        return *this;
    }

    void Acquire() noexcept
    {
        if (object_) static_cast<const RefCounter_t*>(object_)->AddRef();
    }

    void Drop() noexcept
    {
        Release(object_);
        object_ = nullptr;
    }

    // Releasing never throws: an exception from the deleting destructor is dropped.
    static void Release(T* object) noexcept
    {
        if (object && static_cast<const RefCounter_t*>(object)->Release()) {
            try {
                delete object;
            } catch (...) {
            }
        }
    }

    T* object_;
};

} // namespace glo

#endif
