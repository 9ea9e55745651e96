/*
 * Turns the leaf a little each frame towards its open or closed yaw and removes the component once
 * the leaf is within 5 degrees of it. DoorTrigger sets open and side from outside and may change
 * them in mid-swing, so Update chooses the direction afresh each frame. Nothing moves until start
 * is set, by Start when the button is already learnt, by button 8, or by the trigger when the
 * player leaves.
 */
#include "game/vehicles/Door.h"

#include "engine/audio/Sound.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/input/InputManager.h"
#include "game/save/Database.h"
#include "game/vehicles/DoorTrigger.h"
#include "game/vehicles/Player.h"

namespace kal {

void Door::Start() {
    if (GameObject* go = GameObject::Find("InputManager")) inputManager = go->GetComponent<InputManager>();
    if (Transform* leaf = transform->Find(DoorTrigger::kLeaf)) doorColldier = leaf->gameObject;
    if (Database::data.doorButton) start = true;
    else HintButton8("Door");
}

void Door::Update() {
    if (finished_) return;
    if (!Database::data.doorButton && inputManager && inputManager->button8Down) {
        start = true;
        if (GameObject* touch = GameObject::Find("Touch")) {
            // Learnt before the touch controls save, and saved here too: their fading saves only at
            // checkpoints, and a lesson left in memory is lost at the next start.
            Database::data.doorButton = true;
            touch->SendMessage("SaveButton8", "Door");
            touch->SendMessage("HideButton8");
            if (GameObject* db = GameObject::Find("Database"))
                if (auto* database = db->GetComponent<Database>()) database->Save();
        }
    }
    if (!start) return;
    if (!doorColldier) {
        // A door without a leaf has nothing to move: end at once rather than linger.
        finished_ = true;
        Destroy(this);
        return;
    }
    Transform& leaf = doorColldier->transform;
    const float dt = Time::deltaTime;
    if (open) {
        // With any other side the leaf stands still and the component stays until side or open
        // changes.
        if (side != 0 && side != 1) return;
        if (!openSounded_) Sound("DoorOpen");
        openSounded_ = true;
        const float target = side == 1 ? -kOpenYaw : kOpenYaw;
        // The blend starts from the present rotation, so the leaf slows as it nears the target;
        // the 5 degree window below ends the swing and Finish sets the exact angle.
        leaf.SetLocalRotation(math::RotationBlend(leaf.LocalRotation(), math::Euler(0, target, 0), 2 * dt));
        const float y = leaf.LocalEulerAngles().y;
        // The yaw is compared on a 0 to 360 scale: a target of -135 is looked for at 225, between
        // 220 and 230.
        const float end = side == 1 ? 360 - kOpenYaw : kOpenYaw;
        if (y > end - 5 && y < end + 5) Finish(Vec3(0, target, 0));
    } else {
        leaf.SetLocalRotation(math::RotationBlend(leaf.LocalRotation(), math::Identity(), dt));
        const float y = leaf.LocalEulerAngles().y;
        // A leaf first seen here at 3 degrees finishes in the same frame with moved_ still false,
        // so it shuts silently.
        if (y > 10 && y < 350) moved_ = true;
        if (y < 5 || y > 355) Finish(Vec3(0, 0, 0));
    }
}

// Needs the leaf to exist; Update checks that before any path that leads here.
void Door::Sound(const char* clip) { sound::PlayAt(clip, doorColldier->transform.Position(), {.minDistance = 3}); }

void Door::Finish(const Vec3& euler) {
    if (!open && moved_) Sound("DoorClose");
    doorColldier->transform.SetLocalEulerAngles(euler);
    finished_ = true;
    Destroy(this);
}

void Door::Describe(TypeBuilder<Door>& t) {
    t.Field("inputManager", &Door::inputManager)
        .Field("doorColldier", &Door::doorColldier)
        .Field("open", &Door::open)
        .Field("side", &Door::side)
        .Field("start", &Door::start);
}

}  // namespace kal
