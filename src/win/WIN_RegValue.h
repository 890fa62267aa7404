#ifndef WIN_REGVALUE_H
#define WIN_REGVALUE_H
// WIN_RegValue.h - typed registry values: a cached value of type T with its key, name and default,
// stored with an exact registry type and size. Settings objects own one per setting.

#include "glo/GLO_Optional.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace win {

// How a T is stored: uint32_t as REG_DWORD, std::string as REG_SZ (handled by the values
// themselves), every other T as REG_BINARY of a fixed size, little-endian. Records (rectangles,
// font descriptions, time spans) specialise RegCodec_t with kType, kSize, Encode and Decode,
// writing their fields one by one.
template <class T, class Enable = void>
struct RegCodec_t;

namespace detail {

template <class U>
void PutLittleEndian(U value, std::uint8_t* out)
{
    for (std::size_t i = 0; i < sizeof(U); ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <class U>
U GetLittleEndian(const std::uint8_t* in)
{
    U value = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) value = static_cast<U>(value | static_cast<U>(in[i]) << (8 * i));
    return value;
}

// `long` is 64-bit here while the system's long is 32-bit: such settings use int32_t/uint32_t.
template <class T>
constexpr bool kIsLong = std::is_same_v<T, long> || std::is_same_v<T, unsigned long>;

} // namespace detail

template <>
struct RegCodec_t<std::uint32_t> {
    static constexpr std::uint32_t kType = kRegDword;
    static constexpr std::uint32_t kSize = 4;
    static void Encode(std::uint32_t value, std::uint8_t* out) { detail::PutLittleEndian(value, out); }
    static std::uint32_t Decode(const std::uint8_t* in) { return detail::GetLittleEndian<std::uint32_t>(in); }
};

template <>
struct RegCodec_t<bool> {
    static constexpr std::uint32_t kType = kRegBinary;
    static constexpr std::uint32_t kSize = 1;
    static void Encode(bool value, std::uint8_t* out) { out[0] = value ? 1 : 0; }
    static bool Decode(const std::uint8_t* in) { return in[0] != 0; }
};

// Other integers: their own size.
template <class T>
struct RegCodec_t<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                      !std::is_same_v<T, std::uint32_t>>> {
    static_assert(!detail::kIsLong<T>, "long is 64-bit here: store int32_t or uint32_t");
    using Bits_t = std::make_unsigned_t<T>;
    static constexpr std::uint32_t kType = kRegBinary;
    static constexpr std::uint32_t kSize = sizeof(T);
    static void Encode(T value, std::uint8_t* out) { detail::PutLittleEndian(static_cast<Bits_t>(value), out); }
    static T Decode(const std::uint8_t* in) { return static_cast<T>(detail::GetLittleEndian<Bits_t>(in)); }
};

// Enumerations: 4 bytes of their value. The owner checks the range after reading.
template <class T>
struct RegCodec_t<T, std::enable_if_t<std::is_enum_v<T>>> {
    static_assert(sizeof(T) <= 4, "enumerations are stored in 4 bytes");
    static constexpr std::uint32_t kType = kRegBinary;
    static constexpr std::uint32_t kSize = 4;
    static void Encode(T value, std::uint8_t* out)
    {
        detail::PutLittleEndian(static_cast<std::uint32_t>(static_cast<std::int64_t>(value)), out);
    }
    static T Decode(const std::uint8_t* in)
    {
        const auto bits = detail::GetLittleEndian<std::uint32_t>(in);
        if constexpr (std::is_signed_v<std::underlying_type_t<T>>)
            return static_cast<T>(static_cast<std::int32_t>(bits));
        else
            return static_cast<T>(bits);
    }
};

template <class T>
struct RegCodec_t<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "IEEE single or double");
    using Bits_t = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    static constexpr std::uint32_t kType = kRegBinary;
    static constexpr std::uint32_t kSize = sizeof(T);
    static void Encode(T value, std::uint8_t* out)
    {
        Bits_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        detail::PutLittleEndian(bits, out);
    }
    static T Decode(const std::uint8_t* in)
    {
        const Bits_t bits = detail::GetLittleEndian<Bits_t>(in);
        T value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

namespace detail {

// The failure of Get on a value that has neither a stored value nor a default (code 2).
[[noreturn]] void ThrowValueMissing(const std::string& name);
// A stored value of another type or size than T's (code 0).
[[noreturn]] void ThrowValueMismatch(const std::string& name);

template <class T>
void WriteValue(const RegKey_t& key, const std::string& name, const T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        key.SetString(name, value);
    } else {
        std::uint8_t bytes[RegCodec_t<T>::kSize];
        RegCodec_t<T>::Encode(value, bytes);
        key.SetValue(name, RegCodec_t<T>::kType, bytes, RegCodec_t<T>::kSize);
    }
}

template <class T>
T DecodeValue(const std::string& name, const pal::RegData_t& data)
{
    if constexpr (std::is_same_v<T, std::string>) {
        if (data.type != kRegSz) ThrowValueMismatch(name);
        return data.bytes.substr(0, data.bytes.find('\0'));
    } else {
        if (data.type != RegCodec_t<T>::kType || data.bytes.size() != RegCodec_t<T>::kSize)
            ThrowValueMismatch(name);
        return RegCodec_t<T>::Decode(reinterpret_cast<const std::uint8_t*>(data.bytes.data()));
    }
}

} // namespace detail

// A value that is read but never written. Changes made by other programs after the first
// read are not seen.
template <class T>
class ConstRegValue_t {
public:
    // The cache holds the default; nothing is read.
    ConstRegValue_t(const RegKey_t& key, std::string name, const glo::Optional_t<T>& defaultValue)
        : key_(key), name_(std::move(name)), cache_(defaultValue) {}
    // Text only: reads the stored text at once when the value exists.
    template <class U = T, std::enable_if_t<std::is_same_v<U, std::string>, int> = 0>
    ConstRegValue_t(const RegKey_t& key, std::string name) : key_(key), name_(std::move(name))
    {
        Read();
    }
    virtual ~ConstRegValue_t() = default;

    // The cached value; RegError_t (code 2) when there is none.
    const T& Get() const
    {
        if (!cache_.IsSet()) detail::ThrowValueMissing(name_);
        return cache_.Get();
    }

    // Caches the stored value when there is one. A value of another type or size throws
    // RegError_t and leaves the cache as it was; a missing value leaves it too.
    void Read()
    {
        if (const auto data = key_.TryQueryValue(name_)) cache_.Assign(detail::DecodeValue<T>(name_, *data));
    }

    const RegKey_t& GetKey() const noexcept { return key_; }
    const std::string& GetName() const noexcept { return name_; }

protected:
    RegKey_t key_;
    std::string name_;
    glo::Optional_t<T> cache_;
};

// A value with its default written back at once: after its first use a setting always exists
// in the registry. Stored data of the wrong type or size is replaced by the default.
template <class T>
class RegValue_t : public ConstRegValue_t<T> {
public:
    RegValue_t(const RegKey_t& key, std::string name, const glo::Optional_t<T>& defaultValue)
        : ConstRegValue_t<T>(key, std::move(name), defaultValue), default_(defaultValue)
    {
        try {
            this->Read();
        } catch (const RegError_t&) {
            if (!default_.IsSet()) throw;
            this->cache_ = default_;
        }
        if (this->cache_.IsSet()) detail::WriteValue(this->key_, this->name_, this->cache_.Get());
    }

    // Caches and writes at once, also when the value is unchanged.
    void Set(const T& value)
    {
        this->cache_.Assign(value);
        detail::WriteValue(this->key_, this->name_, value);
    }

    const glo::Optional_t<T>& GetDefault() const noexcept { return default_; }

private:
    glo::Optional_t<T> default_;
};

} // namespace win

#endif
