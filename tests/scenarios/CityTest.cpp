// The city as scene data: the places other parts of the game rely on are free and on the
// ground, the delivery addresses are many and spread, far scenery is named for the
// level-of-detail pass, the map has an edge, the player walks its streets, and every walk-in
// shop is signed and lit with its doorway and aisle free.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/garage/SignText.h"
#include "game/input/InputManager.h"
#include "game/save/Database.h"
#include "game/vehicles/DoorTrigger.h"
#include "game/vehicles/Player.h"
#include "game/world/Pedestrian.h"
#include "support/GameHarness.h"

namespace kal {
namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

class City : public ::testing::Test {
protected:
    void SetUp() override {
        // The game scene holds the city. The boot sequence loads it after its bar, once per run of
        // the program; later games in the same process start it here.
        if (!h.StepUntil([] { return SceneManager::ActiveSceneName() == "System"; }, 5)) {
            ASSERT_TRUE(h.world().LoadSceneNow("System"));
        }
        h.Step(2);
        city = GameObject::Find("City");
        ASSERT_NE(city, nullptr);
    }
    // Height of the first surface straight below (x, 30, z), or -100 when there is none.
    float SurfaceAt(float x, float z) {
        RaycastHit hit;
        return Physics::Raycast({x, 30, z}, {0, -1, 0}, 60, hit, {.hitTriggers = false}) ? hit.point.y : -100;
    }

    test::GameHarness h;
    GameObject* city = nullptr;
};

// The places other parts of the game rely on: where the player starts, the garage, the television,
// where a vehicle is reset to, the shop's stands and the delivery depots.
struct Place {
    const char* what;
    float x, z;
    float maxHeight;
};
const Place kPlaces[] = {
    {"player start", 50, 20, 0.05f},
    {"garage", 49, 13, 0.05f},
    {"garage, far corner", 45, 17, 0.05f},
    {"television", 53, 18, 0.05f},
    {"vehicle reset", 50, 8, 0.05f},
    {"motorbike stand 4", 67.45f, -45, 0.05f},
    {"motorbike stand 1", 69.95f, -45, 0.05f},
    {"motorbike stand 3", 74.95f, -45, 0.05f},
    {"car stand 1", 69, -40, 0.05f},
    {"car stand 2", 73, -40, 0.05f},
    {"depot 1", 0, -1, 0.05f},
    {"depot 2", 28, 67, 0.05f},
    {"depot 3", 67, 125, 0.05f},
};

TEST_F(City, PlacesTheGameUsesAreFreeAndOnTheGround) {
    const auto& places = kPlaces;
    for (const Place& p : places) {
        // The spot and a ring of 1.5 units around it: room for a vehicle or a person.
        for (float dx : {-1.5f, 0.0f, 1.5f})
            for (float dz : {-1.5f, 0.0f, 1.5f}) {
                const float y = SurfaceAt(p.x + dx, p.z + dz);
                EXPECT_GE(y, -0.01f) << p.what;
                EXPECT_LE(y, p.maxHeight + 0.16f) << p.what << " at " << dx << ", " << dz;
            }
    }
}

TEST_F(City, NoDeliveryVehicleWaitsOnAZebraCrossing) {
    Transform* zebras = city->transform.Find("Cidade/Travessias");
    ASSERT_TRUE(zebras);
    auto* renderer = zebras->gameObject->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer);
    MeshPtr mesh = renderer->GetMesh();
    ASSERT_TRUE(mesh && !mesh->vertices.empty());
    const Vec3 depots[] = {{0, 0, -1}, {28, 0, 67}, {67, 0, 125}};
    for (const Vec3& depot : depots) {
        // A stripe is 0.6 by 2.2, so one under a vehicle 2 long has a corner within 2.5 of its middle.
        float nearest = 1e9f;
        for (const Vertex& v : mesh->vertices) {
            const Vec3 p = zebras->TransformPoint(v.position);
            nearest = std::min(nearest, glm::length(Vec2(p.x - depot.x, p.z - depot.z)));
        }
        EXPECT_GT(nearest, 2.5f) << "depot at " << depot.x << ", " << depot.z;
    }
}

TEST_F(City, GroundEverywhereAndAnEdgeNobodyCrosses) {
    for (float x = -98; x <= 198; x += 7)
        for (float z = -148; z <= 248; z += 7) ASSERT_GE(SurfaceAt(x, z), -0.01f) << x << ", " << z;
    struct Edge {
        Vec3 from, dir;
    } edges[] = {
        {{50, 1, 240}, {0, 0, 1}}, {{50, 1, -140}, {0, 0, -1}}, {{-90, 1, 50}, {-1, 0, 0}}, {{190, 1, 50}, {1, 0, 0}}};
    for (const Edge& e : edges) {
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast(e.from, e.dir, 15, hit, {.hitTriggers = false}))
            << "no wall beyond " << e.from.x << ", " << e.from.z;
    }
}

TEST_F(City, AddressesAreManySpreadAndWellFormed) {
    const auto objects = GameObject::FindGameObjectsWithTag("Adress");
    std::map<std::string, int> names;
    std::set<std::string> hoods;
    Vec3 lo(1e9f), hi(-1e9f);
    for (GameObject* a : objects) {
        ++names[a->name];
        const auto parts = Split(a->name, '-');
        ASSERT_GE(parts.size(), 8u) << a->name;
        EXPECT_FALSE(parts[5].empty() || parts[6].empty() || parts[7].empty()) << a->name;
        EXPECT_GT(std::stoi(parts[7]), 0) << a->name;
        hoods.insert(parts[5]);
        lo = glm::min(lo, a->transform.Position());
        hi = glm::max(hi, a->transform.Position());
        // A door on the pavement: standing ground, reachable.
        const Vec3 p = a->transform.Position();
        EXPECT_LE(SurfaceAt(p.x, p.z), 0.2f) << a->name;
    }
    EXPECT_GE(names.size(), 30u);
    EXPECT_GE(hoods.size(), 4u);
    EXPECT_GT(hi.x - lo.x, 200.0f);
    EXPECT_GT(hi.z - lo.z, 250.0f);
    int shared = 0;
    for (const auto& [name, count] : names) shared += count > 1;
    EXPECT_GE(shared, 1) << "one address with two doors";
}

TEST_F(City, FarSceneryCarriesItsThresholdInItsName) {
    const auto lod = GameObject::FindGameObjectsWithTag("LOD");
    ASSERT_GE(lod.size(), 20u);
    for (GameObject* o : lod) {
        const auto parts = Split(o->name, '_');
        ASSERT_EQ(parts.size(), 2u) << o->name;
        EXPECT_GT(std::stoi(parts[1]), 50) << o->name;
        // Nothing the game looks up by tag may hide with the scenery.
        for (const char* tag : {"Adress", "Player", "Motorbike", "Car"})
            for (GameObject* t : GameObject::FindGameObjectsWithTag(tag))
                EXPECT_FALSE(t->transform.IsChildOf(&o->transform)) << t->name << " below " << o->name;
    }
}

TEST_F(City, ThePlayerWalksFromTheStartAlongTheStreet) {
    GameObject* im = GameObject::Find("InputManager");
    InputManager* input = im ? im->GetComponent<InputManager>() : nullptr;
    if (!input) {
        im = h.world().CreateObject("InputManager");
        input = im->AddComponent<InputManager>();
    }
    input->SetEnabled(false);
    // The test holds the sticks itself: the sources that would write the state stay quiet.
    for (Transform* source : im->transform.Children()) source->gameObject->SetActive(false);
    GameObject* player =
        h.world().Instantiate(*h.game().GetAssets().FindTemplate("Player"), {50, 1, 20}, math::Euler(0, 150, 0));
    player->name = "Player";
    input->inputType = InputManager::kKeyboard;
    input->inputChanged = true;
    h.Step(30);
    input->inputChanged = false;
    auto* capsule = player->GetComponent<CharacterController>();
    ASSERT_TRUE(capsule->IsGrounded());
    EXPECT_NEAR(player->transform.Position().y, 1.0f, 0.05f);
    // Down to the street (over the kerb) and along it, running.
    input->axis2 = 1;
    input->button9Stay = true;
    h.Advance(2);
    input->axis2 = 0;
    player->transform.SetRotation(math::Euler(0, 90, 0));
    input->axis2 = 1;
    const Vec3 start = player->transform.Position();
    h.Advance(4);
    const Vec3 end = player->transform.Position();
    EXPECT_GT(end.x - start.x, 15.0f) << "blocked on the way";
    EXPECT_TRUE(capsule->IsGrounded());
    EXPECT_LT(end.y, 1.3f);
}

TEST_F(City, TheKeyboardWalksAndRunsThePlayer) {
    // The boot sequence makes the input service once per run of the program.
    if (!GameObject::Find("InputManager")) h.world().Instantiate("InputManager")->name = "InputManager";
    GameObject* player =
        h.world().Instantiate(*h.game().GetAssets().FindTemplate("Player"), {50, 1, 20}, math::Euler(0, 90, 0));
    player->name = "Player";
    auto speed = [&] {
        const Vec3 a = player->transform.Position();
        h.Advance(1);
        const Vec3 b = player->transform.Position();
        return glm::length(Vec3(b.x - a.x, 0, b.z - a.z));
    };
    // "w" selects the keyboard and walks forward; "left shift" (button 9) runs.
    InputInject::KeyDown("w");
    h.Step(60);
    const float walking = speed();
    InputInject::KeyDown("left shift");
    h.Step(2);
    const float running = speed();
    InputInject::ResetAll();
    h.Step(2);
    EXPECT_NEAR(walking, 2.5f, 0.1f);
    EXPECT_NEAR(running, 5.0f, 0.2f);
}

TEST_F(City, ThePlayerWalksIntoAShopThroughItsDoor) {
    std::vector<DoorTrigger*> doors = h.world().FindObjectsOfType<DoorTrigger>();
    ASSERT_GE(doors.size(), 4u);
    for (DoorTrigger* d : doors) ASSERT_NE(d->transform->Find("Collider"), nullptr) << d->Name();
    GameObject* im = GameObject::Find("InputManager");
    if (!im) im = h.world().CreateObject("InputManager");
    InputManager* input =
        im->GetComponent<InputManager>() ? im->GetComponent<InputManager>() : im->AddComponent<InputManager>();
    input->SetEnabled(false);
    for (Transform* source : im->transform.Children()) source->gameObject->SetActive(false);
    Database::data.doorButton = true;

    // The door's forward points to the street: start outside, facing the door, and walk in.
    Transform* door = doors.front()->transform;
    const Vec3 out = door->Position() + door->Forward() * 4.0f + Vec3(0, 1.1f, 0);
    GameObject* player =
        h.world().Instantiate(*h.game().GetAssets().FindTemplate("Player"), out, math::LookRotation(-door->Forward()));
    player->name = "Player";
    input->inputType = InputManager::kKeyboard;
    h.Step(20);
    input->axis2 = 1;
    Transform* leaf = door->Find("Collider");
    float widest = 0;
    for (int i = 0; i < 240; ++i) {
        h.Step();
        widest = std::max(widest, leaf->LocalEulerAngles().y);
    }
    const float depth = glm::dot(player->transform.Position() - door->Position(), door->Forward());
    EXPECT_LT(depth, -1.5f) << "did not get through " << doors.front()->Name();
    EXPECT_NEAR(widest, 135.0f, 1.0f) << "the leaf swung inwards, away from the player";
    Database::data = Data{};
}

TEST_F(City, EveryWalkInShopIsSignedLitAndKeepsItsDoorwayAndAisleFree) {
    std::vector<DoorTrigger*> doors = h.world().FindObjectsOfType<DoorTrigger>();
    ASSERT_GE(doors.size(), 4u);
    for (DoorTrigger* d : doors) {
        SCOPED_TRACE(d->Name());
        Transform* door = d->transform;
        Transform* leaf = door->Find("Collider");
        ASSERT_TRUE(leaf);
        const RaycastOptions solid{.hitTriggers = false, .ignoreCollider = leaf->gameObject->GetComponent<Collider>()};
        const Vec3 in = -door->Forward();
        // The leaf swings 135 degrees inwards round its hinge, which stands in the middle of the
        // wall: past the wall's thickness nothing stands in its sweep (shut, it reaches into the
        // doorway's far post).
        for (float y : {0.3f, 1.0f, 2.0f})
            for (float turn = 15; turn <= 135; turn += 15) {
                const Vec3 dir = door->Rotation() * (math::Euler(0, turn, 0) * Vec3(1, 0, 0));
                const Vec3 hinge = leaf->Position() + Vec3(0, y - leaf->LocalPosition().y, 0);
                RaycastHit hit;
                EXPECT_FALSE(Physics::Raycast(hinge + dir * 0.25f, dir, 1.38f - 0.25f, hit, solid))
                    << "the leaf at " << turn << " degrees meets " << hit.collider->gameObject->name;
            }
        // Above everything in the room the back wall is in reach; below, the way in is free up
        // to the counter before it (its front stands 2.9 from the wall).
        const Vec3 start = door->Position() + in * 0.5f;
        RaycastHit back;
        ASSERT_TRUE(Physics::Raycast(start + Vec3(0, 2.5f, 0), in, 30, back, solid));
        for (float y : {0.3f, 1.0f})
            for (float side : {-0.4f, 0.0f, 0.4f}) {
                RaycastHit hit;
                const bool met = Physics::Raycast(start + door->Right() * side + Vec3(0, y, 0), in, 30, hit, solid);
                ASSERT_TRUE(met);
                EXPECT_GT(hit.distance, back.distance - 3.0f)
                    << "something stands in the aisle " << hit.distance << " in, at height " << y;
            }
        // Over the door a sign names the kind of shop; lamps hang inside the room.
        const std::string name = d->Name().substr(std::string("Porta").size());
        bool signed_ = false;
        for (SignText* sign : h.world().FindObjectsOfType<SignText>()) {
            const Vec3 off = sign->transform->Position() - door->Position();
            if (glm::length(Vec2(off.x, off.z)) > 2 || sign->transform->Position().y < 2.4f) continue;
            for (const char* kind : {"Farmácia", "Padaria", "Mercadinho", "Bar", "Lanchonete", "Roupas", "Papelaria"})
                signed_ = signed_ || sign->text.find(kind) != std::string::npos;
        }
        EXPECT_TRUE(signed_) << "no sign over the door names the shop";
        int lamps = 0;
        for (Light* light : h.world().FindObjectsOfType<Light>()) {
            const Vec3 off = light->transform->Position() - door->Position();
            const float depth = glm::dot(off, in);
            lamps += light->type == LightType::Point && depth > 0.5f && depth < back.distance + 0.5f &&
                     std::abs(glm::dot(off, door->Right())) < 1 && off.y > 2 && light->range > 3;
        }
        EXPECT_GE(lamps, 1) << "no lamp lights the room";
    }
}

TEST_F(City, ParkedCarsAndPedestriansLeaveThePlacesTheGameUsesFree) {
    // Every place a player must reach: those above, the delivery addresses and the shop doors,
    // and the Christmas square with the streets round it.
    std::vector<std::pair<std::string, Vec2>> spots;
    for (const Place& p : kPlaces) spots.emplace_back(p.what, Vec2(p.x, p.z));
    for (GameObject* a : GameObject::FindGameObjectsWithTag("Adress"))
        spots.emplace_back(a->name, Vec2(a->transform.Position().x, a->transform.Position().z));
    for (DoorTrigger* d : h.world().FindObjectsOfType<DoorTrigger>())
        spots.emplace_back(d->Name(), Vec2(d->transform->Position().x, d->transform->Position().z));
    const Vec2 squareLo(6.5f - 7, 11.5f - 7), squareHi(28.5f + 7, 58.5f + 7);
    auto inSquare = [&](Vec2 lo, Vec2 hi) {
        return glm::all(glm::lessThan(lo, squareHi)) && glm::all(glm::lessThan(squareLo, hi));
    };

    int cars = 0;
    for (BoxCollider* box : city->GetComponentsInChildren<BoxCollider>()) {
        if (box->gameObject->name.rfind("CarroEstacionado", 0) != 0) continue;
        ++cars;
        const Vec3 c = box->transform->Position(), half = box->size * 0.5f;
        const Vec2 lo(c.x - half.x, c.z - half.z), hi(c.x + half.x, c.z + half.z);
        SCOPED_TRACE(box->gameObject->name + " at " + std::to_string(c.x) + ", " + std::to_string(c.z));
        RaycastHit under;
        ASSERT_TRUE(Physics::Raycast(c, {0, -1, 0}, 5, under, {.hitTriggers = false, .ignoreCollider = box}));
        EXPECT_LT(under.point.y, 0.05f) << "parked on the road, not the pavement";
        for (const auto& [what, at] : spots)
            EXPECT_GT(glm::length(glm::clamp(at, lo, hi) - at), 2.5f) << "parked at " << what;
        EXPECT_FALSE(inSquare(lo, hi)) << "parked by the square";
    }
    EXPECT_GE(cars, 20) << "cars line the kerbs";

    int people = 0;
    for (Pedestrian* walker : city->GetComponentsInChildren<Pedestrian>(true)) {
        ++people;
        SCOPED_TRACE(walker->gameObject->name);
        const std::vector<Vec3>& route = walker->route;
        ASSERT_GE(route.size(), 3u);
        for (size_t i = 0; i < route.size(); ++i) {
            const Vec3 a = route[i], b = route[(i + 1) % route.size()];
            const Vec3 side = glm::normalize(glm::cross(b - a, Vec3(0, 1, 0))) * walker->sideRoom;
            for (float t = 0; t < 1; t += 0.5f / glm::distance(a, b))
                for (float k : {-1.0f, 0.0f, 1.0f}) {
                    const Vec3 p = a + (b - a) * t + side * k;
                    // The pavement's top, not the road and not a lamp, a tree or a wall on its way.
                    ASSERT_NEAR(SurfaceAt(p.x, p.z), 0.15f, 0.02f) << "off the pavement at " << p.x << ", " << p.z;
                    // Addresses line every pavement: a walker passes them and gives way there.
                    for (const auto& [what, at] : spots) {
                        if (what.rfind("Adress", 0) == 0) continue;
                        ASSERT_GT(glm::length(Vec2(p.x, p.z) - at), 2.5f) << "walks through " << what;
                    }
                    ASSERT_FALSE(p.x > 6.5f && p.x < 28.5f && p.z > 11.5f && p.z < 58.5f) << "walks into the square";
                }
        }
    }
    EXPECT_GE(people, 8) << "people walk the pavements";
}

TEST_F(City, StreetTreesKeepTheirCrownsOutOfTheBuildings) {
    // Buildings: the solids taller than a storey and wider than a trunk or a post.
    std::vector<std::pair<Vec3, Vec3>> buildings;
    for (BoxCollider* box : city->GetComponentsInChildren<BoxCollider>()) {
        if (box->isTrigger || box->size.y < 2.5f || std::min(box->size.x, box->size.z) < 1) continue;
        const Vec3 c = box->transform->TransformPoint(box->center), half = box->size * 0.5f;
        buildings.emplace_back(c - half, c + half);
    }
    int crowns = 0;
    for (MeshFilter* f : city->GetComponentsInChildren<MeshFilter>(true)) {
        if (f->gameObject->name != "Arvores") continue;
        for (const MeshPart& p : f->parts) {
            if (std::abs(p.rotation.y - 45) > 0.1f) continue;  // the crowns stand turned by 45 degrees
            ++crowns;
            const Vec3 at = f->transform->TransformPoint(p.position);
            const float reach = p.size.x / std::sqrt(2.0f);
            for (const auto& [lo, hi] : buildings) {
                const bool overlaps = at.x + reach > lo.x + 0.01f && at.x - reach < hi.x - 0.01f &&
                                      at.z + reach > lo.z + 0.01f && at.z - reach < hi.z - 0.01f &&
                                      at.y + p.size.y / 2 > lo.y && at.y - p.size.y / 2 < hi.y;
                ASSERT_FALSE(overlaps) << "a crown at " << at.x << ", " << at.y << ", " << at.z << " (" << reach
                                       << ") reaches into a building " << lo.x << ".." << hi.x << ", " << lo.y << ".."
                                       << hi.y << ", " << lo.z << ".." << hi.z;
            }
        }
    }
    EXPECT_GT(crowns, 50);
}

}  // namespace
}  // namespace kal
