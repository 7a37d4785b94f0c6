#include "platform/core/Json.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <memory>

namespace engine {
namespace Json {
namespace {

struct CJsonDeleter {
    void operator()(cJSON* j) const { cJSON_Delete(j); }
};
using CJsonPtr = std::unique_ptr<cJSON, CJsonDeleter>;

RefObject* FromJson(const cJSON* item, int depth, bool* ok);

ObjectDict* DictFromJson(const cJSON* obj, int depth, bool* ok) {
    ObjectDict* dict = ObjectDict::create();
    for (const cJSON* c = obj->child; c; c = c->next) {
        RefObject* v = FromJson(c, depth + 1, ok);
        if (!*ok) return nullptr;
        if (v && c->string) dict->setObject(v, c->string);
    }
    return dict;
}

RefObject* FromJson(const cJSON* item, int depth, bool* ok) {
    if ((cJSON_IsObject(item) || cJSON_IsArray(item)) && depth > kMaxDepth) {
        *ok = false;
        return nullptr;
    }
    if (cJSON_IsObject(item)) return DictFromJson(item, depth, ok);
    if (cJSON_IsArray(item)) {
        ObjectArray* arr = ObjectArray::create();
        for (const cJSON* c = item->child; c; c = c->next) {
            RefObject* v = FromJson(c, depth + 1, ok);
            if (!*ok) return nullptr;
            if (v) arr->addObject(v);
        }
        return arr;
    }
    if (cJSON_IsBool(item)) return BoolObject::create(cJSON_IsTrue(item) != 0);
    if (cJSON_IsNumber(item)) return NumberObject::create(item->valuedouble);
    if (cJSON_IsString(item)) return StringObject::create(item->valuestring ? item->valuestring : "");
    return nullptr;  // null and invalid members are dropped
}

// Containers deeper than kMaxDepth print as null (no unbounded recursion).
cJSON* ToJson(const RefObject* obj, int depth) {
    if (auto d = dynamic_cast<const ObjectDict*>(obj)) {
        if (depth > kMaxDepth) return cJSON_CreateNull();
        cJSON* o = cJSON_CreateObject();
        for (const auto& e : d->entries()) cJSON_AddItemToObject(o, e.first.c_str(), ToJson(e.second, depth + 1));
        return o;
    }
    if (auto a = dynamic_cast<const ObjectArray*>(obj)) {
        if (depth > kMaxDepth) return cJSON_CreateNull();
        cJSON* o = cJSON_CreateArray();
        for (RefObject* v : a->items()) cJSON_AddItemToArray(o, ToJson(v, depth + 1));
        return o;
    }
    if (auto n = dynamic_cast<const NumberObject*>(obj)) {
        double d = n->getDoubleValue();
        if (!std::isfinite(d)) return cJSON_CreateNull();
        return cJSON_CreateNumber(d);
    }
    if (auto b = dynamic_cast<const BoolObject*>(obj)) return cJSON_CreateBool(b->getValue());
    if (auto s = dynamic_cast<const StringObject*>(obj)) return cJSON_CreateString(s->getString().c_str());
    return cJSON_CreateNull();
}

std::string Print(const ObjectDict* dict, bool formatted) {
    if (!dict) return "{}";
    CJsonPtr root(ToJson(dict, 1));
    char* text = formatted ? cJSON_Print(root.get()) : cJSON_PrintUnformatted(root.get());
    if (!text) return "{}";
    std::string out(text);
    cJSON_free(text);
    return out;
}

}  // namespace

ObjectDict* ParseDict(const std::string& text, std::string* error) {
    auto fail = [&](const char* why) -> ObjectDict* {
        if (error) *error = std::string("no dictionary: ") + why;
        return nullptr;
    };
    if (text.empty()) return fail("empty text");
    const char* end = nullptr;
    CJsonPtr root(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, 0));
    if (!root) return fail("not JSON");
    // Only white space may follow the value.
    for (const char* p = end ? end : text.data() + text.size(); p < text.data() + text.size(); ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return fail("not JSON");
    if (!cJSON_IsObject(root.get())) return fail("not an object");
    bool ok = true;
    ObjectDict* dict = DictFromJson(root.get(), 1, &ok);
    if (!ok) return fail("nested too deep");
    if (error) error->clear();
    return dict;
}

std::string PrintDict(const ObjectDict* dict) { return Print(dict, true); }
std::string PrintDictCompact(const ObjectDict* dict) { return Print(dict, false); }

}  // namespace Json
}  // namespace engine
