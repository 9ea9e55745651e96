// Helpers the shell's panels share: finding and creating panels from templates, colouring their
// images with the theme colours, the touch-control messages, the social links and the cursor.
//
// Paths are child paths below a panel's own object ("Panel/Buttons/Play"); "." is the object
// itself. A missing child makes the helper do nothing, as a missing optional object should.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace kal {

class Component;
class GameObject;
class Transform;
class Template;

namespace panels {

// The template a field names, else the scene data's template of that name, else null.
const Template* Resolve(const TemplateRef& field, const std::string& name);
// Builds `t` below `parent` (the top level when null) and names the copy after the template.
GameObject* Create(const Template* t, Transform* parent);
// The active scene object `name` if there is one, else a new copy of `t` below `parent` named
// `name`. Null when there is neither.
GameObject* CreateUnlessExists(const std::string& name, const Template* t, Transform* parent);

// The Image at `path` takes the colour.
void Colour(Transform& root, const std::string& path, const Color& c);
// The Text at `path` shows `text`.
void SetText(Transform& root, const std::string& path, const std::string& text);
// The object at `path` is shown or hidden.
void SetActive(Transform& root, const std::string& path, bool active);

// Sends a message to the touch controls; nothing when they are not there (another input source).
void SendToTouch(const std::string& message);
void SendToTouch(const std::string& message, const std::string& text);

// A panel that takes the screen frees the pointer so its buttons can be clicked; play locks it
// again (the player does, with keyboard or controller input). Called every frame while open.
void FreeCursor();
// When play resumes after such a panel (the game-scene manager running) with keyboard or
// controller input, the pointer is locked and hidden again for mouse look; touch keeps it free.
void RestoreCursor();

// The maker's pages from the settings; "brivantelo" is the video channel, the same as "youtube".
void OpenPage(const std::string& page);

// Removes a trailing "(Clone)" from a copy's name.
void StripClone(GameObject& go);

}  // namespace panels
}  // namespace kal
