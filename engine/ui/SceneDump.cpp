/*
 * Turns the object tree into ordered JSON and can write it to a file. SceneToJson prepares the UI,
 * records the scene name and window size, then hands each root object to ObjectJson, which calls
 * itself for the living children. DumpScene formats that result and reports a failed open or write
 * through `error`.
 */
#include "engine/ui/SceneDump.h"

#include <fstream>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInternal.h"

namespace kal {

namespace {

nlohmann::ordered_json ColorJson(const Color& c) { return nlohmann::ordered_json::array({c.r, c.g, c.b, c.a}); }

nlohmann::ordered_json ObjectJson(const GameObject& go) {
    nlohmann::ordered_json j;
    j["name"] = go.name;
    j["tag"] = go.tag;
    j["active"] = go.ActiveSelf();
    j["activeInHierarchy"] = go.ActiveInHierarchy();
    const Vec3 p = go.transform.Position();
    j["position"] = nlohmann::ordered_json::array({p.x, p.y, p.z});
    nlohmann::ordered_json components = nlohmann::ordered_json::array();
    // Components that are no longer alive can still be in the list, so they are filtered out here,
    // as children are below.
    for (const auto& c : go.Components())
        if (c->IsAlive()) components.push_back(c->Type().name);
    j["components"] = components;
    // The rectangle is written only below a canvas; elsewhere ScreenRect would fall back to scale
    // 1 and the numbers would not be window pixels.
    if (const RectTransform* rt = go.GetComponent<RectTransform>(); rt && rt->RootCanvas()) {
        const UiRect r = rt->ScreenRect();
        j["screenRect"] = nlohmann::ordered_json::array({r.x, r.y, r.width, r.height});
    }
    if (const Graphic* g = go.GetComponent<Graphic>()) j["color"] = ColorJson(g->color);
    if (const Text* t = go.GetComponent<Text>()) j["text"] = t->text;
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const Transform* child : go.transform.Children())
        if (child->gameObject->IsAlive()) children.push_back(ObjectJson(*child->gameObject));
    // Leaves carry no "children" key, whereas "components" is written even when empty.
    if (!children.empty()) j["children"] = children;
    return j;
}

}  // namespace

nlohmann::ordered_json SceneToJson(const World& world) {
    // Must come before the walk, because ObjectJson reads screen rectangles.
    ui::Prepare(&world);
    nlohmann::ordered_json j;
    j["scene"] = world.ActiveSceneName();
    const Vec2 window = ui::WindowSize(&world);
    j["window"] = nlohmann::ordered_json::array({window.x, window.y});
    nlohmann::ordered_json roots = nlohmann::ordered_json::array();
    for (const GameObject* go : world.RootObjects()) roots.push_back(ObjectJson(*go));
    j["objects"] = roots;
    return j;
}

bool DumpScene(const World& world, const std::string& path, std::string& error) {
    // The text is complete before the file is opened, so an existing dump is truncated only once
    // its replacement is ready.
    const std::string text = SceneToJson(world).dump(2) + "\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write the scene dump " + path;
        return false;
    }
    out << text;
    // Pushes buffered text out so that a write error shows in the stream state tested next; left
    // to the destructor, it would go unreported.
    out.flush();
    if (!out) {
        error = "writing the scene dump " + path + " failed";
        return false;
    }
    return true;
}

}  // namespace kal
