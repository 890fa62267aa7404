#ifndef GLO_MFUCACHE_H
#define GLO_MFUCACHE_H
// GLO_MFUCache.h - a cache that keeps the entries looked up most often. Every lookup counts,
// also for keys not (or no longer) cached; a new entry displaces the one that has waited longest
// among those with the lowest count, but only when its own count is at least that count.
#include "glo/GLO_Exception.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace glo {

template <class Key, class Value>
class MFUCache_t {
public:
    explicit MFUCache_t(std::size_t capacity) : capacity_(capacity) {}

    // The entry, or null; counts the lookup.
    Value* Find(const Key& key)
    {
        std::uint64_t& count = uses_[key];
        auto entry = entries_.find(key);
        if (entry != entries_.end()) {
            Unbucket(count, key);
            buckets_[count + 1].push_back(key);
        }
        ++count;
        return entry == entries_.end() ? nullptr : &entry->second;
    }

    // The entry and whether the value was taken (an existing entry is returned as it is). A
    // displaced entry is handed out in evicted.
    std::pair<Value*, bool> Insert(const Key& key, Value&& value, std::optional<std::pair<Key, Value>>& evicted)
    {
        evicted.reset();
        auto entry = entries_.find(key);
        if (entry != entries_.end()) return {&entry->second, false};
        const auto use = uses_.find(key);
        const std::uint64_t count = use == uses_.end() ? 0 : use->second;
        if (entries_.size() >= capacity_) {
            if (buckets_.empty() || count < buckets_.begin()->first) return {nullptr, false};
            const std::uint64_t lowest = buckets_.begin()->first;
            const Key victim = buckets_.begin()->second.front();
            auto old = entries_.find(victim);
            Assert(old != entries_.end(), "GLO_MFUCache", __LINE__);
            evicted.emplace(victim, std::move(old->second));
            entries_.erase(old);
            Unbucket(lowest, victim);
        }
        buckets_[count].push_back(key);
        auto added = entries_.emplace(key, std::move(value)).first;
        return {&added->second, true};
    }

    // Every entry, in key order.
    template <class Visit>
    void ForEach(Visit visit)
    {
        for (auto& [key, value] : entries_) visit(key, value);
    }

    // Every entry, handed out and removed.
    template <class Visit>
    void Drain(Visit visit)
    {
        for (auto& [key, value] : entries_) visit(key, value);
        entries_.clear();
        buckets_.clear();
    }

    std::size_t Size() const noexcept { return entries_.size(); }
    std::uint64_t UseCount(const Key& key) const
    {
        const auto use = uses_.find(key);
        return use == uses_.end() ? 0 : use->second;
    }

private:
    void Unbucket(std::uint64_t count, const Key& key)
    {
        auto bucket = buckets_.find(count);
        Assert(bucket != buckets_.end(), "GLO_MFUCache", __LINE__);
        auto& keys = bucket->second;
        std::size_t at = 0;
        while (at < keys.size() && !(keys[at] == key)) ++at;
        Assert(at < keys.size(), "GLO_MFUCache", __LINE__);
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(at));
        if (keys.empty()) buckets_.erase(bucket);
    }

    std::size_t capacity_;
    std::map<Key, Value> entries_;
    std::map<Key, std::uint64_t> uses_;
    std::map<std::uint64_t, std::deque<Key>> buckets_;
};

} // namespace glo

#endif
