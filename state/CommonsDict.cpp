// Typed dictionary accessors of Commons. A value of another kind reads as missing.

#include "state/Commons.h"

using engine::BoolObject;
using engine::NumberObject;
using engine::ObjectArray;
using engine::ObjectDict;
using engine::StringObject;

namespace {
// A null dictionary reads like a missing key, so the getters below need a single null test.
template <class T>
T* Lookup(const std::string& key, const ObjectDict* dict) {
    return dict ? dict->get<T>(key) : nullptr;
}
}  // namespace

int Commons::GetIntFromDictionary(const std::string& key, const ObjectDict* dict) {
    NumberObject* n = Lookup<NumberObject>(key, dict);
    // A stored -1 looks the same to the caller as a missing key.
    return n ? n->getIntValue() : -1;
}

void Commons::SetIntForDictionary(const std::string& key, int value, ObjectDict* dict) {
    // Without a dictionary the write is dropped silently.
    if (dict) dict->setObject(NumberObject::create(value), key);
}

double Commons::GetDoubleFromDictionary(const std::string& key, const ObjectDict* dict) {
    NumberObject* n = Lookup<NumberObject>(key, dict);
    // Integers and doubles share NumberObject, so a value stored by SetIntForDictionary is found
    // here too.
    return n ? n->getDoubleValue() : 0.0;
}

void Commons::SetDoubleForDictionary(const std::string& key, double value, ObjectDict* dict) {
    if (dict) dict->setObject(NumberObject::create(value), key);
}

std::string Commons::GetStringFromDictionary(const std::string& key, const ObjectDict* dict) {
    StringObject* s = Lookup<StringObject>(key, dict);
    return s ? s->getString() : std::string();
}

void Commons::SetStringForDictionary(const std::string& key, const std::string& text, ObjectDict* dict) {
    if (dict) dict->setObject(StringObject::create(text), key);
}

bool Commons::GetBoolFromDictionary(const std::string& key, const ObjectDict* dict) {
    BoolObject* b = Lookup<BoolObject>(key, dict);
    // Only a BoolObject counts: a number 1 stored under the key reads as false.
    return b ? b->getValue() : false;
}

void Commons::SetBoolForDictionary(const std::string& key, bool value, ObjectDict* dict) {
    if (dict) dict->setObject(BoolObject::create(value), key);
}

ObjectArray* Commons::GetArrayFromDictionary(const std::string& key, const ObjectDict* dict) {
    // nullptr for a null dictionary, a missing key or another kind of value, so callers must test
    // the result.
    return Lookup<ObjectArray>(key, dict);
}

void Commons::SetArrayForDictionary(const std::string& key, ObjectArray* array, ObjectDict* dict) {
    // The array is deliberately not tested: passing null on to setObject is what removes the key.
    if (dict) dict->setObject(array, key);
}

ObjectDict* Commons::GetDicFromDictionary(const std::string& key, const ObjectDict* dict) {
    // The result can go straight into another getter, since a null dictionary is accepted there.
    return Lookup<ObjectDict>(key, dict);
}
