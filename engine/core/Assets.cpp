// Sections: paths · parsing · placed template copies · validation · building · loading files
#include "engine/core/Assets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace kal {

namespace fs = std::filesystem;

Assets::Assets(std::string dir) : dir_(std::move(dir)) {}

// An environment variable that is set but empty counts as unset, so the built-in directory is
// used.
std::string Assets::DefaultDir() {
    if (const char* env = std::getenv("KAL_ASSET_DIR"); env && *env) return env;
    return KAL_DEFAULT_ASSET_DIR;
}

// ---- paths -------------------------------------------------------------------------------------

static std::vector<std::string> SplitPath(const std::string& path) {
    // Empty parts and "." are dropped, so "a//./b/" gives a and b, and an empty path gives no
    // parts at all.
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string p;
    while (std::getline(ss, p, '/'))
        if (!p.empty() && p != ".") parts.push_back(p);
    return parts;
}

// Walks down one name at a time and takes the first child that matches. An empty path returns the
// object itself. It looks at the children written in this description and does not enter a placed
// template, as the walk in ValidateFile does.
const ObjectDesc* ObjectDesc::FindChild(const std::string& path) const {
    const ObjectDesc* d = this;
    for (const auto& part : SplitPath(path)) {
        const ObjectDesc* next = nullptr;
        for (const auto& c : d->children)
            if (c.name == part) {
                next = &c;
                break;
            }
        if (!next) return nullptr;
        d = next;
    }
    return d;
}

// ---- parsing: one JSON object into an object description ------------------------------------

static AssetError Fail(const std::string& file, const std::string& path, const std::string& what) {
    // Builds the error but does not throw it, so callers write "throw Fail(...)". The path is left
    // out when empty, as it is for a fault found before the root's name is known.
    return AssetError(file + ": " + (path.empty() ? "" : path + ": ") + what);
}

static Json ParseJson(const std::string& text, const std::string& file) {
    try {
        return ParseJsonText(text);
    } catch (const JsonTextError& e) {
        // Turned into an AssetError so that loading reports bad JSON in the same type as its other
        // faults, with the file's name in front.
        throw AssetError(file + ": not valid JSON: " + e.what());
    }
}

static Vec3 ReadVec3(const Json& v, const std::string& file, const std::string& path, const char* key) {
    float f[3];
    // An empty text means success; otherwise it is the reason, which gets the file, object path
    // and key put before it.
    std::string e = ReadFloatArray(v, f, 3, 3, nullptr);
    if (!e.empty()) throw Fail(file, path, std::string(key) + ": " + e);
    return Vec3(f[0], f[1], f[2]);
}

// Returns whether the key was present, and leaves `out` alone when it was not, so the default
// stands. Callers keep the result because "false" and "not given" differ for a template copy,
// which otherwise takes the template's own value.
static bool ReadFlag(const Json& j, const char* key, bool& out, const std::string& file, const std::string& path) {
    if (!j.contains(key)) return false;
    if (!j[key].is_boolean()) throw Fail(file, path, std::string(key) + ": expected true or false");
    out = j[key].get<bool>();
    return true;
}

// The name and the placed template; returns the object's path.
static std::string ParseIdentity(const Json& j, ObjectDesc& d, const std::string& file, const std::string& parentPath) {
    if (j.contains("name")) {
        if (!j["name"].is_string()) throw Fail(file, parentPath, "name: expected a text");
        d.name = j["name"].get<std::string>();
        d.hasName = true;
    }
    if (j.contains("template")) {
        if (!j["template"].is_string()) throw Fail(file, parentPath, "template: expected a template name");
        d.templateName = j["template"].get<std::string>();
        // hasName stays false here, which lets BuildCopy and ParseFile tell this borrowed name
        // from one written in the file.
        if (!d.hasName) d.name = d.templateName;
    }
    // Names joined from the root down, as in "Yard/Gate", used to locate the object in error
    // messages. Faults found before this point can give only the parent's path.
    const std::string path = parentPath.empty() ? d.name : parentPath + "/" + d.name;
    static const std::set<std::string> known = {"name",     "tag",   "active",     "static",   "position",
                                                "rotation", "scale", "components", "children", "template"};
    // A misspelt key such as "postion" stops the load here; otherwise the object would quietly
    // keep its default.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!known.count(it.key())) throw Fail(file, path, "unknown key \"" + it.key() + "\"");
    if (!d.templateName.empty() && (j.contains("components") || j.contains("children")))
        throw Fail(file, path, "a template copy takes only name, tag, active, static and pose");
    return path;
}

// Each value comes with a flag saying that the file gave it. BuildCopy overrides just the flagged
// ones on a placed template and leaves the rest as the template has them.
static void ParseFlagsAndPose(const Json& j, ObjectDesc& d, const std::string& file, const std::string& path) {
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) throw Fail(file, path, "tag: expected a text");
        d.tag = j["tag"].get<std::string>();
        d.hasTag = true;
    }
    d.hasActive = ReadFlag(j, "active", d.active, file, path);
    d.hasStatic = ReadFlag(j, "static", d.isStatic, file, path);
    if (j.contains("position")) d.position = ReadVec3(j["position"], file, path, "position"), d.hasPosition = true;
    if (j.contains("rotation")) d.rotation = ReadVec3(j["rotation"], file, path, "rotation"), d.hasRotation = true;
    if (j.contains("scale")) d.scale = ReadVec3(j["scale"], file, path, "scale"), d.hasScale = true;
}

// The component's type and the raw values of its fields (checked against the type later).
static ComponentDesc ParseComponent(const Json& cj, const std::string& file, const std::string& path) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        throw Fail(file, path, "a component needs a \"type\"");
    ComponentDesc c;
    const std::string typeName = cj["type"].get<std::string>();
    // The type is looked up while parsing, so component types must be registered before assets are
    // loaded or added.
    c.type = TypeRegistry::Global().Find(typeName);
    if (!c.type) throw Fail(file, path, "unknown component \"" + typeName + "\"");
    for (auto it = cj.begin(); it != cj.end(); ++it) {
        if (it.key() == "type") continue;
        if (it.key() == "enabled") {
            if (!it.value().is_boolean()) throw Fail(file, path, typeName + ".enabled: expected true or false");
            c.enabled = it.value().get<bool>();
            continue;
        }
        // Only the field's name is checked here. The raw value is kept, because a reference in it
        // may name an object or template that has not been parsed yet; Validate reads it later.
        if (!c.type->FindField(it.key())) throw Fail(file, path, typeName + "." + it.key() + ": unknown field");
        c.fields[it.key()] = it.value();
    }
    return c;
}

// `depth` counts the objects from the file's root (1) down to this one.
static ObjectDesc ParseObject(const Json& j, const std::string& file, const std::string& parentPath, int depth) {
    if (!j.is_object()) throw Fail(file, parentPath, "an object must be a JSON object");
    // Checked before going down to the children, so a deeply nested file ends in an error and
    // cannot exhaust the stack through this recursion.
    if (depth > Assets::kMaxObjectNesting)
        throw Fail(file, parentPath,
                   "objects nest deeper than " + std::to_string(Assets::kMaxObjectNesting) + " levels");
    ObjectDesc d;
    const std::string path = ParseIdentity(j, d, file, parentPath);
    ParseFlagsAndPose(j, d, file, path);
    if (j.contains("components")) {
        if (!j["components"].is_array()) throw Fail(file, path, "components: expected a list");
        for (const auto& cj : j["components"]) d.components.push_back(ParseComponent(cj, file, path));
    }
    if (j.contains("children")) {
        if (!j["children"].is_array()) throw Fail(file, path, "children: expected a list");
        for (const auto& cj : j["children"]) d.children.push_back(ParseObject(cj, file, path, depth + 1));
    }
    return d;
}

// ---- placed template copies: no cycle, bounded nesting ------------------------------------------

namespace {

// Walks the trees that placed copies make, depth first, refusing a template that contains
// itself and trees deeper than the cap. Recursion is bounded by the cap.
class PlacementCheck {
public:
    // Holds references to both arguments, so they must outlive the check. One instance may serve
    // several trees, as for a scene's roots.
    PlacementCheck(const Assets& assets, const std::string& file) : assets_(assets), file_(file) {}

    // A template and what its placed copies bring in; the chain of names starts with it.
    void Check(const Template& t) { TemplateDepth(t, 0); }

    // Levels of the tree below and including `d`, which sits `above` levels below the root.
    int Depth(const ObjectDesc& d, int above) {
        // `above` counts the levels over this object, so it sits on level above + 1 itself. A root
        // is called with 0. Throwing here also bounds the recursion.
        if (above + 1 > Assets::kMaxObjectNesting) throw TooDeep();
        if (!d.templateName.empty()) {
            const Template* t = assets_.FindTemplate(d.templateName);
            // The copy takes the place of the object that names it, so entering the template adds
            // no level of its own.
            return t ? TemplateDepth(*t, above) : 1;  // a missing template is reported by validation
        }
        int deepest = 1;
        // A leaf has depth 1, its parent 2 and the parent of that 3; among several children the
        // deepest one counts.
        for (const auto& c : d.children) deepest = std::max(deepest, 1 + Depth(c, above + 1));
        return deepest;
    }

private:
    int TemplateDepth(const Template& t, int above) {
        // Compared by name, not by address. AddTemplate checks a new template while the old one of
        // that name is still in the map, and a path leading back to the old one must count as a
        // cycle too.
        if (std::find(chain_.begin(), chain_.end(), t.name) != chain_.end()) {
            std::string text;
            // Starts at the first use of the repeated name, so the message shows just the loop:
            // with the chain A, B, C and a copy of B inside C it reads "B -> C -> B".
            for (auto it = std::find(chain_.begin(), chain_.end(), t.name); it != chain_.end(); ++it)
                text += *it + " -> ";
            throw AssetError(file_ + ": templates place copies of each other in a cycle: " + text + t.name);
        }
        // A template's depth does not depend on where it is placed, so it is measured once. Only
        // the cap is tested anew: depth 4 placed below 3 levels needs 7. This also keeps templates
        // that place many copies of each other from being walked again for every copy.
        if (auto it = depths_.find(&t); it != depths_.end()) {
            if (above + it->second > Assets::kMaxObjectNesting) throw TooDeep();
            return it->second;
        }
        chain_.push_back(t.name);
        const int d = Depth(t.root, above);
        chain_.pop_back();
        // Stored after the walk has finished, so an entry stands for a whole tree that was within
        // the cap and had no cycle.
        depths_[&t] = d;
        return d;
    }

    AssetError TooDeep() const {
        std::string through;
        for (const auto& n : chain_) through += (through.empty() ? "" : " -> ") + n;
        return AssetError(file_ + ": objects nest deeper than " + std::to_string(Assets::kMaxObjectNesting) +
                          " levels" + (through.empty() ? "" : " (through the templates " + through + ")"));
    }

    const Assets& assets_;
    const std::string& file_;
    // Names of the templates being walked now, outermost first; used to spot cycles and to word
    // the errors.
    std::vector<std::string> chain_;
    std::map<const Template*, int> depths_;
};

}  // namespace

void Assets::CheckPlacedTemplates(const Template& t) const { PlacementCheck(*this, t.file).Check(t); }

void Assets::CheckPlacedTemplates(const SceneDesc& s) const {
    // One check for all the roots, so a template placed under many of them is measured once.
    PlacementCheck check(*this, s.file);
    for (const auto& r : s.roots) check.Depth(r, 0);
}

// ---- validation --------------------------------------------------------------------------------

void Assets::Validate(const ObjectDesc& d, const std::string& file, const std::string& path,
                      const std::function<const ObjectDesc*(const std::string&)>& findDesc) const {
    if (!d.templateName.empty() && !FindTemplate(d.templateName))
        throw Fail(file, path, "no template \"" + d.templateName + "\"");
    for (const auto& c : d.components) {
        // Fields are read into a throwaway component with validateOnly set, which runs the same
        // read functions as a build without a world or any game object.
        auto probe = c.type->create();
        FieldContext ctx;
        ctx.validateOnly = true;
        // FieldContext takes a non-const pointer, so the cast is needed in a const method; Build
        // and BuildScene do the same.
        ctx.assets = const_cast<Assets*>(this);
        ctx.findDesc = findDesc;
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it) {
            const FieldInfo* f = c.type->FindField(it.key());
            std::string e = f->read(*probe, it.value(), ctx);
            if (!e.empty()) throw Fail(file, path, c.type->name + "." + it.key() + ": " + e);
        }
    }
    for (const auto& child : d.children) Validate(child, file, path + "/" + child.name, findDesc);
}

void Assets::ValidateFile(const std::string& file, const std::vector<const ObjectDesc*>& roots, bool isScene) const {
    // A path walks children by name and goes on into the root of a placed template copy.
    auto walk = [this](const ObjectDesc* d, const std::vector<std::string>& parts, size_t from) -> const ObjectDesc* {
        for (size_t i = from; i < parts.size() && d; ++i) {
            const ObjectDesc* next = nullptr;
            const ObjectDesc* scope = d;
            // A placed copy has no children of its own in the description, so the next name is
            // looked for under its template's root. A missing template leaves nothing to search
            // and the walk ends in null.
            if (!d->templateName.empty()) {
                const Template* t = FindTemplate(d->templateName);
                scope = t ? &t->root : nullptr;
            }
            if (scope)
                for (const auto& c : scope->children)
                    if (c.name == parts[i]) {
                        next = &c;
                        break;
                    }
            d = next;
        }
        return d;
    };
    auto findDesc = [&](const std::string& path) -> const ObjectDesc* {
        const auto parts = SplitPath(path);
        // In a template, paths start below the single root, and an empty path means that root. In
        // a scene the first part picks a root by name: "Yard/Gate" finds Yard, then walks from
        // part 1 to Gate.
        if (!isScene) return walk(roots.front(), parts, 0);
        if (parts.empty()) return nullptr;
        for (const ObjectDesc* r : roots)
            if (r->name == parts[0]) return walk(r, parts, 1);
        return nullptr;
    };
    for (const ObjectDesc* r : roots) Validate(*r, file, r->name, findDesc);
}

// ---- building ----------------------------------------------------------------------------------

namespace {
struct BuildState {
    FieldContext ctx;
    std::vector<std::pair<GameObject*, bool>> roots;  // object, wanted active flag
};
}  // namespace

static GameObject* BuildInto(const Assets& assets, World& world, const ObjectDesc& d, Transform* parent,
                             const std::string& name, const std::string& file, FieldContext& ctx, bool isRoot);

static GameObject* BuildCopy(const Assets& assets, World& world, const ObjectDesc& d, Transform* parent,
                             const std::string& file, bool activate = true) {
    // A placed template copy resolves its own references inside its own file.
    const Template* t = assets.FindTemplate(d.templateName);
    if (!t) {
        log::Error(file + ": no template \"" + d.templateName + "\"");
        return nullptr;
    }
    // Built inactive, so that the overrides below are in place before its components wake. This
    // call makes its own FieldContext, so the template's references are resolved before it
    // returns.
    GameObject* go = assets.Build(world, t->root, parent, d.hasName ? d.name : t->name, t->file, false);
    if (!go) return nullptr;
    if (d.hasTag) go->tag = d.tag;
    if (d.hasStatic) go->isStatic = d.isStatic;
    if (d.hasPosition) go->transform.SetLocalPosition(d.position);
    if (d.hasRotation) go->transform.SetLocalEulerAngles(d.rotation);
    if (d.hasScale) go->transform.SetLocalScale(d.scale);
    // The copy's own flag wins if the file gave one; otherwise the template root's flag applies.
    // With activate false the caller must do this step, as BuildScene does.
    if (activate) go->SetActive(d.hasActive ? d.active : t->root.active);
    return go;
}

static GameObject* BuildInto(const Assets& assets, World& world, const ObjectDesc& d, Transform* parent,
                             const std::string& name, const std::string& file, FieldContext& ctx, bool isRoot) {
    // A copy that is itself a root stays inactive, and the caller activates it after all
    // references are set.
    if (!d.templateName.empty()) return BuildCopy(assets, world, d, parent, file, !isRoot);
    GameObject* go = world.CreateObject(name, parent);
    // The root is held inactive whatever its description says, which keeps the tree below it
    // asleep while it is being put together. Children can take their own flags at once, since an
    // inactive parent holds them back.
    go->SetActive(isRoot ? false : d.active);
    go->tag = d.tag;
    go->isStatic = d.isStatic;
    go->transform.SetLocalPosition(d.position);
    go->transform.SetLocalEulerAngles(d.rotation);
    go->transform.SetLocalScale(d.scale);
    for (const auto& cd : d.components) {
        std::unique_ptr<Component> c = cd.type->create();
        for (auto it = cd.fields.begin(); it != cd.fields.end(); ++it) {
            std::string e = cd.type->FindField(it.key())->read(*c, it.value(), ctx);
            // A field that fails is logged and the build goes on with the others, so one bad value
            // does not cost the whole object.
            if (!e.empty()) log::Error(file + ": " + name + ": " + cd.type->name + "." + it.key() + ": " + e);
        }
        // Set before the component is attached, so it does not join the object in the enabled
        // state.
        if (!cd.enabled) c->SetEnabled(false);
        go->AddComponent(std::move(c));
    }
    for (const auto& child : d.children) BuildInto(assets, world, child, &go->transform, child.name, file, ctx, false);
    return go;
}

// Runs the work that field reads put off until the whole tree existed. findObject must be set
// before this call, and clearing the list keeps the work from running twice.
static void Finish(FieldContext& ctx) {
    for (auto& f : ctx.deferred) f();
    ctx.deferred.clear();
}

GameObject* Assets::Build(World& world, const ObjectDesc& desc, Transform* parent, const std::string& rootName,
                          const std::string& file, bool activate) const {
    if (!desc.templateName.empty()) return BuildCopy(*this, world, desc, parent, file, activate);
    FieldContext ctx;
    ctx.assets = const_cast<Assets*>(this);
    GameObject* root = BuildInto(*this, world, desc, parent, rootName, file, ctx, true);
    // Set after the tree is built, because a reference may point to an object that comes later in
    // the file. Paths are relative to the root.
    ctx.findObject = [root](const std::string& path) -> GameObject* {
        Transform* t = root->transform.Find(path);
        return t ? t->gameObject : nullptr;
    };
    Finish(ctx);
    // Awake and OnEnable run only now, with every field and reference in place.
    if (activate) root->SetActive(desc.active);
    return root;
}

std::vector<GameObject*> Assets::BuildScene(World& world, const SceneDesc& scene) const {
    FieldContext ctx;
    ctx.assets = const_cast<Assets*>(this);
    std::vector<GameObject*> roots;
    std::vector<bool> wanted;
    for (const auto& r : scene.roots) {
        GameObject* go = BuildInto(*this, world, r, nullptr, r.name, scene.file, ctx, true);
        // A root whose template is missing is skipped before either list grows, so `wanted` and
        // `roots` stay in step by index.
        if (!go) continue;
        const Template* t = r.templateName.empty() ? nullptr : FindTemplate(r.templateName);
        // The same choice as in BuildCopy: a copy without its own "active" takes the flag of the
        // template's root.
        wanted.push_back(t && !r.hasActive ? t->root.active : r.active);
        roots.push_back(go);
    }
    // Looks across all the scene's roots, so one may refer to another. For "Yard/Gate/Lock" the
    // first root named Yard is taken and "Gate/Lock" is searched below it; a bare "Yard" gives the
    // root itself.
    ctx.findObject = [&roots](const std::string& path) -> GameObject* {
        const auto parts = SplitPath(path);
        if (parts.empty()) return nullptr;
        for (GameObject* r : roots) {
            if (r->name != parts[0]) continue;
            const auto slash = path.find('/');
            if (slash == std::string::npos) return r;
            Transform* t = r->transform.Find(path.substr(slash + 1));
            return t ? t->gameObject : nullptr;
        }
        return nullptr;
    };
    Finish(ctx);
    // No root is activated until every reference is set. Components that wake in one root may
    // destroy another, so each is checked just before its turn.
    for (size_t i = 0; i < roots.size(); ++i)
        if (roots[i]->IsAlive()) roots[i]->SetActive(wanted[i]);
    return roots;
}

// ---- loading files ---------------------------------------------------------------------------

static std::string ReadFile(const fs::path& p, const std::string& rel) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw AssetError(rel + ": cannot be read");
    std::stringstream ss;
    // An empty file sets the fail bit of `ss`, not of `in`, so it comes back as an empty text and
    // is left for the JSON parser to judge.
    ss << in.rdbuf();
    if (in.bad()) throw AssetError(rel + ": cannot be read");
    return ss.str();
}

// Every .json file below `dir`, sorted. A folder that cannot be listed is an error naming it.
static std::vector<fs::path> ListJsonFiles(const fs::path& root, const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::path last = dir;  // the entry seen last: the folder a failing step tried to open, or a file in it
    fs::recursive_directory_iterator it(dir, ec);
    // `ec` is tested first because a failed step also turns the iterator into the end iterator;
    // without the test a folder that cannot be read would look like a finished listing.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        last = it->path();
        // A separate error code, so a single entry whose kind cannot be told is passed over
        // without ending the listing.
        std::error_code kindError;
        if (it->is_regular_file(kindError) && last.extension() == ".json") files.push_back(last);
    }
    if (ec) {
        std::error_code ignored;
        const fs::path folder = fs::is_directory(last, ignored) ? last : last.parent_path();
        throw AssetError(fs::relative(folder, root, ignored).string() + ": the folder cannot be read (" + ec.message() +
                         ")");
    }
    // Directory order differs between systems. Sorting makes the parse order, and so the first
    // error reported, the same everywhere.
    std::sort(files.begin(), files.end());
    return files;
}

void Assets::ParseFile(const std::string& file, const std::string& text, bool isScene, const std::string& stem,
                       std::vector<const Template*>& templatesToCheck, std::vector<const SceneDesc*>& scenesToCheck) {
    Json j = ParseJson(text, file);
    if (!isScene) {
        // Names come from the file name without its folder, so "doors/Gate.json" and
        // "walls/Gate.json" clash.
        if (templates_.count(stem)) throw AssetError(file + ": a second template named \"" + stem + "\"");
        auto t = std::make_unique<Template>();
        t->name = stem;
        t->file = file;
        t->root = ParseObject(j, file, "", 1);
        // A root that merely places another template has borrowed that one's name. In
        // BigDoor.json, a root with just "template": "Door" is renamed from Door to BigDoor.
        if (t->root.name.empty() || !t->root.hasName) t->root.name = stem;
        templatesToCheck.push_back(t.get());
        templates_[stem] = std::move(t);
        return;
    }
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        throw AssetError(file + ": a scene needs an \"objects\" list");
    auto s = std::make_unique<SceneDesc>();
    s->name = stem;
    s->file = file;
    for (const auto& o : j["objects"]) s->roots.push_back(ParseObject(o, file, "", 1));
    scenesToCheck.push_back(s.get());
    scenes_[stem] = std::move(s);
}

// The pointers lead into s.roots, so they hold only while the scene lives and that list is
// unchanged.
static std::vector<const ObjectDesc*> RootsOf(const SceneDesc& s) {
    std::vector<const ObjectDesc*> roots;
    for (const auto& r : s.roots) roots.push_back(&r);
    return roots;
}

void Assets::LoadAll() {
    const fs::path root(dir_);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) throw AssetError(dir_ + ": the asset directory does not exist");
    // Stage 1 and 2: every file read and parsed, so that templates may name each other freely.
    std::vector<const Template*> templates;
    std::vector<const SceneDesc*> scenes;
    for (const char* sub : {"templates", "scenes"}) {
        const fs::path d = root / sub;
        // Either folder may be missing; it then adds nothing.
        if (!fs::is_directory(d, ec)) continue;
        for (const auto& p : ListJsonFiles(root, d)) {
            const std::string rel = fs::relative(p, root, ec).string();
            ParseFile(rel, ReadFile(p, rel), std::string(sub) == "scenes", p.stem().string(), templates, scenes);
        }
    }
    // Stage 3: placed copies form no cycle and no tree too deep to build.
    for (const Template* t : templates) CheckPlacedTemplates(*t);
    for (const SceneDesc* s : scenes) CheckPlacedTemplates(*s);
    // Stage 4: every field value, reference and path.
    for (const Template* t : templates) ValidateFile(t->file, {&t->root}, false);
    for (const SceneDesc* s : scenes) ValidateFile(s->file, RootsOf(*s), true);
}

const Template& Assets::AddTemplate(const std::string& jsonText, const std::string& fileName) {
    Json j = ParseJson(jsonText, fileName);
    auto t = std::make_unique<Template>();
    t->file = fileName;
    t->root = ParseObject(j, fileName, "", 1);
    // The name comes from the JSON here, not from the file name. A root with no name of its own
    // that places a template passes under that template's name.
    if (t->root.name.empty()) throw AssetError(fileName + ": a template needs a name");
    t->name = t->root.name;
    // Both checks run before the map is touched, so a template they refuse leaves the stored ones
    // as they were.
    CheckPlacedTemplates(*t);
    ValidateFile(fileName, {&t->root}, false);
    // A template replaced by another of the same name may close a cycle through those that place it.
    const std::string name = t->name;
    // Indexing makes an empty slot for a new name, so a null `previous` means nothing was
    // replaced. A new name needs no second look at the others, because validation refuses copies
    // of templates that do not exist. A replaced template is destroyed when this method returns,
    // and pointers to it end there.
    std::unique_ptr<Template> previous = std::move(templates_[name]);
    templates_[name] = std::move(t);
    if (previous) {
        try {
            // Also catches depth: a template that fitted within the cap may no longer do so once a
            // copy inside it has grown deeper.
            for (const auto& [n, other] : templates_) CheckPlacedTemplates(*other);
        } catch (const AssetError&) {
            // Puts the old template back at its old address, so pointers to it still hold after
            // the throw.
            templates_[name] = std::move(previous);
            throw;
        }
    }
    return *templates_[name];
}

const SceneDesc& Assets::AddScene(const std::string& jsonText, const std::string& fileName) {
    Json j = ParseJson(jsonText, fileName);
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("objects") ||
        !j["objects"].is_array())
        throw AssetError(fileName + ": a scene needs a \"name\" text and an \"objects\" list");
    auto s = std::make_unique<SceneDesc>();
    s->name = j["name"].get<std::string>();
    s->file = fileName;
    for (const auto& o : j["objects"]) s->roots.push_back(ParseObject(o, fileName, "", 1));
    CheckPlacedTemplates(*s);
    ValidateFile(fileName, RootsOf(*s), true);
    // Taken before the move: the map receives the owning pointer while the scene stays where it
    // is. A scene already stored under this name is destroyed by the assignment.
    SceneDesc& ref = *s;
    scenes_[s->name] = std::move(s);
    return ref;
}

// Null when there is no such template. The pointer holds until AddTemplate replaces that name or
// the Assets object goes.
const Template* Assets::FindTemplate(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

const SceneDesc* Assets::FindScene(const std::string& name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second.get();
}

}  // namespace kal
