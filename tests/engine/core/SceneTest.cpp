// Templates, copies, scene loading and persistent services.
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "support/Harness.h"

namespace kal {
namespace {

// Holds one field for each kind of value these tests load. Several defaults, such as 7, 1.5 and
// "default", are not zero, so a field left alone can be told from one that was cleared.
struct Fields : Component {
    KAL_COMPONENT(Fields)
    bool b = false;
    int i = 7;
    float f = 1.5f;
    std::string s = "default";
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Color c;
    Quat q{1, 0, 0, 0};
    std::vector<std::string> names;
    std::vector<int> numbers;
    TemplateRef prefab;
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> targets;
    Ref<Fields> peer;
    // The names given here are the keys a template uses, and they return in error texts as
    // "Fields.i" or "Fields.v3". A key that is not listed is refused as an unknown field.
    static void Describe(TypeBuilder<Fields>& t) {
        t.Field("b", &Fields::b).Field("i", &Fields::i).Field("f", &Fields::f).Field("s", &Fields::s);
        t.Field("v2", &Fields::v2).Field("v3", &Fields::v3).Field("c", &Fields::c).Field("q", &Fields::q);
        t.Field("names", &Fields::names).Field("numbers", &Fields::numbers).Field("prefab", &Fields::prefab);
        t.Field("target", &Fields::target).Field("targets", &Fields::targets).Field("peer", &Fields::peer);
    }
};

// A persistent, unique service: a second copy removes its own object.
struct Service : Component {
    KAL_COMPONENT(Service)
    int counter = 0;
    // The search also finds the component that is asking, hence the test against this. The first
    // service finds no other and becomes persistent; a later one finds the first and gives way, so
    // the state already gathered survives.
    void Awake() override {
        for (Service* s : World::Current()->FindObjectsOfType<Service>())
            if (s != this) {
                Destroy(gameObject);
                // Leaving here keeps the doomed copy from being marked as persistent.
                return;
            }
        DontDestroyOnLoad(gameObject);
    }
    static void Describe(TypeBuilder<Service>& t) { t.Field("counter", &Service::counter); }
};

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponent<Fields>();
        RegisterComponent<Service>();
    }
    test::Harness h;
};

TEST_F(Scenes, TemplateFieldsOfEveryKindAreApplied) {
    // Leaf has to be known before Box is added, because AddTemplate looks up the name in "prefab"
    // at once and throws when there is none.
    h.assets.AddTemplate(R"({"name": "Leaf"})");
    const Template& t = h.assets.AddTemplate(R"({
        "name": "Box", "tag": "Motorbike", "position": [1, 2, 3], "rotation": [0, 90, 0],
        "components": [{"type": "Fields", "b": true, "i": 42, "f": 0.25, "s": "Olá", "v2": [1, 2],
            "v3": [3, 4, 5], "c": [0.836, 0.746, 0.55], "q": [0, 180, 0], "names": ["a", "b"],
            "numbers": [], "prefab": "Leaf", "target": "Body/Wheel", "targets": [".", "Body"],
            "peer": "Body"}],
        "children": [{"name": "Body", "components": [{"type": "Fields"}],
                      "children": [{"name": "Wheel"}]}]})");
    GameObject* go = h.world.Instantiate(t);
    auto* f = go->GetComponent<Fields>();
    EXPECT_EQ(go->name, "Box(Clone)");
    EXPECT_EQ(go->tag, "Motorbike");
    EXPECT_TRUE(f->b);
    EXPECT_EQ(f->i, 42);
    EXPECT_FLOAT_EQ(f->f, 0.25f);
    EXPECT_EQ(f->s, "Olá");
    EXPECT_EQ(f->v2, Vec2(1, 2));
    EXPECT_EQ(f->v3, Vec3(3, 4, 5));
    // The template gives three numbers for the colour; the fourth, alpha, becomes 1.
    EXPECT_EQ(f->c, Color(0.836f, 0.746f, 0.55f, 1));
    // A rotation is written as three Euler angles in degrees and stored as a quaternion, so it is
    // turned back into angles to compare.
    EXPECT_NEAR(math::EulerAngles(f->q).y, 180, 1e-3);
    EXPECT_EQ(f->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(f->numbers.empty());
    // The field points at the stored template itself; nothing is instantiated for it.
    EXPECT_EQ(f->prefab.get, h.assets.FindTemplate("Leaf"));
    // Object references are written as paths of names from the object down, and "." means the
    // object itself. A component reference such as peer uses the same kind of path and then takes
    // the component of its type found there.
    EXPECT_EQ(f->target.Get(), go->transform.Find("Body/Wheel")->gameObject);
    ASSERT_EQ(f->targets.size(), 2u);
    EXPECT_EQ(f->targets[0].Get(), go);
    EXPECT_EQ(f->peer.Get(), go->transform.Find("Body")->gameObject->GetComponent<Fields>());
    // Fields the template does not name keep the component's defaults.
    auto* inner = f->peer.Get();
    EXPECT_EQ(inner->i, 7);
    EXPECT_EQ(inner->s, "default");
    EXPECT_NEAR(go->transform.Position().z, 3, 1e-6);
}

TEST_F(Scenes, CopiesAreNamedAfterTheirTemplateAndIndependent) {
    h.assets.AddTemplate(R"({"name": "MenuPanel", "components": [{"type": "Fields", "i": 1}]})");
    GameObject* a = h.world.Instantiate("MenuPanel");
    GameObject* b = h.world.Instantiate("MenuPanel");
    EXPECT_EQ(a->name, "MenuPanel(Clone)");
    EXPECT_EQ(b->name, "MenuPanel(Clone)");
    a->GetComponent<Fields>()->i = 5;
    // Each copy has its own components: a now holds 5 while b still has the 1 from the template.
    EXPECT_EQ(b->GetComponent<Fields>()->i, 1);
    GameObject* placed =
        h.world.Instantiate(*h.assets.FindTemplate("MenuPanel"), Vec3(50, 1, 20), math::Euler(0, 150, 0));
    EXPECT_EQ(placed->transform.Position(), Vec3(50, 1, 20));
    EXPECT_NEAR(placed->transform.EulerAngles().y, 150, 1e-3);
}

TEST_F(Scenes, TemplateCopiesInsideTemplatesKeepTheirOwnNameAndTakeOverrides) {
    h.assets.AddTemplate(R"({"name": "Tree", "tag": "LOD", "children": [{"name": "Crown"}]})");
    h.assets.AddTemplate(R"({"name": "Street", "children": [
        {"template": "Tree", "position": [5, 0, 0]},
        {"template": "Tree", "name": "BigTree", "active": false, "scale": [2, 2, 2]}]})");
    GameObject* street = h.world.Instantiate("Street");
    // A placed copy is found under its plain name "Tree". The "(Clone)" ending goes to the root
    // that Instantiate returns, not to the copies inside it.
    Transform* tree = street->transform.Find("Tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->gameObject->tag, "LOD");
    EXPECT_EQ(tree->Position(), Vec3(5, 0, 0));
    Transform* big = street->transform.Find("BigTree/Crown");
    ASSERT_NE(big, nullptr);
    // Crown sets no active flag of its own. It is inactive because the override switched off
    // BigTree above it, which also shows that the override reached the placed copy.
    EXPECT_FALSE(big->gameObject->ActiveInHierarchy());
}

TEST_F(Scenes, SceneReloadKeepsPersistentObjectsWithTheirStateAndASecondServiceRemovesItself) {
    h.assets.AddTemplate(R"({"name": "Database", "components": [{"type": "Service"}]})");
    h.assets.AddScene(R"({"name": "Boot", "objects": [{"name": "Loader"}]})");
    h.assets.AddScene(R"({"name": "System", "objects": [{"name": "SystemManager"},
        {"template": "Database"}]})");
    // Unlike LoadScene below, this loads before it returns, so Loader exists without a step.
    ASSERT_TRUE(h.world.LoadSceneNow("Boot"));
    GameObject* db = h.world.Instantiate("Database");
    // Instantiate named it "Database(Clone)"; the plain name is what the search at the end of the
    // test looks for.
    db->name = "Database";
    // The mark that tells this service from the copy in the scene, whose counter starts at 0.
    db->GetComponent<Service>()->counter = 99;
    h.world.LoadScene("System");  // deferred to the end of the frame
    EXPECT_NE(GameObject::Find("Loader"), nullptr);
    h.Step();
    EXPECT_EQ(h.world.ActiveSceneName(), "System");
    EXPECT_EQ(GameObject::Find("Loader"), nullptr);
    EXPECT_NE(GameObject::Find("SystemManager"), nullptr);
    // Another frame passes before counting, so that the removal the second service asked for in
    // Awake has been carried out.
    h.Step();
    // The scene's own copy of the service removed itself; the first one kept its state.
    auto services = h.world.FindObjectsOfType<Service>();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0]->counter, 99);
    EXPECT_EQ(services[0]->gameObject, db);
    // And again: reloading the same scene changes nothing for the persistent object.
    h.world.LoadScene("System");
    // One frame to switch scenes at its end, and one more for the new duplicate to go.
    h.Step(2);
    EXPECT_EQ(h.world.FindObjectsOfType<Service>().size(), 1u);
    EXPECT_EQ(GameObject::Find("Database"), db);
}

// One broken template and what must be said about it. The expected text is searched for inside the
// message, so a case may leave out the leading file name and object path.
struct BadCase {
    const char* what;
    const char* json;
    const char* expected;  // text the error must contain
};

TEST_F(Scenes, LoadingErrorsNameTheFileTheObjectPathAndTheField) {
    h.assets.AddTemplate(R"({"name": "Known"})");
    // The range cases use numbers that a plain conversion would quietly change: 4294967296 cut to
    // 32 bits is 0, and -2147483649 becomes 2147483647. 1e39 fits a double but not a float, so the
    // field check refuses it, while 1e999 does not even fit a double and fails in the JSON parser.
    const BadCase cases[] = {
        {"unknown component", R"({"name": "P", "children": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "bad.json: P/A: unknown component \"Nope\""},
        {"unknown field", R"({"name": "P", "components": [{"type": "Fields", "speed": 1}]})",
         "bad.json: P: Fields.speed: unknown field"},
        {"wrong type", R"({"name": "P", "components": [{"type": "Fields", "i": "ten"}]})",
         "bad.json: P: Fields.i: expected a whole number"},
        {"fraction for int", R"({"name": "P", "components": [{"type": "Fields", "i": 1.5}]})",
         "Fields.i: expected a whole number"},
        {"short vector", R"({"name": "P", "components": [{"type": "Fields", "v3": [1, 2]}]})",
         "Fields.v3: expected a list of 3 numbers"},
        {"missing template", R"({"name": "P", "components": [{"type": "Fields", "prefab": "Ghost"}]})",
         "Fields.prefab: no template \"Ghost\""},
        {"missing placed template", R"({"name": "P", "children": [{"template": "Ghost"}]})",
         "bad.json: P/Ghost: no template \"Ghost\""},
        {"dangling path",
         R"({"name": "P", "children": [{"name": "B", "components": [{"type": "Fields", "target": "B/C"}]}]})",
         "bad.json: P/B: Fields.target: no object at path \"B/C\""},
        {"component missing at path",
         R"({"name": "P", "children": [{"name": "B"}], "components": [{"type": "Fields", "peer": "B"}]})",
         "Fields.peer: object \"B\" has no Fields"},
        {"bad list item", R"({"name": "P", "components": [{"type": "Fields", "names": ["a", 3]}]})",
         "Fields.names: item 1: expected a text"},
        {"unknown key", R"({"name": "P", "colour": [1, 1, 1]})", "bad.json: P: unknown key \"colour\""},
        {"not json", R"({"name": )", "bad.json: not valid JSON"},
        {"number beyond double", R"({"name": "P", "position": [1e999, 0, 0]})",
         "bad.json: not valid JSON: number overflow parsing '1e999'"},
        {"whole number beyond int", R"({"name": "P", "components": [{"type": "Fields", "i": 10000000000}]})",
         "Fields.i: the whole number is out of range"},
        {"negative beyond int", R"({"name": "P", "components": [{"type": "Fields", "i": -2147483649}]})",
         "Fields.i: the whole number is out of range"},
        {"unsigned beyond int", R"({"name": "P", "components": [{"type": "Fields", "i": 18446744073709551615}]})",
         "Fields.i: the whole number is out of range"},
        {"whole float beyond int", R"({"name": "P", "components": [{"type": "Fields", "i": 1e10}]})",
         "Fields.i: the whole number is out of range"},
        {"list item beyond int", R"({"name": "P", "components": [{"type": "Fields", "numbers": [1, 4294967296]}]})",
         "Fields.numbers: item 1: the whole number is out of range"},
        {"float beyond single", R"({"name": "P", "components": [{"type": "Fields", "f": 1e39}]})",
         "Fields.f: the number is out of range"},
        {"vector item beyond single", R"({"name": "P", "components": [{"type": "Fields", "v3": [0, -1e39, 0]}]})",
         "Fields.v3: item 1 is out of range"},
        {"pose beyond single", R"({"name": "P", "children": [{"name": "C", "scale": [1, 1, 3.5e38]}]})",
         "bad.json: P/C: scale: item 2 is out of range"},
    };
    for (const auto& c : cases) {
        try {
            // The mistakes must surface here, while the template is added, not later when a copy
            // is made. An exception of another type is not caught and fails the test.
            h.assets.AddTemplate(c.json, "bad.json");
            ADD_FAILURE() << c.what << ": loaded without an error";
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << c.what << ": got \"" << e.what() << "\"";
        }
    }
    // The largest and smallest values of each kind still load.
    const Template& t = h.assets.AddTemplate(
        R"({"name": "Edges", "components": [{"type": "Fields", "i": -2147483648, "numbers": [2147483647, 2147483647.0],
            "f": -3.4e38, "v3": [3.4e38, 1e-45, 0]}]})");
    GameObject* go = h.world.Instantiate(t);
    const Fields* f = go->GetComponent<Fields>();
    // Written as a difference because 2147483648 does not fit an int, so the plain literal would
    // have a wider type before the minus is applied.
    EXPECT_EQ(f->i, -2147483647 - 1);
    // The second item was written 2147483647.0: a number with a decimal point is accepted for an
    // int when it is whole and in range, whereas 1.5 and 1e10 are refused above.
    EXPECT_EQ(f->numbers, (std::vector<int>{2147483647, 2147483647}));
    EXPECT_FLOAT_EQ(f->f, -3.4e38f);
    try {
        h.assets.AddScene(R"({"name": 5, "objects": []})", "scene.json");
        ADD_FAILURE() << "a scene named by a number loaded";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("scene.json: a scene needs a \"name\" text"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace kal

namespace kal {
namespace {

// Runs a load and hands back its error text. A load that succeeds gives a fixed text instead, so a
// comparison fails with a readable message. Exceptions other than AssetError pass through.
std::string ErrorOf(const std::function<void()>& load) {
    try {
        load();
    } catch (const AssetError& e) {
        return e.what();
    }
    return "(loaded without an error)";
}

void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before a loader opens the file.
    std::ofstream(p) << text;
}

// Objects `levels` deep, each the only child of the one above.
std::string NestedObjects(int levels) {
    std::string text;
    // The innermost Leaf comes on top of these, so the result is levels + 1 objects deep: 2 gives
    // N/N/Leaf.
    for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
    text += R"({"name": "Leaf"})";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}

TEST_F(Scenes, TemplatesPlacingThemselvesAreRefusedWithTheChainOfNames) {
    // Each case is a pair of files. The first needs just one, so Other fills the second place. The
    // texts carry no name, and the templates are called after their files.
    const std::pair<const char*, const char*> cycles[][2] = {
        {{"A", R"({"children": [{"template": "A"}]})"}, {"Other", R"({})"}},
        {{"A", R"({"children": [{"name": "Slot", "children": [{"template": "B"}]}]})"},
         {"B", R"({"children": [{"template": "A", "position": [1, 0, 0]}]})"}},
    };
    const char* expected[] = {"templates/A.json: templates place copies of each other in a cycle: A -> A",
                              "templates/A.json: templates place copies of each other in a cycle: A -> B -> A"};
    for (size_t i = 0; i < std::size(cycles); ++i) {
        test::TempDir dir;
        for (const auto& [name, text] : cycles[i])
            WriteFile(dir.Path() / "templates" / (std::string(name) + ".json"), text);
        // A separate Assets for each folder, so templates of one case cannot meet those of another
        // or of the harness.
        Assets assets(dir.Str());
        EXPECT_EQ(ErrorOf([&] { assets.LoadAll(); }), expected[i]);
    }
    // Replacing a template in memory cannot close a cycle either; the old one stays in place.
    h.assets.AddTemplate(R"({"name": "A"})");
    h.assets.AddTemplate(R"({"name": "B", "children": [{"template": "A"}]})");
    // B already places A, so an A that places B would close the loop. The refusal must come before
    // the old A is replaced, since the copy of B made below still needs it.
    EXPECT_NE(ErrorOf([&] {
                  h.assets.AddTemplate(R"({"name": "A", "children": [{"template": "B"}]})", "a.json");
              }).find("a cycle: A -> B -> A"),
              std::string::npos);
    EXPECT_NE(h.world.Instantiate("B"), nullptr);
}

TEST_F(Scenes, NestingBeyondTheCapIsRefusedNotOverflowingTheStack) {
    const int cap = Assets::kMaxObjectNesting;
    // With the Leaf, cap - 1 wrappers make exactly cap objects, the deepest that is allowed. The
    // next check adds one more and must fail.
    EXPECT_NO_THROW(h.assets.AddTemplate(NestedObjects(cap - 1), "deepest.json"));
    EXPECT_NE(ErrorOf([&] { h.assets.AddTemplate(NestedObjects(cap), "deep.json"); }).find("deep.json: N/N/N"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { h.assets.AddTemplate(NestedObjects(20000)); }).find("nest deeper than"), std::string::npos);
    // This meets another limit, 256 levels of raw JSON. An object with children takes two of them,
    // its brace and its list, so 64 nested objects stay well below it. The brackets are never
    // closed, yet the depth is what gets reported.
    std::string lists(20000, '[');
    EXPECT_NE(ErrorOf([&] {
                  h.assets.AddTemplate(R"({"name": "L", "components": [{"type": "Fields", "names": )" + lists);
              }).find("nest deeper than 256 levels"),
              std::string::npos);
    // Through placed copies: T0 places T1, which places T2 ... each template shallow on its own.
    test::TempDir dir;
    // A chain of 100 without a cycle: T0 places T1 and so on to T99, which is empty. Only
    // following the copies from T0 reveals a depth beyond 64.
    for (int i = 0; i < 100; ++i)
        WriteFile(dir.Path() / "templates" / ("T" + std::to_string(i) + ".json"),
                  i == 99 ? "{}" : R"({"children": [{"template": "T)" + std::to_string(i + 1) + R"("}]})");
    Assets assets(dir.Str());
    const std::string e = ErrorOf([&] { assets.LoadAll(); });
    EXPECT_NE(e.find("templates/T0.json: objects nest deeper than 64 levels (through the templates T0 -> T1 -> T2"),
              std::string::npos)
        << e;
}

TEST_F(Scenes, AnUnreadableFolderIsAnErrorNamingIt) {
    test::TempDir dir;
    WriteFile(dir.Path() / "templates" / "Fine.json", "{}");
    WriteFile(dir.Path() / "templates" / "locked" / "Hidden.json", "{}");
    std::filesystem::permissions(dir.Path() / "templates" / "locked", std::filesystem::perms::none);
    std::string error;
    // As root, a thread whose file-system user is not root loses the right to ignore permissions.
    std::thread([&] {
        // On Linux setfsuid changes the calling thread alone, so the rest of the test keeps its
        // rights. Without root the permissions already apply and nothing needs changing.
        if (::geteuid() == 0) ::setfsuid(65534);
        Assets assets(dir.Str());
        // Written by the thread and read after join, so the two never touch the text at the same
        // time.
        error = ErrorOf([&] { assets.LoadAll(); });
    }).join();
    // Access is given back before the check, so the folder can be entered again when the temporary
    // directory is cleared.
    std::filesystem::permissions(dir.Path() / "templates" / "locked", std::filesystem::perms::owner_all);
    // The path is relative to the asset folder, and the whole text is compared, so the readable
    // Fine.json must not add anything to it.
    EXPECT_EQ(error, "templates/locked: the folder cannot be read (Permission denied)");
}

}  // namespace
}  // namespace kal
