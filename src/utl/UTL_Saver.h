#ifndef UTL_SAVER_H
#define UTL_SAVER_H
// UTL_Saver.h - a scope guard that remembers a variable's value and writes it back when the scope
// ends, also when an exception passes.

namespace utl {

template <class T>
class Saver_t {
public:
    explicit Saver_t(T& variable) : variable_(variable), saved_(variable) {}
    Saver_t(T& variable, const T& value) : variable_(variable), saved_(variable) { variable_ = value; }
    ~Saver_t() { variable_ = saved_; }
    Saver_t(const Saver_t&) = delete;
    Saver_t& operator=(const Saver_t&) = delete;

private:
    T& variable_;
    T saved_;
};

} // namespace utl

#endif
