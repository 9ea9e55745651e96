// The debug view of the object tree: names, tags, active flags, world positions, and for UI
// objects their screen rectangles (window pixels, origin bottom-left), colours and texts.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kal {

class World;

nlohmann::ordered_json SceneToJson(const World& world);
// Writes SceneToJson as indented JSON; false with a reason when the file cannot be written.
bool DumpScene(const World& world, const std::string& path, std::string& error);

}  // namespace kal
