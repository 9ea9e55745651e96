/*
 * Colours the greeting, keeps the cursor free while it is up and hands over to the game when it
 * closes. Update polls button 8 and ends in the same Done as the panel's own button, which enables
 * the SystemManager, gives the cursor back and destroys the panel's object. The link methods open
 * a page by its key and leave the panel up.
 */
#include "game/shell/WellcomePanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/input/InputManager.h"
#include "game/save/Constants.h"
#include "game/shell/Panels.h"
#include "game/shell/SystemManager.h"

namespace kal {

void WellcomePanel::Describe(TypeBuilder<WellcomePanel>& t) {
    t.Field("inputManager", &WellcomePanel::inputManager)
        .Method("Done", &WellcomePanel::Done)
        .Method("Brivantelo", &WellcomePanel::Brivantelo)
        .Method("Instagram", &WellcomePanel::Instagram)
        .Method("Facebook", &WellcomePanel::Facebook)
        .Method("Youtube", &WellcomePanel::Youtube)
        .Method("Twitter", &WellcomePanel::Twitter)
        .Method("Tiktok", &WellcomePanel::Tiktok);
}

void WellcomePanel::Awake() {
    panels::Colour(*transform, "Panel", Constants::C1());
    panels::Colour(*transform, "Panel/Social", Constants::C1());
    panels::Colour(*transform, "Panel/Panel", Constants::C2());
    panels::Colour(*transform, "Panel/Done", Constants::C2());
}

void WellcomePanel::Start() {
    if (GameObject* im = GameObject::Find("InputManager")) inputManager = im->GetComponent<InputManager>();
}

void WellcomePanel::Update() {
    // With no input manager found the reference stays empty, and button 8 does nothing here.
    if (InputManager* input = inputManager.Get(); input && input->button8Down) Done();
}

void WellcomePanel::LateUpdate() { panels::FreeCursor(); }

void WellcomePanel::Done() {
    // The button and button 8 can both fire in one frame; the manager is started once.
    if (done_) return;
    done_ = true;
    // The manager is looked for on the topmost object, so the panel has to hang below it; if there
    // is none, the panel still closes.
    if (auto* manager = transform->Root()->gameObject->GetComponent<SystemManager>()) manager->SetEnabled(true);
    panels::RestoreCursor();
    Destroy(gameObject);
}

void WellcomePanel::Brivantelo() { panels::OpenPage("brivantelo"); }
void WellcomePanel::Instagram() { panels::OpenPage("instagram"); }
void WellcomePanel::Facebook() { panels::OpenPage("facebook"); }
void WellcomePanel::Youtube() { panels::OpenPage("youtube"); }
void WellcomePanel::Twitter() { panels::OpenPage("twitter"); }
void WellcomePanel::Tiktok() { panels::OpenPage("tiktok"); }

}  // namespace kal
