#include "platform/core/Json.h"

#include <cjson/cJSON.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

// cJSON does the parsing and printing. Around it:
// - cJSON keeps strings as C strings, so a NUL (\u0000) travels through it
//   as U+10FFFF, a noncharacter that saved text never holds; the text is
//   checked (no raw control characters in strings, as JSON asks) and the
//   escape swapped before cJSON sees it, and swapped back after.
// - Numbers past the double range read as the largest finite double of their
//   sign; numbers print through a raw item in the fewest digits (from 15)
//   that read back as the same double.

namespace engine {
namespace Json {
namespace {

struct CJsonDeleter {
    void operator()(cJSON* j) const { cJSON_Delete(j); }
};
using CJsonPtr = std::unique_ptr<cJSON, CJsonDeleter>;

// U+10FFFF in UTF-8, and its JSON escape.
constexpr char kNulStandIn[] = "\xF4\x8F\xBF\xBF";
constexpr char kNulStandInEscape[] = "\\udbff\\udfff";

void ReplaceAll(std::string* s, const std::string& from, const std::string& to) {
    for (std::size_t pos = s->find(from); pos != std::string::npos; pos = s->find(from, pos + to.size()))
        s->replace(pos, from.size(), to);
}

// Text with each \u0000 escape inside a string swapped for the stand-in's
// escape; false when a string holds a raw control character (a raw NUL
// included), which JSON does not allow.
bool SwapNulEscapes(const std::string& text, std::string* out) {
    out->clear();
    out->reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString) {
            if (c == '"') inString = true;
            out->push_back(c);
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c == '"') {
            inString = false;
            out->push_back(c);
        } else if (c == '\\' && i + 1 < text.size()) {
            if (text.compare(i + 1, 5, "u0000") == 0) {
                *out += kNulStandInEscape;
                i += 5;
            } else {
                out->push_back(c);
                out->push_back(text[++i]);
            }
        } else {
            out->push_back(c);
        }
    }
    return true;
}

std::string FromCString(const char* s) {
    std::string out = s ? s : "";
    if (out.find(kNulStandIn) != std::string::npos) ReplaceAll(&out, kNulStandIn, std::string(1, '\0'));
    return out;
}

std::string ToCString(const std::string& s) {
    std::string out = s;
    if (out.find('\0') != std::string::npos) ReplaceAll(&out, std::string(1, '\0'), kNulStandIn);
    return out;
}

RefObject* FromJson(const cJSON* item, int depth, bool* ok);

ObjectDict* DictFromJson(const cJSON* obj, int depth, bool* ok) {
    ObjectDict* dict = ObjectDict::create();
    for (const cJSON* c = obj->child; c; c = c->next) {
        RefObject* v = FromJson(c, depth + 1, ok);
        if (!*ok) return nullptr;
        if (v && c->string) dict->setObject(v, FromCString(c->string));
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
    if (cJSON_IsNumber(item)) {
        double d = item->valuedouble;
        if (std::isinf(d)) d = d > 0 ? DBL_MAX : -DBL_MAX;
        if (std::isnan(d)) d = 0;
        return NumberObject::create(d);
    }
    if (cJSON_IsString(item)) return StringObject::create(FromCString(item->valuestring));
    return nullptr;  // null and invalid members are dropped
}

// Whether no object or array below item lies deeper than kMaxDepth (item at depth).
bool DepthWithin(const cJSON* item, int depth) {
    if (!cJSON_IsObject(item) && !cJSON_IsArray(item)) return true;
    if (depth > kMaxDepth) return false;
    for (const cJSON* c = item->child; c; c = c->next)
        if (!DepthWithin(c, depth + 1)) return false;
    return true;
}

// The text's one object (nullptr with *error set as ParseDict sets it).
CJsonPtr ParseObject(const std::string& text, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = std::string("no dictionary: ") + why;
        return CJsonPtr();
    };
    if (text.empty()) return fail("empty text");
    std::string swapped;
    if (!SwapNulEscapes(text, &swapped)) return fail("not JSON");
    const char* end = nullptr;
    CJsonPtr root(cJSON_ParseWithLengthOpts(swapped.data(), swapped.size(), &end, 0));
    if (!root) return fail("not JSON");
    // Only white space may follow the value.
    for (const char* p = end ? end : swapped.data() + swapped.size(); p < swapped.data() + swapped.size();
         ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return fail("not JSON");
    if (!cJSON_IsObject(root.get())) return fail("not an object");
    return root;
}

cJSON* NumberToJson(double d) {
    if (std::isnan(d)) d = 0;
    if (std::isinf(d)) d = d > 0 ? DBL_MAX : -DBL_MAX;
    char buf[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%1.*g", digits, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return cJSON_CreateRaw(buf);
}

// Containers deeper than kMaxDepth print as null (no unbounded recursion).
cJSON* ToJson(const RefObject* obj, int depth) {
    if (auto d = dynamic_cast<const ObjectDict*>(obj)) {
        if (depth > kMaxDepth) return cJSON_CreateNull();
        cJSON* o = cJSON_CreateObject();
        for (const auto& e : d->entries())
            cJSON_AddItemToObject(o, ToCString(e.first).c_str(), ToJson(e.second, depth + 1));
        return o;
    }
    if (auto a = dynamic_cast<const ObjectArray*>(obj)) {
        if (depth > kMaxDepth) return cJSON_CreateNull();
        cJSON* o = cJSON_CreateArray();
        for (RefObject* v : a->items()) cJSON_AddItemToArray(o, ToJson(v, depth + 1));
        return o;
    }
    if (auto n = dynamic_cast<const NumberObject*>(obj)) return NumberToJson(n->getDoubleValue());
    if (auto b = dynamic_cast<const BoolObject*>(obj)) return cJSON_CreateBool(b->getValue());
    if (auto s = dynamic_cast<const StringObject*>(obj))
        return cJSON_CreateString(ToCString(s->getString()).c_str());
    return cJSON_CreateNull();
}

std::string Print(const ObjectDict* dict, bool formatted) {
    if (!dict) return "{}";
    CJsonPtr root(ToJson(dict, 1));
    char* text = formatted ? cJSON_Print(root.get()) : cJSON_PrintUnformatted(root.get());
    if (!text) return "{}";
    std::string out(text);
    cJSON_free(text);
    // cJSON writes the stand-in as raw UTF-8; it goes out as the NUL escape.
    if (out.find(kNulStandIn) != std::string::npos) ReplaceAll(&out, kNulStandIn, "\\u0000");
    return out;
}

}  // namespace

ObjectDict* ParseDict(const std::string& text, std::string* error) {
    CJsonPtr root = ParseObject(text, error);
    if (!root) return nullptr;
    bool ok = true;
    ObjectDict* dict = DictFromJson(root.get(), 1, &ok);
    if (!ok) {
        if (error) *error = "no dictionary: nested too deep";
        return nullptr;
    }
    if (error) error->clear();
    return dict;
}

bool ParseStringMembers(const std::string& text, std::map<std::string, std::string>* out,
                        std::string* error) {
    out->clear();
    CJsonPtr root = ParseObject(text, error);
    if (!root) return false;
    if (!DepthWithin(root.get(), 1)) {
        if (error) *error = "no dictionary: nested too deep";
        return false;
    }
    // As ParseDict's dictionary holds them: a later member of the same name
    // replaces an earlier one, a null one is dropped.
    for (const cJSON* c = root->child; c; c = c->next) {
        if (!c->string || cJSON_IsNull(c) || cJSON_IsInvalid(c)) continue;
        if (cJSON_IsString(c))
            (*out)[FromCString(c->string)] = FromCString(c->valuestring);
        else
            out->erase(FromCString(c->string));
    }
    if (error) error->clear();
    return true;
}

std::string PrintDict(const ObjectDict* dict) {
    return Print(dict, true);
}
std::string PrintDictCompact(const ObjectDict* dict) {
    return Print(dict, false);
}

}  // namespace Json
}  // namespace engine
