/*
 * Stateless helpers that look their objects up again on each call, so callers need not hold
 * references. Opening a panel runs from Resolve, which picks the template, to CreateUnlessExists,
 * which hands it to Create only if no object has the name yet. FreeCursor and RestoreCursor form a
 * pair: the first is repeated while a panel is open, the second is called once on the way back to
 * play.
 */
#include "game/shell/Panels.h"

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Browser.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/input/InputManager.h"
#include "game/shell/SystemManager.h"

namespace kal::panels {

namespace {
Transform* At(Transform& root, const std::string& path) {
    return path.empty() || path == "." ? &root : root.Find(path);
}
}  // namespace

// The order is the linked template, then the field's own name, then the fallback name. A field
// with no link and an empty name, asked for "MenuPanel", searches for "MenuPanel"; a field that
// names another template searches for that one instead.
const Template* Resolve(const TemplateRef& field, const std::string& name) {
    if (field.get) return field.get;
    World* world = World::Current();
    Assets* assets = world ? world->GetAssets() : nullptr;
    return assets ? assets->FindTemplate(field.name.empty() ? name : field.name) : nullptr;
}

void StripClone(GameObject& go) {
    static const std::string suffix = "(Clone)";
    // The length test must come first: the sizes are unsigned, so subtracting 7 from a shorter
    // name would wrap round. "MenuPanel(Clone)" has 16 characters, is compared from position 9 and
    // becomes "MenuPanel".
    if (go.name.size() >= suffix.size() && go.name.compare(go.name.size() - suffix.size(), suffix.size(), suffix) == 0)
        go.name.erase(go.name.size() - suffix.size());
}

GameObject* Create(const Template* t, Transform* parent) {
    if (!t) return nullptr;
    GameObject* go = World::Current()->Instantiate(*t, parent);
    if (go) StripClone(*go);
    return go;
}

GameObject* CreateUnlessExists(const std::string& name, const Template* t, Transform* parent) {
    // An existing object is returned as it stands: it is not moved below the parent, and the
    // template is ignored.
    if (GameObject* existing = GameObject::Find(name)) return existing;
    GameObject* go = Create(t, parent);
    // The template may carry a different name. Without this the next call would not find the copy
    // and would build a second one.
    if (go) go->name = name;
    return go;
}

void Colour(Transform& root, const std::string& path, const Color& c) {
    if (Transform* t = At(root, path))
        if (auto* image = t->gameObject->GetComponent<Image>()) image->color = c;
}

void SetText(Transform& root, const std::string& path, const std::string& text) {
    if (Transform* t = At(root, path))
        if (auto* label = t->gameObject->GetComponent<Text>()) label->text = text;
}

void SetActive(Transform& root, const std::string& path, bool active) {
    if (Transform* t = At(root, path)) t->gameObject->SetActive(active);
}

void SendToTouch(const std::string& message) {
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage(message);
}

void SendToTouch(const std::string& message, const std::string& text) {
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage(message, text);
}

void FreeCursor() {
    if (Input::CursorLock() != CursorLockMode::None) Input::SetCursorLock(CursorLockMode::None);
    if (!Input::CursorVisible()) Input::SetCursorVisible(true);
}

void RestoreCursor() {
    GameObject* root = GameObject::Find("SystemManager");
    auto* manager = root ? root->GetComponent<SystemManager>() : nullptr;
    GameObject* im = GameObject::Find("InputManager");
    auto* input = im ? im->GetComponent<InputManager>() : nullptr;
    // Each of these cases leaves the cursor as it is, rather than freeing it. The test for an
    // unset input type has to precede the one that reads its value.
    if (!manager || !manager->Enabled() || !input || !input->inputType || *input->inputType == InputManager::kTouch)
        return;
    Input::SetCursorLock(CursorLockMode::Locked);
    Input::SetCursorVisible(false);
}

void OpenPage(const std::string& page) {
    const Settings& s = Settings::Current();
    // Stays null for a name without a branch below, and then no browser opens. The names are
    // compared exactly, in lower case.
    const std::string* url = nullptr;
    if (page == "instagram") url = &s.instagramUrl;
    else if (page == "facebook") url = &s.facebookUrl;
    else if (page == "youtube" || page == "brivantelo") url = &s.youtubeUrl;
    else if (page == "twitter") url = &s.twitterUrl;
    else if (page == "tiktok") url = &s.tiktokUrl;
    if (url) Browser::OpenUrl(*url);
}

}  // namespace kal::panels
