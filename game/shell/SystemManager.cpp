#include "game/shell/SystemManager.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "game/input/InputManager.h"
#include "game/shell/Panels.h"

namespace kal {

namespace {
// The motorbike parts that the level-of-detail pass hides at a distance. Cars are left whole.
const char* const kMotorbikeParts[] = {
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Chassi",
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.003/Bone.018/Steer",
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.003/Bone.018/Bone.004/SuspensionFront",
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.001/SuspensionBack",
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.003/Bone.018/Bone.004/Bone.005/WheelFront",
    "RotZ/RotX/Motorcycle1/Armature/Bone.016/Bone/Bone.001/Bone.002/WheelBack",
};
constexpr float kMotorbikeDistance = 30;
constexpr float kDefaultLodDistance = 100;
}  // namespace

void SystemManager::Describe(TypeBuilder<SystemManager>& t) {
    t.Field("inputManager", &SystemManager::inputManager)
        .Field("player", &SystemManager::player)
        .Field("profilePanel", &SystemManager::profilePanel)
        .Method("ShowUIButtons", &SystemManager::ShowUIButtons)
        .Method("EnableProfilePanel", &SystemManager::EnableProfilePanel)
        .Method("LevelOfDetail", &SystemManager::LevelOfDetail);
}

void SystemManager::OnEnable() {
    if (!firstEnable_) return;
    firstEnable_ = false;
    if (GameObject* im = GameObject::Find("InputManager")) inputManager = im->GetComponent<InputManager>();
    player = GameObject::FindWithTag("Player");
    lodObjects.clear();
    for (GameObject* go : GameObject::FindGameObjectsWithTag("LOD")) lodObjects.emplace_back(go);
    // The prompts and the speedometer of keyboard and controller players.
    panels::CreateUnlessExists("GameHud", panels::Resolve(TemplateRef{}, "GameHud"), transform);
    Invoke("ShowUIButtons", 0.1f);
    InvokeRepeating("LevelOfDetail", 0.25f, 1.0f);
}

void SystemManager::Update() {
    InputManager* input = inputManager.Get();
    // While the pause panel is open it handles button 2 itself; a call scheduled now would only
    // run after it closed (game time stands still meanwhile) and open it again at once. A touch
    // press reads as Down until a physics step, so it may be seen in two frames: one open is
    // pending at most, and the panel cancels it when it closes.
    if (input && input->button2Down && !transform->Find("ProfilePanel") && !IsInvoking("EnableProfilePanel"))
        Invoke("EnableProfilePanel", 0.1f);
}

void SystemManager::ShowUIButtons() { panels::SendToTouch("ShowAll"); }

void SystemManager::EnableProfilePanel() {
    for (const char* busy : {"ProfilePanel", "GarageVehiclesPanel", "ShopVehiclePanel"})
        if (transform->Find(busy)) return;
    if (!GameObject::Find("ProfilePanel"))
        panels::CreateUnlessExists("ProfilePanel", panels::Resolve(profilePanel, "ProfilePanel"), transform->Root());
    panels::SendToTouch("SaveButton2Transparence");
}

float SystemManager::LodThreshold(const std::string& name) {
    const size_t first = name.find('_');
    if (first == std::string::npos || name.find('_', first + 1) != std::string::npos) return kDefaultLodDistance;
    const char* begin = name.data() + first + 1;
    const char* end = name.data() + name.size();
    int value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (begin == end || ec != std::errc() || ptr != end) return kDefaultLodDistance;
    return static_cast<float>(value);
}

void SystemManager::LevelOfDetail() {
    GameObject* p = player.Get();
    if (!p) return;
    const Vec3 from = p->transform.Position();
    for (GameObject* bike : GameObject::FindGameObjectsWithTag("Motorbike")) {
        const bool show = glm::distance(bike->transform.Position(), from) <= kMotorbikeDistance;
        for (const char* path : kMotorbikeParts)
            if (Transform* part = bike->transform.Find(path))
                if (auto* renderer = part->gameObject->GetComponent<MeshRenderer>()) renderer->SetEnabled(show);
    }
    for (const Ref<GameObject>& ref : lodObjects)
        if (GameObject* go = ref.Get())
            go->SetActive(glm::distance(go->transform.Position(), from) < LodThreshold(go->name));
}

}  // namespace kal
