// The shipped Christmas decoration on the shipped city: the tree is solid (a ray at a walker's
// height, and a player walking at it, stop at its pot and lower branches), nothing of the square's
// furniture stands in the tree or its gifts, and every light string hangs between solid things.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshFilter.h"
#include "tests/game/vehicles/PlayerWorld.h"

namespace kal::test {
namespace {

// The shipped decoration, placed where the world loader places it (at the origin), in the
// shipped city.
struct ShippedSquare {
    ShippedSquare() {
        // On the shipped asset folder, whose sounds the decoration's music box names.
        disk.AddTemplate(ReadAsset("templates/world/Christmas.json"), "Christmas.json");
        disk.AddTemplate(ReadAsset("templates/city/City.json"), "City.json");
        w.h.world.SetAssets(&disk);
        christmas = w.h.world.Instantiate(*disk.FindTemplate("Christmas"), Vec3(0), Quat(1, 0, 0, 0));
        city = w.h.world.Instantiate(*disk.FindTemplate("City"), Vec3(0), Quat(1, 0, 0, 0));
    }
    struct Box {
        Vec3 lo, hi;
        std::string name;
    };
    // The solid colliders below `root` as world boxes (the city's are never turned).
    static std::vector<Box> Solids(GameObject* root) {
        std::vector<Box> out;
        for (BoxCollider* c : root->GetComponentsInChildren<BoxCollider>()) {
            if (c->isTrigger) continue;
            const Vec3 centre = c->transform->TransformPoint(c->center);
            const Vec3 half = c->size * c->transform->LossyScale() * 0.5f;
            out.push_back({centre - half, centre + half, c->gameObject->name});
        }
        return out;
    }
    // The parts of the mesh on the object at `path` below `root`, in world space.
    static std::vector<MeshPart> Parts(GameObject* root, const std::string& path) {
        Transform* t = path.empty() ? &root->transform : root->transform.Find(path);
        EXPECT_TRUE(t) << path;
        if (!t) return {};
        std::vector<MeshPart> out = t->gameObject->GetComponent<MeshFilter>()->parts;
        for (MeshPart& p : out) p.position = t->TransformPoint(p.position);
        return out;
    }

    PlayerWorld w;
    Assets disk{Assets::DefaultDir()};
    GameObject* christmas = nullptr;
    GameObject* city = nullptr;
};

TEST(ChristmasTree, TheTreeIsSolid) {
    ShippedSquare s;
    ASSERT_TRUE(s.christmas);
    Transform* tree = s.christmas->transform.Find("Arvore");
    ASSERT_TRUE(tree);
    const Vec3 at = tree->Position();
    s.w.Step(1);
    for (const Vec3 side : {Vec3(1, 0, 0), Vec3(0, 0, -1), glm::normalize(Vec3(-1, 0, 1))}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(at + side * 8.0f + Vec3(0, 1, 0), -side, 8, hit));
        EXPECT_EQ(hit.collider->gameObject, tree->gameObject);
        EXPECT_GT(hit.distance, 8 - 3.2f) << "at the branches' reach";
        EXPECT_LT(hit.distance, 8 - 1.5f) << "not short of the pot";
    }
}

TEST(ChristmasTree, NoLampOrOtherSolidStandsInTheTreeOrItsGifts) {
    ShippedSquare s;
    ASSERT_TRUE(s.christmas && s.city);
    const Vec3 centre = s.christmas->transform.Find("Arvore")->Position();
    // The footprint: the widest reach of the branches and of the gifts round the pot.
    float reach = 0;
    for (const char* what : {"Arvore", "Presentes"})
        for (const MeshPart& p : ShippedSquare::Parts(s.christmas, what))
            reach = std::max(reach, glm::length(Vec2(p.position.x - centre.x, p.position.z - centre.z)) +
                                        0.5f * std::max(p.size.x, p.size.z));
    ASSERT_GT(reach, 2.5f);
    auto within = [&](Vec3 lo, Vec3 hi, float margin) {
        const float nx = std::clamp(centre.x, lo.x, hi.x), nz = std::clamp(centre.z, lo.z, hi.z);
        return glm::length(Vec2(nx - centre.x, nz - centre.z)) < reach + margin;
    };
    // Anything standing above the pavement; a lamp's head reaches 1.4 out from its post.
    for (const ShippedSquare::Box& b : ShippedSquare::Solids(s.city)) {
        if (b.hi.y > 0.3f) {
            EXPECT_FALSE(within(b.lo, b.hi, 1.4f)) << b.name << " stands in the tree";
        }
    }
    for (const MeshPart& p : ShippedSquare::Parts(s.city, "Cidade/Quadra23_160/Quadra23Detalhes_90/PracaPostes")) {
        const Vec3 half = 0.5f * p.size;
        EXPECT_FALSE(within(p.position - half, p.position + half, 0.2f))
            << "a lamp part at " << p.position.x << ", " << p.position.z << " pierces the tree";
    }
}

TEST(ChristmasTree, EveryLightStringHangsBetweenSolidThings) {
    ShippedSquare s;
    ASSERT_TRUE(s.christmas && s.city);
    std::vector<ShippedSquare::Box> solids = ShippedSquare::Solids(s.city);
    for (const ShippedSquare::Box& b : ShippedSquare::Solids(s.christmas)) solids.push_back(b);
    const std::vector<MeshPart> wires = ShippedSquare::Parts(s.christmas, "Fios");
    ASSERT_GE(wires.size(), 6u) << "strings across the streets and round the tree";
    for (const MeshPart& wire : wires) {
        const Vec3 along = math::Euler(wire.rotation) * Vec3(0, 0, 0.5f * wire.size.z);
        for (const Vec3 end : {wire.position - along, wire.position + along}) {
            const bool held = std::any_of(solids.begin(), solids.end(), [&](const ShippedSquare::Box& b) {
                return b.hi.y > 1 && glm::all(glm::greaterThan(end, b.lo - 0.08f)) &&
                       glm::all(glm::lessThan(end, b.hi + 0.08f));
            });
            EXPECT_TRUE(held) << "a string ends in the air at " << end.x << ", " << end.y << ", " << end.z;
        }
    }
}

}  // namespace
}  // namespace kal::test
