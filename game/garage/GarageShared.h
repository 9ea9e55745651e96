// What the garage and the shop components share: finding the player, template copies and their
// "(Clone)" names, the panels' colours and texts, the touch-control messages, the pointer while a
// panel is open, turning the player towards a displayed vehicle, the amounts' texts and the
// vehicles' own colliders.
//
// Paths are child paths below an object ("Panel/Exit"); "." is the object itself. A missing child
// makes a helper do nothing, as a missing optional object should.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "game/save/Data.h"

namespace kal {

class GameObject;
class Player;
class Text;
class Transform;

namespace garage {

// The player on foot (the active "Player"), else the rider of the last ridden vehicle; null when
// there is neither.
Player* FindPlayer();
GameObject* FindPlayerObject();

// The name with every "(Clone)" removed.
std::string WithoutClone(const std::string& name);
// A copy of `t` below `parent` (the top level when null), named after the template alone.
GameObject* CreatePanel(const TemplateRef& t, Transform* parent);

void Colour(Transform& root, const std::string& path, const Color& c);
Text* TextAt(Transform& root, const std::string& path);
// The picture below the asset directory (see Image::SetPicture) on the Image at `path`.
void ShowPicture(Transform& root, const std::string& path, const std::string& picture);

// Messages to the touch controls; nothing when they are not there (another input source).
void SendToTouch(const std::string& message);
void SendToTouch(const std::string& message, const std::string& text);

// While a panel is open the pointer is free, so its controls can be clicked; when it closes, the
// keyboard and the controller get their locked, hidden pointer back (touch keeps it free).
void FreeCursor();
void RestoreCursor();

// One frame of the player turning towards `target`: the body by its yaw, the camera by its pitch,
// each by rotation blend with `factor` (the frame time).
void TurnTowards(Player& player, const Vec3& target, float factor);

// The general decimal form of a 32-bit float: at most seven significant digits, no trailing
// zeros, "." before the fraction ("149.85", "1000", "90").
std::string FloatText(float value);

// The index of the last record named like `item`, or -1.
int IndexByName(const MotorbikeData& item, const std::vector<MotorbikeData>& list);

// Switches every box collider on the vehicle object itself (its body and its mount volume) on or
// off. A vehicle on display keeps them off, so that neither the player nor a stand notices it.
void SetOwnBoxColliders(GameObject& vehicle, bool enabled);

}  // namespace garage
}  // namespace kal
