/*
 * Reads typed members out of a JSON object, throwing JsonMapError when a value doesn't fit. Each
 * Map overload fetches its value through Member, returns early if there is none, checks the type
 * and then writes the field, so a rejected member leaves its own field unchanged. Fields mapped
 * earlier in a chain keep their new values when a later one throws. Path builds the dotted name
 * that Fail puts in the message.
 */
#include "engine/platform/JsonMapper.h"

#include <cmath>
#include <limits>

#include "engine/core/JsonText.h"

namespace kal {

// object_ points at this mapper's own owned_, which is filled in the body; a copied pointer would
// still refer to the source mapper, so copying is deleted.
JsonMapper::JsonMapper(const std::string& text) : object_(&owned_) {
    try {
        owned_ = ParseJsonText(text);
    } catch (const JsonTextError& e) {
        throw JsonMapError(std::string("bad JSON: ") + e.what());
    }
    if (!owned_.is_object()) throw JsonMapError("the JSON text is not an object");
}

// Borrows the object without copying it, so the JSON must outlive this mapper.
JsonMapper::JsonMapper(const nlohmann::json& object, std::string path) : object_(&object), path_(std::move(path)) {
    if (!object_->is_object()) throw JsonMapError((path_.empty() ? "the value" : path_) + " is not an object");
}

std::string JsonMapper::Path(const char* name) const { return path_.empty() ? name : path_ + "." + name; }

const nlohmann::json* JsonMapper::Member(const char* name, const char*) const {
    auto it = object_->find(name);
    // A null member counts as absent, so the caller's field keeps its value.
    if (it == object_->end() || it->is_null()) return nullptr;
    return &*it;
}

void JsonMapper::Fail(const char* name, const char* expected) const {
    throw JsonMapError("member \"" + Path(name) + "\" is not " + expected);
}

JsonMapper& JsonMapper::Map(const char* name, int32_t& out) {
    const auto* v = Member(name, "a whole number");
    if (!v) return *this;
    if (v->is_number_integer()) {
        const auto n = v->get<int64_t>();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            Fail(name, "a 32-bit whole number");
        out = static_cast<int32_t>(n);
    } else if (v->is_number_unsigned()) {
        Fail(name, "a 32-bit whole number");
    } else {
        // A number stored as floating point is refused here, even 5.0.
        Fail(name, "a whole number");
    }
    return *this;
}

JsonMapper& JsonMapper::Map(const char* name, float& out) {
    const auto* v = Member(name, "a number");
    if (!v) return *this;
    if (!v->is_number()) Fail(name, "a number");
    const double d = v->get<double>();
    // Checked before the cast, because converting a double outside float's range is undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) Fail(name, "a number within 3.4e38");
    out = static_cast<float>(d);
    return *this;
}

JsonMapper& JsonMapper::Map(const char* name, bool& out) {
    const auto* v = Member(name, "true or false");
    if (!v) return *this;
    if (!v->is_boolean()) Fail(name, "true or false");
    out = v->get<bool>();
    return *this;
}

JsonMapper& JsonMapper::Map(const char* name, std::string& out) {
    const auto* v = Member(name, "a text");
    if (!v) return *this;
    if (!v->is_string()) Fail(name, "a text");
    out = v->get<std::string>();
    return *this;
}

JsonMapper& JsonMapper::Map(const char* name, std::vector<std::string>& out) {
    const auto* v = Member(name, "an array of texts");
    if (!v) return *this;
    if (!v->is_array()) Fail(name, "an array of texts");
    // Collected aside so that a wrong element halfway through leaves out untouched.
    std::vector<std::string> items;
    for (const auto& e : *v) {
        if (!e.is_string()) Fail(name, "an array of texts");
        items.push_back(e.get<std::string>());
    }
    out = std::move(items);
    return *this;
}

}  // namespace kal
