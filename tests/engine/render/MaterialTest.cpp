/*
 * Checks how mesh renderers share the materials described in a template and when they switch to
 * copies of their own. A template with three materials is loaded once for each test, and boards
 * made from it start out with the same material objects. Asking a renderer for its own material
 * replaces the shared one in that renderer alone, and later calls return the same copy. Other
 * tests cover the default material and the refusal of bad descriptions.
 */
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "support/Harness.h"

namespace kal {
namespace {

// The framework builds a new fixture for each test, so copies made in one test do not reach the
// next.
class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        // The first material has a colour and the third has flags, so the tests can tell which
        // description ended up where.
        h.assets.AddTemplate(R"({"name": "Board", "components": [
            {"type": "MeshFilter", "shape": "prism"},
            {"type": "MeshRenderer", "materials": [
                {"name": "Outdoor0", "color": [1, 0, 0, 1]},
                {"name": "Outdoor1"},
                {"name": "Outdoor2", "transparent": true, "unlit": true}]}]})");
    }
    test::Harness h;
};

TEST_F(MaterialTest, RenderersShareDescribedMaterialsUntilTheyTakeTheirOwnCopy) {
    auto* a = h.world.Instantiate("Board")->GetComponent<MeshRenderer>();
    auto* b = h.world.Instantiate("Board")->GetComponent<MeshRenderer>();
    ASSERT_EQ(a->SharedMaterials().size(), 3u);
    EXPECT_EQ(a->SharedMaterial(), b->SharedMaterial());
    EXPECT_EQ(a->SharedMaterials()[2]->transparent, true);
    EXPECT_EQ(a->SharedMaterials()[2]->unlit, true);

    // Holding the pointer keeps the shared material alive and within reach after the renderer has
    // moved on to its copy.
    MaterialPtr shared = a->SharedMaterial();
    Material* own = a->GetMaterial();
    EXPECT_EQ(own->name, "Outdoor0 (Instance)");
    EXPECT_EQ(a->GetMaterial(), own) << "the copy is made once";
    own->color = Color(0, 1, 0, 1);
    EXPECT_EQ(shared->color, Color(1, 0, 0, 1)) << "the shared material is untouched";
    EXPECT_EQ(b->SharedMaterial()->color, Color(1, 0, 0, 1)) << "the other renderer is untouched";
    EXPECT_EQ(a->SharedMaterial().get(), own) << "the renderer now draws with its copy";
}

TEST_F(MaterialTest, EveryFaceGetsItsOwnNamedCopy) {
    auto* r = h.world.Instantiate("Board")->GetComponent<MeshRenderer>();
    const uint64_t before = r->MaterialVersion();
    std::vector<Material*> mats = r->GetMaterials();
    ASSERT_EQ(mats.size(), 3u);
    EXPECT_EQ(mats[0]->name, "Outdoor0 (Instance)");
    EXPECT_EQ(mats[1]->name, "Outdoor1 (Instance)");
    EXPECT_EQ(mats[2]->name, "Outdoor2 (Instance)");
    // The version has to change when copies replace the shared materials, so that a reader can
    // notice the swap by comparing numbers.
    EXPECT_NE(r->MaterialVersion(), before);
    EXPECT_EQ(r->GetMaterials(), mats);
    // The single form returns the first of the copies already made and does not make another.
    EXPECT_EQ(r->GetMaterial(), mats[0]);
}

TEST_F(MaterialTest, NoMaterialsGiveTheDefaultAndBadDescriptionsAreNamed) {
    GameObject* go = h.world.CreateObject("Plain");
    go->AddComponent<MeshFilter>();
    auto* r = go->AddComponent<MeshRenderer>();
    // The list holds one entry even though nothing was described, so SharedMaterial has something
    // to return.
    ASSERT_EQ(r->SharedMaterials().size(), 1u);
    EXPECT_EQ(r->SharedMaterial()->name, "Default-Material");
    EXPECT_EQ(r->SharedMaterial()->color, Color::White());
    ASSERT_TRUE(r->GetMesh());

    // The four faults are an unknown key, a picture path that climbs out with "..", an absolute
    // path, and a string where an object belongs. The last argument is the word expected in the
    // errors.
    test::ExpectTemplatesRejected(
        h.assets,
        {
            R"({"name": "B1", "components": [{"type": "MeshRenderer", "materials": [{"colour": [1, 1, 1, 1]}]}]})",
            R"({"name": "B2", "components": [{"type": "MeshRenderer", "materials": [{"picture": "../../etc/passwd"}]}]})",
            R"({"name": "B3", "components": [{"type": "MeshRenderer", "materials": [{"picture": "/etc/passwd"}]}]})",
            R"({"name": "B4", "components": [{"type": "MeshRenderer", "materials": ["red"]}]})",
        },
        "materials");
}

}  // namespace
}  // namespace kal
