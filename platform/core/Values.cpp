/*
 * Creates reference-counted value objects and keeps the containers' references balanced. Each
 * pointer stored in an array or dictionary accounts for one retain, given back by a release when
 * the pointer leaves or the container is destroyed. The dictionary keeps an ordered entry list
 * beside a hash index of positions, so both must change together.
 */
#include "platform/core/Values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

int NumberObject::SaturatingInt(double d) {
    // NaN fails both range comparisons below and would reach the cast, where converting it to int
    // is undefined.
    if (std::isnan(d)) return 0;
    // Out-of-range values are settled before the cast: 3e9 gives 2147483647, while -2.9 passes
    // both checks and truncates to -2.
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(d);  // truncates toward zero
}

NumberObject* NumberObject::create(int v) {
    return autoreleased(new NumberObject(v, v));
}
NumberObject* NumberObject::create(double v) {
    return autoreleased(new NumberObject(SaturatingInt(v), v));
}
NumberObject* NumberObject::create(int i, double d) {
    return autoreleased(new NumberObject(i, d));
}
BoolObject* BoolObject::create(bool v) {
    return autoreleased(new BoolObject(v));
}
StringObject* StringObject::create(const std::string& v) {
    return autoreleased(new StringObject(v));
}

ObjectArray* ObjectArray::create() {
    return autoreleased(new ObjectArray());
}
ObjectArray::~ObjectArray() {
    removeAllObjects();
}

void ObjectArray::addObject(RefObject* obj) {
    if (!obj) return;
    obj->retain();
    items_.push_back(obj);
}

void ObjectArray::insertObject(RefObject* obj, std::size_t index) {
    if (!obj) return;
    obj->retain();
    // An index past the end is clamped, so index 9 in a three-item array appends.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), obj);
}

void ObjectArray::removeObjectAtIndex(std::size_t i) {
    if (i >= items_.size()) return;
    RefObject* obj = items_[i];
    // Unlinked before the release, which may destroy the object and run code that looks at this
    // array.
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    obj->release();
}

void ObjectArray::removeObject(RefObject* obj) {
    auto it = std::find(items_.begin(), items_.end(), obj);
    // Matches by pointer, not by value, and drops only the first occurrence; an object added twice
    // keeps its second place and retain.
    if (it != items_.end()) removeObjectAtIndex(static_cast<std::size_t>(it - items_.begin()));
}

void ObjectArray::removeAllObjects() {
    std::vector<RefObject*> old;
    // The member list is already empty while the releases run, so a destructor reaching back here
    // finds no dangling pointers.
    old.swap(items_);
    for (RefObject* obj : old) obj->release();
}

bool ObjectArray::containsObject(const RefObject* obj) const {
    return std::find(items_.begin(), items_.end(), obj) != items_.end();
}

ObjectDict* ObjectDict::create() {
    return autoreleased(new ObjectDict());
}
ObjectDict::~ObjectDict() {
    removeAllObjects();
}

RefObject* ObjectDict::objectForKey(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : entries_[it->second].second;
}

void ObjectDict::setObject(RefObject* obj, const std::string& key) {
    if (!obj) {
        removeObjectForKey(key);
        return;
    }
    // Retained before the old value is released: setting the same object again could otherwise
    // destroy it when this dictionary holds the last reference.
    obj->retain();
    auto it = index_.find(key);
    if (it != index_.end()) {
        RefObject* old = entries_[it->second].second;
        entries_[it->second].second = obj;
        old->release();
        return;
    }
    // The size before the append is the new entry's position, so this must precede the
    // emplace_back.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, obj);
}

void ObjectDict::removeObjectForKey(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    std::size_t at = it->second;
    index_.erase(it);
    RefObject* old = entries_[at].second;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // Later entries moved down one place: removing the first of a, b, c changes b from 1 to 0 and
    // c from 2 to 1.
    for (std::size_t i = at; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    old->release();
}

void ObjectDict::removeAllObjects() {
    std::vector<std::pair<std::string, RefObject*>> old;
    old.swap(entries_);
    index_.clear();
    for (auto& e : old) e.second->release();
}

std::vector<std::string> ObjectDict::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& e : entries_) keys.push_back(e.first);
    return keys;
}

}  // namespace engine
