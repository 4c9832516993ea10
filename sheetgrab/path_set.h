#pragma once
// A set of paths compared as Windows compares names (without regard to case),
// each path folded once when it is added; a lookup folds its path once, or
// takes a key the caller folded for several lookups.
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "text/compare.h"

namespace sheetgrab {

class PathSet {
  using Map = std::map<text::CaseKey, std::string>;

 public:
  // The paths in the order of their keys, each as it was first added.
  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    const_iterator() = default;
    explicit const_iterator(Map::const_iterator at) : at_(at) {}
    reference operator*() const { return at_->second; }
    pointer operator->() const { return &at_->second; }
    const_iterator& operator++() { ++at_; return *this; }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() { --at_; return *this; }
    const_iterator operator--(int) { return const_iterator(at_--); }
    bool operator==(const const_iterator&) const = default;

   private:
    Map::const_iterator at_;
  };
  using iterator = const_iterator;
  using value_type = std::string;

  PathSet() = default;
  PathSet(std::initializer_list<std::string> paths) {
    for (const std::string& path : paths) insert(path);
  }

  // False when the path is there already in some spelling (which stays).
  bool insert(std::string path) {
    text::CaseKey key = text::CaseKeyOf(path);
    return insert(std::move(key), std::move(path));
  }
  bool insert(text::CaseKey key, std::string path) { return paths_.try_emplace(std::move(key), std::move(path)).second; }
  bool contains(std::string_view path) const { return contains(text::CaseKeyOf(path)); }
  bool contains(const text::CaseKey& key) const { return paths_.contains(key); }

  bool empty() const { return paths_.empty(); }
  std::size_t size() const { return paths_.size(); }
  void clear() { paths_.clear(); }
  const_iterator begin() const { return const_iterator(paths_.begin()); }
  const_iterator end() const { return const_iterator(paths_.end()); }

  bool operator==(const PathSet&) const = default;

 private:
  Map paths_;
};

}  // namespace sheetgrab
