#ifndef GLO_OPTIONAL_H
#define GLO_OPTIONAL_H
// GLO_Optional.h - a value that may be absent, held as a heap copy owned by the optional.
// The copies of small values live in the free-list blocks of GLO_SmallBlocks.h.

#include "glo/GLO_Exception.h"
#include "glo/GLO_SmallBlocks.h"

namespace glo {

template <class T>
class Optional_t {
public:
    Optional_t() = default;
    Optional_t(const T& value) : value_(NewSmall<T>(value)) {}  // NOLINT: implicit by design
    Optional_t(const Optional_t& other) : value_(other.value_ ? NewSmall<T>(*other.value_) : nullptr) {}
    // Takes the other's value over; the other is left absent.
    Optional_t(Optional_t&& other) noexcept : value_(other.value_) { other.value_ = nullptr; }
    virtual ~Optional_t() { DeleteSmall(value_); }

    Optional_t& operator=(const Optional_t& other)
    {
        if (this == &other) return *this;
        if (other.value_)
            Assign(*other.value_);
        else
            Reset();
        return *this;
    }

    Optional_t& operator=(Optional_t&& other) noexcept
    {
        if (this == &other) return *this;
        DeleteSmall(value_);
        value_ = other.value_;
        other.value_ = nullptr;
        return *this;
    }
    void Assign(const T& value)
    {
        if (value_)
            *value_ = value;
        else
            value_ = NewSmall<T>(value);
    }

    void Reset()
    {
        DeleteSmall(value_);
        value_ = nullptr;
    }

    bool IsSet() const noexcept { return value_ != nullptr; }

    const T& Get() const
    {
        Assert(value_ != nullptr, "GLO_Optional.h", 105);
        return *value_;
    }
    T& Get()
    {
        Assert(value_ != nullptr, "GLO_Optional.h", 105);
        return *value_;
    }

    bool operator==(const Optional_t& other) const
    {
        if (!value_ || !other.value_) return !value_ && !other.value_;
        return *value_ == *other.value_;
    }
    bool operator!=(const Optional_t& other) const { return !(*this == other); }

    // An empty optional orders before a present one.
    bool operator<(const Optional_t& other) const
    {
        if (!other.value_) return false;
        if (!value_) return true;
        return *value_ < *other.value_;
    }

private:
    T* value_ = nullptr;
};

} // namespace glo

#endif
