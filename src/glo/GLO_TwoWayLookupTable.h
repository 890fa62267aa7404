#ifndef GLO_TWOWAYLOOKUPTABLE_H
#define GLO_TWOWAYLOOKUPTABLE_H
// GLO_TwoWayLookupTable.h - a one-to-one table of pairs searched from either side, in table order.
// A miss gives end(); the table's owner throws its own not-found exception.

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace glo {

template <class A, class B, class EqualA = std::equal_to<A>, class EqualB = std::equal_to<B>>
class TwoWayLookupTable_t {
public:
    using Pair_t = std::pair<A, B>;
    using const_iterator = typename std::vector<Pair_t>::const_iterator;

    TwoWayLookupTable_t() = default;
    template <class Iter>
    TwoWayLookupTable_t(Iter first, Iter last)
    {
        for (; first != last; ++first) Add(first->first, first->second);
    }
    template <std::size_t N>
    explicit TwoWayLookupTable_t(const Pair_t (&pairs)[N]) : TwoWayLookupTable_t(pairs, pairs + N) {}
    virtual ~TwoWayLookupTable_t() = default;

    // Both sides stay unique: a repeated value is an assertion failure.
    void Add(const A& a, const B& b)
    {
        Assert(FindFirst(a) == end() && FindSecond(b) == end(), "GLO_TwoWayLookupTable.h", 211);
        pairs_.emplace_back(a, b);
    }

    const_iterator FindFirst(const A& a) const
    {
        return std::find_if(pairs_.begin(), pairs_.end(), [&](const Pair_t& p) { return EqualA()(p.first, a); });
    }
    const_iterator FindSecond(const B& b) const
    {
        return std::find_if(pairs_.begin(), pairs_.end(), [&](const Pair_t& p) { return EqualB()(p.second, b); });
    }

    const_iterator begin() const { return pairs_.begin(); }
    const_iterator end() const { return pairs_.end(); }
    std::size_t size() const { return pairs_.size(); }

private:
    std::vector<Pair_t> pairs_;
};

} // namespace glo

#endif
