/*
 * Runs the boot sequence once per program run. Awake makes sure a main menu exists, Start puts it
 * into its loading state and queues the first step, and Update hands the step list and counters to
 * staged::Step. Done sets the static flag that makes Start remove the component in later scenes.
 */
#include "game/shell/Initializer.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "game/shell/GooglePlayGamesPanel.h"
#include "game/shell/Panels.h"
#include "game/shell/StagedProgress.h"

namespace kal {

void Initializer::Describe(TypeBuilder<Initializer>& t) {
    t.Field("database", &Initializer::database)
        .Field("inputManager", &Initializer::inputManager)
        .Field("ads", &Initializer::ads)
        .Field("menuPanel", &Initializer::menuPanel)
        .Field("slider", &Initializer::slider)
        .Field("functions", &Initializer::functions)
        .Field("functionCount", &Initializer::functionCount)
        .Field("progress", &Initializer::progress)
        .Field("loadSpeed", &Initializer::loadSpeed)
        .Method("Function1", &Initializer::Function1)
        .Method("Function2", &Initializer::Function2)
        .Method("Function3", &Initializer::Function3)
        .Method("Function5", &Initializer::Function5)
        .Method("Done", &Initializer::Done);
}

void Initializer::Awake() {
    // The atmosphere sets the theme colours, so it must run before the menu is coloured.
    gameObject->SendMessage("Refresh");
    // An existing menu is kept, so there are never two from here.
    if (!GameObject::Find("MenuPanel")) panels::Create(panels::Resolve(menuPanel, "MenuPanel"), transform);
}

void Initializer::Start() {
    // Awake has already provided the menu by now. Only this component is removed; its object and
    // the menu below it stay.
    if (initialized) {
        Destroy(this);
        return;
    }
    GooglePlayGamesPanel::ApplySoundPreferences();
    panels::SetActive(*transform, "MenuPanel/Panel/Buttons", false);
    if (Transform* bar = transform->Find("MenuPanel/Panel/Slider")) {
        bar->gameObject->SetActive(true);
        slider = bar->gameObject->GetComponent<Slider>();
    }
    panels::SetText(*transform, "MenuPanel/Panel/Name", "C:\\Tobrel\\Games\\Kalvudrin.exe");
    functions = {"Fucntion1", "Function2", "Function3", "Function5"};
    loadSpeed = 1.5f;
    Invoke("Function1", 0);
}

void Initializer::Update() {
    // Without a slider the staged loading does not advance.
    if (Slider* bar = slider.Get())
        staged::Step(*this, *bar, functions, functionCount, progress, loadSpeed, Time::deltaTime);
}

void Initializer::CreateService(const TemplateRef& field, const std::string& name) {
    // An object of that name is left alone, so a service is not created twice. The null parent
    // keeps it out of this object's hierarchy, unlike the menu.
    if (GameObject::Find(name)) return;
    panels::Create(panels::Resolve(field, name), nullptr);
}

void Initializer::Function1() { CreateService(database, "Database"); }
void Initializer::Function2() { CreateService(inputManager, "InputManager"); }
void Initializer::Function3() { CreateService(ads, "Ads"); }
void Initializer::Function5() { Screen::SetResolution(640, 360, true); }

// The flag must be set before the load, because the Initializer in "System" reads it in its Start.
void Initializer::Done() {
    initialized = true;
    SceneManager::LoadScene("System");
}

}  // namespace kal
