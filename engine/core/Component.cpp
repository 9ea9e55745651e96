/*
 * Enabling, delayed calls and tasks are forwarded to the owning object's World with the component
 * itself as the key, while messages go to its GameObject. Apart from SetEnabled, these methods
 * follow gameObject without a check, so they need AttachComponent to have set it and must not run
 * in a constructor.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace kal {

Component::~Component() = default;

const std::string& Component::Name() const { return gameObject->name; }
bool Component::CompareTag(const std::string& tag) const { return gameObject->tag == tag; }

// Before attachment only the flag changes. On an inactive object ApplyActive is passed false
// either way.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (IsAlive() && gameObject && gameObject->world)
        gameObject->world->ApplyActive(this, enabled_ && gameObject->ActiveInHierarchy());
}

bool Component::Invoke(const std::string& method, float delay) {
    return gameObject->world->Schedule(this, method, delay, -1);
}
// Invoke passes -1 for a single call, so a negative period becomes 0 here: -2 is scheduled as 0.
bool Component::InvokeRepeating(const std::string& method, float delay, float every) {
    return gameObject->world->Schedule(this, method, delay, every < 0 ? 0 : every);
}
void Component::CancelInvoke() { gameObject->world->Cancel(this, nullptr); }
void Component::CancelInvoke(const std::string& method) { gameObject->world->Cancel(this, &method); }
bool Component::IsInvoking(const std::string& method) const { return gameObject->world->IsScheduled(this, method); }
void Component::SendMessage(const std::string& method) { gameObject->SendMessage(method); }
void Component::SendMessage(const std::string& method, const std::string& text) {
    gameObject->SendMessage(method, text);
}
void Component::StartCoroutine(Task task) { gameObject->world->AddTask(this, std::move(task)); }
void Component::StopAllCoroutines() { gameObject->world->StopTasks(this); }

}  // namespace kal
