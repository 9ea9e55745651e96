// The preferences store: a small key-value file ("Preferences.json") in the data directory.
// Every change is written at once. Frame thread only.
#pragma once

#include <map>
#include <string>

namespace kal {

class Preferences {
public:
    // The store of the current data directory.
    static Preferences& Current();

    // Reads the store kept in `dir`. A missing file is an empty store; an unreadable one is kept
    // aside as "Preferences.json.unreadable" and the store starts empty.
    void Open(const std::string& dir);

    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0) const;
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    // Removes every key, and the file.
    void DeleteAll();
    size_t Count() const { return values_.size(); }

private:
    void Write();
    std::string file_;
    std::map<std::string, std::string> values_;
};

}  // namespace kal
