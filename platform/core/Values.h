#pragma once
// Value kinds held by saved records and JSON replies.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"

namespace engine {

// An int and a double side by side. From a double, the int is its integer
// part truncated toward zero and saturated at the int range.
class NumberObject : public RefObject {
  public:
    static NumberObject* create(int v);
    static NumberObject* create(double v);
    static NumberObject* create(int i, double d);
    static int SaturatingInt(double d);

    int getIntValue() const { return int_; }
    double getDoubleValue() const { return double_; }
    void setValue(int v) {
        int_ = v;
        double_ = v;
    }
    void setValue(double v) {
        double_ = v;
        int_ = SaturatingInt(v);
    }

  private:
    NumberObject(int i, double d) : int_(i), double_(d) {}
    int int_;
    double double_;
};

class BoolObject : public RefObject {
  public:
    static BoolObject* create(bool v);
    bool getValue() const { return value_; }
    void setValue(bool v) { value_ = v; }

  private:
    explicit BoolObject(bool v) : value_(v) {}
    bool value_;
};

class StringObject : public RefObject {
  public:
    static StringObject* create(const std::string& v);
    const std::string& getString() const { return value_; }
    void setString(const std::string& v) { value_ = v; }

  private:
    explicit StringObject(std::string v) : value_(std::move(v)) {}
    std::string value_;
};

// Ordered array of retained objects.
class ObjectArray : public RefObject {
  public:
    static ObjectArray* create();
    ~ObjectArray() override;

    std::size_t count() const { return items_.size(); }
    RefObject* objectAtIndex(std::size_t i) const { return i < items_.size() ? items_[i] : nullptr; }
    template <class T>
    T* at(std::size_t i) const {
        return dynamic_cast<T*>(objectAtIndex(i));
    }
    void addObject(RefObject* obj);
    void insertObject(RefObject* obj, std::size_t index);
    void removeObjectAtIndex(std::size_t i);
    void removeObject(RefObject* obj);
    void removeAllObjects();
    bool containsObject(const RefObject* obj) const;
    const std::vector<RefObject*>& items() const { return items_; }

  private:
    ObjectArray() = default;
    std::vector<RefObject*> items_;
};

// Text-keyed dictionary of retained objects. Keeps insertion order (a key set
// again keeps its place), so printed JSON is stable.
class ObjectDict : public RefObject {
  public:
    static ObjectDict* create();
    ~ObjectDict() override;

    std::size_t count() const { return entries_.size(); }
    RefObject* objectForKey(const std::string& key) const;
    template <class T>
    T* get(const std::string& key) const {
        return dynamic_cast<T*>(objectForKey(key));
    }
    // Retains obj; a null obj removes the key.
    void setObject(RefObject* obj, const std::string& key);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();
    bool hasKey(const std::string& key) const { return objectForKey(key) != nullptr; }
    std::vector<std::string> allKeys() const;
    const std::vector<std::pair<std::string, RefObject*>>& entries() const { return entries_; }

  private:
    ObjectDict() = default;
    std::vector<std::pair<std::string, RefObject*>> entries_;
    std::unordered_map<std::string, std::size_t> index_;  // key -> place in entries_
};

}  // namespace engine
