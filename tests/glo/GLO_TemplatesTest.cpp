/*
 * Checks the value, ownership, lookup and search templates of glo through small helper types
 * defined here. Counted_t reports its own destruction through a counter that outlives it, which
 * lets the pointer tests tell a missing delete from a double one. Numbers_t hands out
 * heap-allocated results, so the search tests also exercise the passing of ownership between a
 * searcher and its iterators. Misuse, such as reading an empty holder, is expected to throw
 * glo::Assert_t.
 */
#include "glo/GLO_AutoPtr.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_SearchIter.h"
#include "glo/GLO_SmartPtr.h"
#include "glo/GLO_TwoWayLookupTable.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Optional, EmptyAndPresentCompareAndOrder)
{
    glo::Optional_t<int> empty, other;
    glo::Optional_t<int> three(3), four(4);
    EXPECT_TRUE(empty == other);
    EXPECT_FALSE(empty == three);
    // An absent value sorts before a present one, and two absent ones are equal, so neither is
    // less than the other.
    EXPECT_TRUE(empty < three);
    EXPECT_FALSE(three < empty);
    EXPECT_FALSE(empty < other);
    EXPECT_TRUE(three < four);
    EXPECT_TRUE(three == glo::Optional_t<int>(3));
}

TEST(Optional, AssignResetAndCopy)
{
    glo::Optional_t<std::string> a("x"), b;
    a = b;  // an empty one empties
    EXPECT_FALSE(a.IsSet());
    b.Assign("y");
    a = b;
    b.Assign("z");  // copies are independent
    EXPECT_EQ(a.Get(), "y");
    // Assigning through a reference to the same object must keep the value; emptying the target
    // before copying would lose it.
    const glo::Optional_t<std::string>& same = a;
    a = same;
    EXPECT_EQ(a.Get(), "y");
    glo::Optional_t<std::string> c(a);
    a.Reset();
    EXPECT_EQ(c.Get(), "y");
    EXPECT_THROW(a.Get(), glo::Assert_t);
}

// Adds one to the caller's counter when destroyed, so that int must outlive the object.
struct Counted_t : glo::RefCounter_t {
    explicit Counted_t(int* deletions, bool throwOnDelete = false)
        : deletions_(deletions), throw_(throwOnDelete) {}
    // Destructors are noexcept by default, and a throw from one would end the program;
    // noexcept(false) lets the exception reach the handle that deletes the object.
    ~Counted_t() noexcept(false) override
    {
        // Counted before the throw, so a destructor that fails is still recorded.
        ++*deletions_;
        if (throw_) throw std::runtime_error("destructor");
    }
    int* deletions_;
    bool throw_;
};

TEST(SmartPtr, LastHandleDeletesOnce)
{
    int deletions = 0;
    {
        glo::SmartPtr_t<Counted_t> a(new Counted_t(&deletions));
        glo::SmartPtr_t<Counted_t> b(a);
        EXPECT_EQ(a->GetRefCount(), 2);
        const glo::SmartPtr_t<Counted_t>& same = a;
        // Self-assignment must not drop the count to zero on the way; the counter read below would
        // then be 1.
        a = same;
        b = nullptr;
        EXPECT_EQ(deletions, 0);
        EXPECT_EQ(a->GetRefCount(), 1);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(SmartPtr, ThrowingDestructorDoesNotEscapeRelease)
{
    int deletions = 0;
    // The handle dies at the closing brace, inside the checked statement, so an exception leaving
    // its release would be caught here.
    EXPECT_NO_THROW({ glo::SmartPtr_t<Counted_t> a(new Counted_t(&deletions, true)); });
    EXPECT_EQ(deletions, 1);
}

TEST(SmartPtr, CopiesOnManyThreadsCountExactly)
{
    int deletions = 0;
    glo::SmartPtr_t<Counted_t> shared(new Counted_t(&deletions));
    std::vector<std::thread> threads;
    // The four threads make and drop 80000 copies in total. Each copy adds one and takes one away,
    // so a count updated without atomic steps could lose some and not end at 1.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) glo::SmartPtr_t<Counted_t> copy(shared);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared = nullptr;
    EXPECT_EQ(deletions, 1);
}

TEST(AutoPtr, ResetWithHeldPointerDeletesNothing)
{
    int deletions = 0;
    glo::AutoPtr_t<Counted_t> owner(new Counted_t(&deletions));
    // Resetting to the pointer already held must keep the object, or the owner would be left with
    // a dangling pointer.
    owner.Reset(owner.Get());
    EXPECT_EQ(deletions, 0);
    owner.Reset(new Counted_t(&deletions));
    EXPECT_EQ(deletions, 1);
    owner.Destroy();
    EXPECT_EQ(deletions, 2);
    EXPECT_THROW(owner.Get(), glo::Assert_t);
    EXPECT_THROW(owner->GetRefCount(), glo::Assert_t);
}

enum class Color_t { Red, Green, Blue };
using ColorTable_t = glo::TwoWayLookupTable_t<Color_t, std::string>;

TEST(TwoWayLookupTable, FindsEitherSideAndMissesAtEnd)
{
    const ColorTable_t::Pair_t pairs[] = {{Color_t::Red, "red"}, {Color_t::Green, "green"}};
    ColorTable_t table(pairs);
    EXPECT_EQ(table.FindFirst(Color_t::Green)->second, "green");
    EXPECT_EQ(table.FindSecond("red")->first, Color_t::Red);
    EXPECT_EQ(table.FindFirst(Color_t::Blue), table.end());
    EXPECT_EQ(table.FindSecond("blue"), table.end());
}

TEST(TwoWayLookupTable, RepeatedValueOnEitherSideIsAnAssertion)
{
    const ColorTable_t::Pair_t sameName[] = {{Color_t::Red, "red"}, {Color_t::Green, "red"}};
    const ColorTable_t::Pair_t sameKey[] = {{Color_t::Red, "red"}, {Color_t::Red, "rot"}};
    // The braces matter: with parentheses the statement would declare a variable named sameName
    // instead of building a table from the array.
    EXPECT_THROW(ColorTable_t{sameName}, glo::Assert_t);
    EXPECT_THROW(ColorTable_t{sameKey}, glo::Assert_t);
}

// A search over the numbers from a list that are at least a bound.
struct Numbers_t {
    std::vector<int> values;
    // Starts a search and returns the first match as a new int that the caller must delete, or
    // null if there is none. The position is left on the match so that Next can go on from it.
    int* First(std::size_t& position, const int& bound)
    {
        bound_ = bound;
        position = 0;
        return Advance(position);
    }
    // Steps past the last match, then replaces and deletes the caller's current result. At the end
    // current becomes null.
    void Next(int*& current, std::size_t& position)
    {
        ++position;
        int* next = Advance(position);
        delete current;
        current = next;
    }
    int* Advance(std::size_t& position)
    {
        while (position < values.size() && values[position] < bound_) ++position;
        return position < values.size() ? new int(values[position]) : nullptr;
    }
    // Set by First and read by later Next calls, so searches running on one object at the same
    // time must use the same bound.
    int bound_ = 0;
};

using First_t = glo::GetFirst_t<Numbers_t, int, std::size_t, int>;
using Next_t = glo::GetNext_t<Numbers_t, int, std::size_t>;
using Range_t = glo::SearchRange_t<int, std::size_t, int, First_t, Next_t>;

TEST(SearchIter, WalksResultsToTheEnd)
{
    // With bound 4 the search stops at positions 0, 2 and 4, skipping 1 and 3, and ends when the
    // position reaches 5.
    Numbers_t numbers{{5, 1, 7, 3, 9}};
    Range_t range(&numbers, First_t(&Numbers_t::First), Next_t(&Numbers_t::Next), 4);
    std::vector<int> found;
    for (auto it = range.Begin(); it != range.End(); ++it) found.push_back(*it);
    EXPECT_EQ(found, (std::vector<int>{5, 7, 9}));
    EXPECT_FALSE(range.IsEmpty());
}

TEST(SearchIter, NothingFoundIsEmptyAndCopiesAreIndependent)
{
    Numbers_t numbers{{1, 2, 3, 8, 9}};
    EXPECT_TRUE(Range_t(&numbers, First_t(&Numbers_t::First), Next_t(&Numbers_t::Next), 100).IsEmpty());

    Range_t range(&numbers, First_t(&Numbers_t::First), Next_t(&Numbers_t::Next), 8);
    auto a = range.Begin();
    auto b = a;
    EXPECT_NE(a, b);  // two live iterators never share a result
    ++a;
    EXPECT_EQ(*a, 9);
    EXPECT_EQ(*b, 8);
    // 9 was the last match, so this step finds nothing and the iterator becomes equal to End.
    ++a;
    EXPECT_EQ(a, range.End());
    ++a;  // stays at the end
    EXPECT_EQ(a, range.End());
}

} // namespace
