#ifndef GLO_NONCOPYABLE_H
#define GLO_NONCOPYABLE_H
// GLO_NonCopyable.h - an empty base for objects that own a system resource and must not be copied.

namespace glo {

class NonCopyable_t {
public:
    NonCopyable_t(const NonCopyable_t&) = delete;
    NonCopyable_t& operator=(const NonCopyable_t&) = delete;

protected:
    NonCopyable_t() = default;
    ~NonCopyable_t() = default;
};

} // namespace glo

#endif
