// Maps a JSON object onto a fresh record by member name: named fields are set, every other field
// keeps its zero, false or empty value, unknown members are ignored. A member of the wrong type
// is an error.
//
//     JsonMapper m(text);                      // throws JsonMapError on bad JSON / not an object
//     m.Map("money", d.money).Map("taxes", d.taxes);
//     m.MapList("userMotorbikes", d.userMotorbikes, [](JsonMapper& e, MotorbikeData& v) {...});
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kal {

class JsonMapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonMapper {
public:
    explicit JsonMapper(const std::string& text);
    explicit JsonMapper(const nlohmann::json& object, std::string path = "");
    JsonMapper(const JsonMapper&) = delete;
    JsonMapper& operator=(const JsonMapper&) = delete;

    JsonMapper& Map(const char* name, int32_t& out);
    JsonMapper& Map(const char* name, float& out);
    JsonMapper& Map(const char* name, bool& out);
    JsonMapper& Map(const char* name, std::string& out);
    JsonMapper& Map(const char* name, std::vector<std::string>& out);
    template <class T>
    JsonMapper& MapList(const char* name, std::vector<T>& out, const std::function<void(JsonMapper&, T&)>& mapElement) {
        const nlohmann::json* a = Member(name, "an array");
        if (!a) return *this;
        if (!a->is_array()) Fail(name, "an array");
        out.clear();
        for (size_t i = 0; i < a->size(); ++i) {
            const auto& e = (*a)[i];
            if (!e.is_object()) Fail(name, "an array of objects");
            JsonMapper sub(e, Path(name) + "[" + std::to_string(i) + "]");
            out.emplace_back();
            mapElement(sub, out.back());
        }
        return *this;
    }

private:
    const nlohmann::json* Member(const char* name, const char* expected) const;
    [[noreturn]] void Fail(const char* name, const char* expected) const;
    std::string Path(const char* name) const;
    nlohmann::json owned_;
    const nlohmann::json* object_;
    std::string path_;
};

}  // namespace kal
