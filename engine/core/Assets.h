// Scene data: templates and scenes read from JSON files under the asset directory.
//
// Everything is read and validated when the assets load; an error names the file, the object
// path and the field. The file format is documented in assets/README.md.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace kal {

class World;
class GameObject;
class Transform;

struct AssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ComponentDesc {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    Json fields = Json::object();
};

struct ObjectDesc {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    bool isStatic = false;
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // Euler degrees
    Vec3 scale{1, 1, 1};
    // A copy of another template placed here; name, tag, active and pose override its root.
    std::string templateName;
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
    // Which overrides a template instance sets.
    bool hasName = false, hasTag = false, hasActive = false, hasPosition = false, hasRotation = false, hasScale = false,
         hasStatic = false;

    const ObjectDesc* FindChild(const std::string& path) const;
};

class Template {
public:
    std::string name;
    std::string file;
    ObjectDesc root;
};

struct SceneDesc {
    std::string name;
    std::string file;
    std::vector<ObjectDesc> roots;
};

class Assets {
public:
    // `dir` holds scenes/*.json and templates/**/*.json.
    explicit Assets(std::string dir);
    // The asset directory: the environment's KAL_ASSET_DIR, else the build's source assets.
    static std::string DefaultDir();

    // Reads and validates every file; throws AssetError naming the first problem found.
    void LoadAll();
    // Adds a template or scene from JSON text (tests); validated at once, throws AssetError.
    const Template& AddTemplate(const std::string& jsonText, const std::string& fileName = "<memory>");
    const SceneDesc& AddScene(const std::string& jsonText, const std::string& fileName = "<memory>");

    const Template* FindTemplate(const std::string& name) const;
    const SceneDesc* FindScene(const std::string& name) const;
    const std::string& Dir() const { return dir_; }

    // Builds objects from descriptions in `world` (used by World::Instantiate and scenes).
    // The root stays inactive when `activate` is false, so the caller can place it first.
    GameObject* Build(World& world, const ObjectDesc& desc, Transform* parent, const std::string& rootName,
                      const std::string& file, bool activate = true) const;
    std::vector<GameObject*> BuildScene(World& world, const SceneDesc& scene) const;

    // Objects inside objects in one tree, counting through placed template copies; deeper trees
    // are refused when they load (building and destroying walk them recursively).
    static constexpr int kMaxObjectNesting = 64;

private:
    // Loading runs in stages: list the files, parse each into descriptions, check the placed
    // template copies (cycles, nesting), then validate every field value.
    void ParseFile(const std::string& file, const std::string& text, bool isScene, const std::string& stem,
                   std::vector<const Template*>& templatesToCheck, std::vector<const SceneDesc*>& scenesToCheck);
    void CheckPlacedTemplates(const Template& t) const;
    void CheckPlacedTemplates(const SceneDesc& s) const;
    void Validate(const ObjectDesc& d, const std::string& file, const std::string& path,
                  const std::function<const ObjectDesc*(const std::string&)>& findDesc) const;
    void ValidateFile(const std::string& file, const std::vector<const ObjectDesc*>& roots, bool isScene) const;

    std::string dir_;
    std::map<std::string, std::unique_ptr<Template>> templates_;
    std::map<std::string, std::unique_ptr<SceneDesc>> scenes_;
};

}  // namespace kal
