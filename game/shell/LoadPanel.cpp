// Sections: reflection · lifecycle · the fourteen steps · Done · text and season rules
#include "game/shell/LoadPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/shell/Panels.h"
#include "game/shell/StagedProgress.h"
#include "game/shell/SystemManager.h"

namespace kal {

// ---- reflection ---------------------------------------------------------------------------------

void LoadPanel::Describe(TypeBuilder<LoadPanel>& t) {
    // The step methods are registered under the names that Start builds as text, "Function1" to
    // "Function14". Renaming a step or adding one means changing both places.
    t.Field("text", &LoadPanel::text)
        .Field("slider", &LoadPanel::slider)
        .Field("functions", &LoadPanel::functions)
        .Field("functionCount", &LoadPanel::functionCount)
        .Field("progress", &LoadPanel::progress)
        .Field("loadSpeed", &LoadPanel::loadSpeed)
        .Field("percent", &LoadPanel::percent)
        .Field("info", &LoadPanel::info)
        .Field("player", &LoadPanel::player)
        .Field("garage", &LoadPanel::garage)
        .Field("shopVehicle", &LoadPanel::shopVehicle)
        .Field("shopVehicle1", &LoadPanel::shopVehicle1)
        .Field("shopVehicle2", &LoadPanel::shopVehicle2)
        .Field("shopVehicle3", &LoadPanel::shopVehicle3)
        .Field("shopVehicle4", &LoadPanel::shopVehicle4)
        .Field("shopVehicle5", &LoadPanel::shopVehicle5)
        .Field("mt001Delivery", &LoadPanel::mt001Delivery)
        .Field("motorbike2Delivery", &LoadPanel::motorbike2Delivery)
        .Field("car1Delivery", &LoadPanel::car1Delivery)
        .Field("outdoor", &LoadPanel::outdoor)
        .Field("tv", &LoadPanel::tv)
        .Field("christmas", &LoadPanel::christmas)
        .Field("wellcomePanel", &LoadPanel::wellcomePanel)
        .Method("Function1", &LoadPanel::Function1)
        .Method("Function2", &LoadPanel::Function2)
        .Method("Function3", &LoadPanel::Function3)
        .Method("Function4", &LoadPanel::Function4)
        .Method("Function5", &LoadPanel::Function5)
        .Method("Function6", &LoadPanel::Function6)
        .Method("Function7", &LoadPanel::Function7)
        .Method("Function8", &LoadPanel::Function8)
        .Method("Function9", &LoadPanel::Function9)
        .Method("Function10", &LoadPanel::Function10)
        .Method("Function11", &LoadPanel::Function11)
        .Method("Function12", &LoadPanel::Function12)
        .Method("Function13", &LoadPanel::Function13)
        .Method("Function14", &LoadPanel::Function14)
        .Method("Done", &LoadPanel::Done);
}

// ---- lifecycle ----------------------------------------------------------------------------------

void LoadPanel::Awake() {
    panels::Colour(*transform, "Panel", Constants::C1());
    panels::Colour(*transform, "Panel/Slider/Background", Constants::C2());
    panels::Colour(*transform, "Panel/Slider/Fill Area/Fill", Constants::C1());
}

void LoadPanel::Start() {
    if (Transform* t = transform->Find("Panel/Title")) text = t->gameObject->GetComponent<Text>();
    if (Transform* s = transform->Find("Panel/Slider")) slider = s->gameObject->GetComponent<Slider>();
    if (Slider* bar = slider.Get()) bar->value = 0;
    // Cleared first, so that entries already in the field do not stand before the fourteen steps.
    functions.clear();
    for (int i = 1; i <= 14; ++i) functions.push_back("Function" + std::to_string(i));
    loadSpeed = 1.5f;
    // The first step is started here by name, with no delay, rather than from Update.
    Invoke("Function1", 0);
}

void LoadPanel::Update() {
    Slider* bar = slider.Get();
    // Without a slider neither the steps nor the text move on.
    if (!bar) return;
    staged::Step(*this, *bar, functions, functionCount, progress, loadSpeed, Time::deltaTime);
    // Read after Step, so the text matches the bar of this frame.
    percent = Percent(bar->value);
    if (Text* label = text.Get()) label->text = LoadingText(bar->value, info);
}

// ---- the fourteen steps -------------------------------------------------------------------------

void LoadPanel::Place(const TemplateRef& field, const std::string& name, const Vec3& position, const Vec3& euler,
                      const std::string& line) {
    // An object that already has this name is left where it is, and a template that cannot be
    // resolved creates nothing. In both cases the step still counts as done.
    if (!GameObject::Find(name))
        if (const Template* t = panels::Resolve(field, name)) {
            GameObject* go = gameObject->world->Instantiate(*t, position, math::Euler(euler));
            // The object takes the name that the check above searches for, whatever its template
            // is called. Without this a second run would place a duplicate.
            if (go) go->name = name;
        }
    // Set even when nothing was created, so the loading text names the current step.
    info = line;
}

// The second angle is the heading: the player starts turned by 150 degrees.
void LoadPanel::Function1() { Place(player, "Player", {50, 1, 20}, {0, 150, 0}, "\\Jogador"); }
void LoadPanel::Function2() { Place(garage, "Garage1", {49, 0, 13}, {0, 180, 0}, "\\Garage"); }
// The fields count one behind the object names: shopVehicle makes "ShopVehicle1", shopVehicle1
// makes "ShopVehicle2", and so on up to shopVehicle5 for "ShopVehicle6".
void LoadPanel::Function3() {
    Place(shopVehicle, "ShopVehicle1", {69.95f, 0.1f, -45}, {0, 0, 0}, "\\Loja de Motos\\Moto1");
}
void LoadPanel::Function4() {
    Place(shopVehicle1, "ShopVehicle2", {72.45f, 0.1f, -45}, {0, 0, 0}, "\\Loja de Motos\\Moto2");
}
void LoadPanel::Function5() {
    Place(shopVehicle2, "ShopVehicle3", {74.95f, 0.1f, -45}, {0, 0, 0}, "\\Loja de Motos\\Moto3");
}
// The four motorcycle stands form a row along x, 2.5 apart. This fourth one stands at the low end,
// at 67.45, before the first at 69.95.
void LoadPanel::Function6() {
    Place(shopVehicle3, "ShopVehicle4", {67.45f, 0.1f, -45}, {0, 0, 0}, "\\Loja de Motos\\Moto4");
}
void LoadPanel::Function7() { Place(mt001Delivery, "MT001Delivery", {0, 0.698f, -1}, {0, -90, 0}, "\\Delivery1"); }
void LoadPanel::Function8() {
    Place(motorbike2Delivery, "Motorbike2Delivery", {28, 0.698f, 67}, {0, -90, 0}, "\\Delivery2");
}
// This object name begins with a small letter, unlike the other two delivery vehicles; Place
// searches for it and assigns it exactly as written.
void LoadPanel::Function9() { Place(car1Delivery, "car1Delivery", {67, 0.698f, 125}, {0, -90, 0}, "\\Delivery3"); }
void LoadPanel::Function10() { Place(outdoor, "Outdoor", {0, 0, 0}, {0, 0, 0}, "\\Outdoors"); }
void LoadPanel::Function11() { Place(tv, "Tv", {53, 0, 18}, {0, -90, 0}, "\\Tv"); }
// The car stands continue the numbering of the motorcycle stands but have their own row at z -40,
// 4 apart and turned by 30 degrees.
void LoadPanel::Function12() {
    Place(shopVehicle4, "ShopVehicle5", {69, 0.1f, -40}, {0, 30, 0}, "\\Loja de Carros\\Carro1");
}
void LoadPanel::Function13() {
    Place(shopVehicle5, "ShopVehicle6", {73, 0.1f, -40}, {0, 30, 0}, "\\Loja de Carros\\Carro2");
}
void LoadPanel::Function14() {
    // Outside the season the step places nothing and changes only the text, so the list keeps its
    // fourteen entries all year.
    if (IsChristmasSeason(Clock::Now())) Place(christmas, "Christmas", {0, 0, 0}, {0, 0, 0}, "\\Natal");
    else info = "\\Outros";
}

// ---- Done ---------------------------------------------------------------------------------------

void LoadPanel::Done() {
    Data& data = Database::data;
    // A player with 500 or more counts as already welcomed: 500 sets the flag, 499 leaves it as it
    // was. It must come before the test below, which depends on it.
    if (data.money >= 500) data.wellcomePanel = true;
    // Fetched while the panel is still in the hierarchy; the manager sits on this root, and the
    // welcome panel is created below it.
    Transform* root = transform->Root();
    if (data.wellcomePanel) {
        // The manager is enabled here only when no welcome is due. In the other case this method
        // leaves it as it is and opens the welcome panel instead.
        if (auto* manager = root->gameObject->GetComponent<SystemManager>()) manager->SetEnabled(true);
    } else {
        panels::CreateUnlessExists("WellcomePanel", panels::Resolve(wellcomePanel, "WellcomePanel"), root);
    }
    if (Text* label = text.Get()) label->text = "Pronto! (100%)";
    Destroy(gameObject);
}

// ---- text and season rules ----------------------------------------------------------------------

std::string LoadPanel::Percent(float barValue) { return "(" + std::to_string(static_cast<int>(barValue * 100)) + "%)"; }

// Percent cuts the fraction off, so 0.456 reads "(45%)" and 0.999 still reads "(99%)". The step's
// line follows after one blank line.
std::string LoadPanel::LoadingText(float barValue, const std::string& line) {
    return "Carregando... " + Percent(barValue) + "\n\n" + line;
}

bool LoadPanel::IsChristmasSeason(const LocalTime& date) {
    // The season runs from 16 November to the end of December: 15 November is still outside, and
    // so is 1 January.
    return (date.month == 11 && date.day > 15) || date.month == 12;
}

}  // namespace kal
