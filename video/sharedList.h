#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

// A list whose entries may hold one stored value together: the graphics pack keeps an
// image's record and pixels once however many "<img>" lines name its file, at four
// bytes an entry. Entries are read-only; each is appended, shared or erased whole.
template <class T>
class sharedList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator(const sharedList* owner, size_t at) : list(owner), entry(at) {}
        reference operator*() const { return (*list)[entry]; }
        pointer operator->() const { return &(*list)[entry]; }
        const_iterator& operator++() {
            ++entry;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return entry == other.entry; }
        bool operator!=(const const_iterator& other) const { return entry != other.entry; }

    private:
        const sharedList* list;
        size_t entry;
    };

    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    const T& operator[](size_t entry) const { return values[entries[entry]]; }
    const T& back() const { return values[entries.back()]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    // Each stored value once.
    const std::vector<T>& distinct() const { return values; }

    // A new entry with a value of its own.
    void push_back(T value) {
        entries.push_back(static_cast<uint32_t>(values.size()));
        values.push_back(std::move(value));
    }
    void emplace_back() { push_back(T()); }
    // A new entry holding the value of an existing one.
    void pushShared(size_t entry) { entries.push_back(entries[entry]); }
    // The value goes with its last entry.
    void erase(size_t entry) {
        const uint32_t value = entries[entry];
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(entry));
        if (std::find(entries.begin(), entries.end(), value) != entries.end()) return;
        values.erase(values.begin() + value);
        for (uint32_t& e : entries)
            if (e > value) --e;
    }
    void clear() {
        entries.clear();
        values.clear();
    }

private:
    std::vector<uint32_t> entries;  // index into values
    std::vector<T> values;
};
