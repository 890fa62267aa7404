#ifndef GLO_SEARCHITER_H
#define GLO_SEARCHITER_H
// GLO_SearchIter.h - an input iterator over a get-first/get-next search of an owner object
// (a map, the map directory index, a list), with the search's workspace held by value.

#include <cstddef>
#include <iterator>

namespace glo {

// The get-first member function of the owner: a heap-allocated first result, or null.
template <class Owner, class Result, class Workspace, class Criteria>
class GetFirst_t {
public:
    using Owner_t = Owner;
    using Function_t = Result* (Owner::*)(Workspace&, const Criteria&);

    explicit GetFirst_t(Function_t function = nullptr) : function_(function) {}
    Result* operator()(Owner* owner, Workspace& workspace, const Criteria& criteria) const
    {
        return (owner->*function_)(workspace, criteria);
    }

private:
    Function_t function_;
};

// The get-next member function: replaces *current by the next result, or deletes it and
// leaves null at the end.
template <class Owner, class Result, class Workspace>
class GetNext_t {
public:
    using Owner_t = Owner;
    using Function_t = void (Owner::*)(Result*& current, Workspace&);

    explicit GetNext_t(Function_t function = nullptr) : function_(function) {}
    void operator()(Owner* owner, Result*& current, Workspace& workspace) const
    {
        (owner->*function_)(current, workspace);
    }

private:
    Function_t function_;
};

template <class Result, class Workspace, class Criteria, class GetFirst, class GetNext>
class SearchIter_t {
public:
    using Owner_t = typename GetFirst::Owner_t;
    using iterator_category = std::input_iterator_tag;
    using value_type = Result;
    using difference_type = std::ptrdiff_t;
    using pointer = const Result*;
    using reference = const Result&;

    // The end of any search.
    SearchIter_t() = default;

    // The first result of a search.
    SearchIter_t(Owner_t* owner, const GetFirst& getFirst, const GetNext& getNext, const Criteria& criteria)
        : owner_(owner), getNext_(getNext)
    {
        current_ = getFirst(owner_, workspace_, criteria);
    }

    SearchIter_t(const SearchIter_t& other)
        : owner_(other.owner_), getNext_(other.getNext_), workspace_(other.workspace_),
          current_(other.current_ ? new Result(*other.current_) : nullptr) {}

    SearchIter_t& operator=(const SearchIter_t& other)
    {
        if (this == &other) return *this;
        Result* copy = other.current_ ? new Result(*other.current_) : nullptr;
        owner_ = other.owner_;
        getNext_ = other.getNext_;
        workspace_ = other.workspace_;
        delete current_;
        current_ = copy;
        return *this;
    }

    virtual ~SearchIter_t() { delete current_; }

    SearchIter_t& operator++()
    {
        if (current_) getNext_(owner_, current_, workspace_);
        return *this;
    }

    const Result& operator*() const { return *current_; }
    const Result* operator->() const { return current_; }

    // Only two ends compare equal: every live iterator holds its own result.
    bool operator==(const SearchIter_t& other) const { return current_ == other.current_; }
    bool operator!=(const SearchIter_t& other) const { return current_ != other.current_; }

private:
    Owner_t* owner_ = nullptr;
    GetNext getNext_{};
    Workspace workspace_{};
    Result* current_ = nullptr;
};

// What a search needs to start: the owner, the two functions and a copy of the criteria.
template <class Result, class Workspace, class Criteria, class GetFirst, class GetNext>
class SearchRange_t {
public:
    using Iter_t = SearchIter_t<Result, Workspace, Criteria, GetFirst, GetNext>;
    using Owner_t = typename GetFirst::Owner_t;

    SearchRange_t(Owner_t* owner, const GetFirst& getFirst, const GetNext& getNext, const Criteria& criteria)
        : owner_(owner), getFirst_(getFirst), getNext_(getNext), criteria_(criteria) {}

    Iter_t Begin() const { return Iter_t(owner_, getFirst_, getNext_, criteria_); }
    Iter_t End() const { return Iter_t(); }
    bool IsEmpty() const { return Begin() == End(); }

    Iter_t begin() const { return Begin(); }
    Iter_t end() const { return End(); }

private:
    Owner_t* owner_;
    GetFirst getFirst_;
    GetNext getNext_;
    Criteria criteria_;
};

} // namespace glo

#endif
