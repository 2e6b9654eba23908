// Loading scene and template files: values, references, template copies, settings, wake order,
// and the hook-up with the scene manager.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {

// Looks through the given roots, not their children, and returns the first whose whole name
// matches, so "Log" does not find "Log A". Gives nullptr when there is none.
GameObject* Root(const std::vector<GameObject*>& roots, const std::string& name) {
    for (GameObject* g : roots)
        if (g->name == name) return g;
    return nullptr;
}

// Gives the tests a freshly built Yard scene and its root objects, to be looked up by name with
// Root.
class SceneLoaderTest : public SceneIoTest {
protected:
    // Reads and builds in two steps because the tests need the list of roots, which BuildSceneFile
    // does not hand back. Any problem reported on the way fails the test that called it.
    std::vector<GameObject*> LoadYard() {
        auto doc = lib().ReadJson(lib().ScenePath("Yard"));
        EXPECT_TRUE(doc.has_value());
        auto roots = lib().BuildScene(*doc, "Yard.json", *Engine::Get().activeScene());
        EXPECT_EQ(problems, std::vector<std::string>{});
        return roots;
    }
};

TEST_F(SceneLoaderTest, EveryKindOfFieldReadsItsValue) {
    auto roots = LoadYard();
    GameObject* yard = Root(roots, "Yard");
    ASSERT_NE(yard, nullptr);
    Crate* c = yard->GetComponent<Crate>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->mass, 2.5f);
    EXPECT_EQ(c->count, 7);
    EXPECT_TRUE(c->heavy);
    EXPECT_DOUBLE_EQ(c->ratio, 0.125);
    EXPECT_EQ(c->label, "yard");
    EXPECT_EQ(c->kind, CrateKind::Big);
    EXPECT_EQ(c->lid, Lid::Shut);
    EXPECT_EQ(c->uv, Vector2(0.5f, 0.25f));
    EXPECT_EQ(c->offset, Vector3(1, 2, 3));
    EXPECT_EQ(c->tilt, Quaternion::Euler(90, 0, 0));
    // Colour channels are bytes divided by 255, so 128 becomes about 0.502 and not 0.5; the
    // comparison is exact and needs the same division.
    EXPECT_EQ(c->tint, Color(1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f));
    EXPECT_EQ(c->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(c->points.size(), 2u);
    EXPECT_EQ(c->points[1], Vector3(1, 1, 1));
    EXPECT_EQ(c->material.name, "Oak");
    // The name and the record it leads to are separate: the name alone could be right while get()
    // finds nothing, so the pointer is checked before the colour is read.
    ASSERT_NE(c->material.get(), nullptr);
    EXPECT_EQ(c->material->color, Color(0.6f, 0.4f, 0.2f));
    // Set through the setter, once.
    EXPECT_FLOAT_EQ(c->speed(), 4.0f);
    // The count proves that loading went through the setter and did so a single time; the value
    // alone would not show a second call.
    EXPECT_EQ(c->speedSets, 1);
}

TEST_F(SceneLoaderTest, ObjectsGetTheirNameTagLayerPoseAndActiveFlag) {
    auto roots = LoadYard();
    ASSERT_EQ(roots.size(), 6u);
    GameObject* yard = Root(roots, "Yard");
    EXPECT_EQ(yard->tag, "Ground");
    EXPECT_EQ(yard->layer(), 8);
    EXPECT_EQ(yard->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(yard->transform()->localRotation(), Quaternion::Euler(0, 90, 0));
    // This pose explains Anchor's world position below. From (1, 2, 3) to (1, 4, 3) is (0, 2, 0),
    // which is a local (0, 1, 0) doubled by the scale; the 90 degree turn about y leaves that axis
    // alone.
    EXPECT_EQ(yard->transform()->localScale(), Vector3(2, 2, 2));
    ASSERT_EQ(yard->transform()->childCount(), 2);
    GameObject* hidden = yard->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(hidden->name, "Hidden");
    EXPECT_FALSE(hidden->activeSelf());
    // A child's pose is local to its parent.
    EXPECT_EQ(yard->transform()->Find("Anchor")->position(), Vector3(1, 4, 3));
    EXPECT_EQ(Root(roots, "Log A")->GetComponent<Clicker>()->enabled(), false);
}

TEST_F(SceneLoaderTest, ReferencesResolveToTheObjectsTheyName) {
    auto roots = LoadYard();
    GameObject* yard = Root(roots, "Yard");
    GameObject* logA = Root(roots, "Log A");
    Crate* c = yard->GetComponent<Crate>();
    EXPECT_EQ(c->target.get(), logA->transform()->Find("Tip")->gameObject());  // inside a template copy
    EXPECT_EQ(c->anchor.get(), yard->transform()->Find("Anchor"));
    EXPECT_EQ(c->any.get(), Root(roots, "Starter")->GetComponent<Early>());  // named later in the file
    // The field refers to a Crate, so naming the object gives the component on it, while target
    // and list above hold the objects themselves.
    EXPECT_EQ(c->other.get(), logA->GetComponent<Crate>());
    EXPECT_EQ(c->prefab.get(), lib().Template("Log"));
    ASSERT_EQ(c->list.size(), 3u);
    EXPECT_EQ(c->list[0].get(), Root(roots, "Watcher"));
    EXPECT_EQ(c->list[1].get(), yard->transform()->Find("Anchor")->gameObject());
    // An entry that refers to nothing still keeps its place: the list has three items and the last
    // is empty.
    EXPECT_FALSE(c->list[2]);
}

TEST_F(SceneLoaderTest, TemplateCopiesTakeOverridesAndPointIntoThemselves) {
    auto roots = LoadYard();
    GameObject* logA = Root(roots, "Log A");
    GameObject* log = Root(roots, "Log");  // unnamed copy: the template's name
    ASSERT_NE(log, nullptr);
    GameObject* stored = lib().Template("Log");
    ASSERT_NE(stored, nullptr);
    // The stored template lives in the engine's template scene, apart from the active scene that
    // holds its copies.
    EXPECT_EQ(stored->scene(), &Engine::Get().templateScene());

    Crate* a = logA->GetComponent<Crate>();
    EXPECT_EQ(a->label, "override");
    EXPECT_FLOAT_EQ(a->mass, 3.0f);  // kept from the template
    EXPECT_EQ(logA->layer(), 9);
    EXPECT_EQ(logA->transform()->localPosition(), Vector3(5, 0, 0));
    EXPECT_EQ(logA->GetComponents<Crate>().size(), 1u);  // overridden, not added twice
    // References inside the template now point at the copy, not at the stored template.
    EXPECT_EQ(a->target.get(), logA);
    EXPECT_EQ(a->anchor.get(), logA->transform()->Find("Tip"));
    // Each copy has a Tip of its own, so the anchors of Log A and Log lead to different objects.
    EXPECT_EQ(log->GetComponent<Crate>()->anchor.get(), log->transform()->Find("Tip"));
    // The template's reference to its own root is inside the copied tree too, so it becomes the copy.
    EXPECT_EQ(a->prefab.get(), logA);
    // The override on Log A stayed in that copy; this second copy still has the label from the
    // template.
    EXPECT_EQ(log->GetComponent<Crate>()->label, "log");
    // Stored templates never wake.
    EXPECT_FALSE(stored->GetComponent<Crate>()->awoken);
    EXPECT_TRUE(a->awoken);
}

TEST_F(SceneLoaderTest, TemplatesInsideTemplatesCopyWithTheirOverrides) {
    auto roots = LoadYard();
    GameObject* truck = Root(roots, "Truck");
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->transform()->localPosition(), Vector3(0, 0, 10));
    Transform* cargo = truck->transform()->Find("Cargo");
    ASSERT_NE(cargo, nullptr);
    Crate* cargoCrate = cargo->gameObject()->GetComponent<Crate>();
    // The label comes from the override written in the outer template, and the anchor below must
    // still lead into this same inner copy after two levels of copying.
    EXPECT_EQ(cargoCrate->label, "cargo");
    EXPECT_EQ(cargoCrate->anchor.get(), cargo->Find("Tip"));
    EXPECT_EQ(truck->GetComponent<Crate>()->other.get(), cargoCrate);
    // A reference to another template stays a reference to the stored template.
    EXPECT_EQ(truck->GetComponent<Crate>()->prefab.get(), lib().Template("Log"));
    // World position: the truck stands at z = 10 and the cargo sits 1 above it, so moving the
    // truck's copy carried its child along.
    EXPECT_EQ(cargo->position(), Vector3(0, 1, 10));
}

TEST_F(SceneLoaderTest, AwakeRunsAfterTheWholeSceneInExecutionOrder) {
    LoadYard();
    // Early (-100) first although created last; the inactive object's component stays asleep;
    // Late (100) last, seeing its reference already set.
    std::vector<std::string> expected{"Early Starter", "Crate Yard", "Crate Log A", "Crate Log",
                                      "Crate Truck", "Crate Cargo", "Late Watcher sees Yard"};
    // The whole log is compared, so an extra wake fails too. Components between Early and Late
    // wake in creation order, parent before child as with Truck and Cargo. A single "Crate Log"
    // line also shows that the stored Log did not wake, just its unnamed copy.
    EXPECT_EQ(AwakeLog(), expected);
}

TEST_F(SceneLoaderTest, SettingsReachTheScene) {
    Scene& scene = *Engine::Get().activeScene();
    LoadYard();
    EXPECT_EQ(scene.settings.gravity, Vector3(0, -20, 0));
    EXPECT_FLOAT_EQ(scene.settings.fixedDeltaTime, 0.01f);
    EXPECT_FLOAT_EQ(scene.settings.cameraBlendTime, 0.5f);
    EXPECT_FALSE(scene.settings.LayersCollide(8, 9));
    // The pair is checked both ways round because one entry in the file must switch it off in both
    // directions.
    EXPECT_FALSE(scene.settings.LayersCollide(9, 8));
    EXPECT_FALSE(scene.settings.LayersCollide(5, 8));  // "UI"
    // Turning off 8 with 9 and 5 with 8 leaves other pairs alone, including layer 8 with itself.
    EXPECT_TRUE(scene.settings.LayersCollide(8, 8));
    EXPECT_TRUE(scene.settings.LayersCollide(0, 9));
}

TEST_F(SceneLoaderTest, MethodBindingsCallTheNamedMethodWithTheirArgument) {
    auto roots = LoadYard();
    GameObject* yard = Root(roots, "Yard");
    const MethodBinding& click = yard->GetComponent<Crate>()->onClick;
    ASSERT_TRUE(click);
    EXPECT_TRUE(click.Invoke());
    EXPECT_TRUE(click.Invoke());
    // Two calls with the bound argument 2.5 add up to 5.
    EXPECT_FLOAT_EQ(yard->GetComponent<Clicker>()->total, 5.0f);
    // The same call on another object (as an animation event does), and on one without a Clicker.
    EXPECT_TRUE(click.InvokeOn(Root(roots, "Log A")));
    // Log A's Clicker is disabled in the file, yet the call reaches it: InvokeOn goes by the
    // component being present, not by its enabled flag. It got one call, hence 2.5.
    EXPECT_FLOAT_EQ(Root(roots, "Log A")->GetComponent<Clicker>()->total, 2.5f);
    // With no Clicker on the object there is nothing to call, and the result says so.
    EXPECT_FALSE(click.InvokeOn(Root(roots, "Watcher")));
    // Once the target is gone the call does nothing.
    Destroy(yard);
    Engine::Get().Frame(1.0 / 60);
    EXPECT_FALSE(click.Invoke());
}

TEST_F(SceneLoaderTest, MethodBindingsOfEveryArgumentKindReadAndCall) {
    struct Case {
        const char* binding;
        std::function<bool(const Clicker&)> called;
    } cases[] = {
        {R"({"component": "Clicker", "method": "Poke"})", [](const Clicker& k) { return k.pokes == 1; }},
        {R"({"component": "Clicker", "method": "Say", "arg": "hello"})", [](const Clicker& k) { return k.said == "hello"; }},
        {R"({"component": "Clicker", "method": "Flag", "arg": true})", [](const Clicker& k) { return k.flag; }},
        {R"({"component": "Clicker", "method": "Number", "arg": 42})", [](const Clicker& k) { return k.number == 42; }},
        {R"({"component": "Clicker", "method": "Add", "arg": 1})", [](const Clicker& k) { return k.total == 1.0f; }},
        // Without an argument the method gets 0 (here: "object" left out means the field's own object).
        {R"({"component": "Clicker", "method": "Number"})", [](const Clicker& k) { return k.number == 0; }},
    };
    // Every case builds another object "A" in the same scene, and roots[0] is the one from this
    // round, so calls from earlier cases do not count. The case with "arg": 1 also shows a whole
    // number reaching a float parameter as 1.0.
    for (auto& cs : cases) {
        Json doc = Json::parse(R"({"objects": [{"name": "A"}]})");
        doc["objects"][0]["components"] = Json::array(
            {Json{{"Clicker", Json::object()}}, Json{{"Crate", Json{{"onClick", Json::parse(cs.binding)}}}}});
        auto roots = lib().BuildScene(doc, "inline", *Engine::Get().activeScene());
        Clicker* k = roots[0]->GetComponent<Clicker>();
        // Set to a value no case expects, so the binding without an argument passes only if Number
        // was really called with 0.
        k->number = -1;
        EXPECT_TRUE(roots[0]->GetComponent<Crate>()->onClick.Invoke()) << cs.binding;
        EXPECT_TRUE(cs.called(*k)) << cs.binding;
    }
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(SceneLoaderTest, AMalformedSceneLogsEachProblemAndLoadsTheRest) {
    std::vector<std::string> logged;
    lib().SetReporter(nullptr);  // the game's default: one debug log line each
    // The listener holds a reference to the local list, so it is removed right after the load,
    // before an ASSERT could leave the test with it still installed.
    Debug::SetListener([&](const std::string& level, const std::string& text) { logged.push_back(level + " " + text); });
    Scene& scene = *Engine::Get().activeScene();
    bool read = lib().BuildSceneFile("../../../scenes_broken/wrong_value_type", scene);
    Debug::SetListener(nullptr);
    // True means the file was read, not that it was free of problems: four are logged below and
    // the object is still built.
    ASSERT_TRUE(read);
    ASSERT_EQ(logged.size(), 4u);
    // Searches within the line because the listener put the log level in front of the text.
    EXPECT_NE(logged[0].find("wrong_value_type.json: /objects/0/components/0/Crate/mass: expected a number"),
              std::string::npos)
        << logged[0];
    ASSERT_EQ(scene.rootObjects().size(), 1u);
    Crate* c = scene.rootObjects()[0]->gameObject()->GetComponent<Crate>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->mass, 1.0f);  // the class's default stands
    EXPECT_TRUE(c->awoken);
}

TEST_F(SceneLoaderTest, ScenesLoadThroughTheSceneManager) {
    auto names = lib().RegisterScenes();
    EXPECT_EQ(names, (std::vector<std::string>{"Splash", "Yard"}));
    // The scene is built within this call: Yard is found and awake below without a frame having
    // run.
    ASSERT_TRUE(SceneManager::LoadScene("Yard"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Yard");
    GameObject* yard = GameObject::Find("Yard");
    ASSERT_NE(yard, nullptr);
    EXPECT_TRUE(yard->GetComponent<Crate>()->awoken);
    // The file's step of 0.01 must reach the clock too, not just the scene's settings.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
    EXPECT_EQ(problems, std::vector<std::string>{});

    // Reloading builds fresh objects; the old ones are gone at the end of the frame.
    // (The new object may well sit at the old one's address: its instance id tells them apart.)
    Ref<GameObject> old = yard;
    // Taken before the reload, since the raw pointer must not be followed once the old object is
    // gone. The Ref can still be asked, and reads as empty.
    const uint64_t oldId = yard->GetInstanceID();
    SceneManager::ReloadActiveScene();
    Engine::Get().Frame(1.0 / 60);
    EXPECT_FALSE(old);
    ASSERT_NE(GameObject::Find("Yard"), nullptr);
    EXPECT_NE(GameObject::Find("Yard")->GetInstanceID(), oldId);
}

TEST_F(SceneLoaderTest, BackgroundLoadsReadFirstAndBuildLater) {
    lib().RegisterScenes();
    auto op = SceneManager::LoadSceneAsync("Yard");
    Engine::Get().Frame(1.0 / 60);
    // After the first frame the load stands at 0.9 with nothing built; the second frame builds the
    // objects and marks it done. Finding Yard any earlier would mean that the build ran in the
    // wrong frame.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_EQ(GameObject::Find("Yard"), nullptr);
    Engine::Get().Frame(1.0 / 60);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(GameObject::Find("Yard"), nullptr);
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST_F(SceneLoaderTest, StoredTemplatesSurviveAsLongAsTheEngineAndReloadAfterAReset) {
    GameObject* first = lib().Template("Log");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lib().Template("Log"), first);  // cached
    EXPECT_EQ(lib().TemplateNameOf(first), "Log");
    Engine::Get().ResetForTests();
    GameObject* again = lib().Template("Log");
    ASSERT_NE(again, nullptr);
    // The contents are checked and not the address, because the template loaded after the reset
    // could sit where the old one was.
    EXPECT_EQ(again->GetComponent<Crate>()->label, "log");
    EXPECT_EQ(lib().Template("NoSuchTemplate"), nullptr);
    // Exactly one problem in the whole test: loading, the cached lookup and loading again after
    // the reset reported nothing, and the unknown name gave one line along with its nullptr.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("unknown template 'NoSuchTemplate'"), std::string::npos);
}

TEST_F(SceneLoaderTest, LevelRecordsNameTheirScenesAndMayRepeat) {
    auto doc = lib().ReadJson(lib().ScenePath("Splash"));
    ASSERT_TRUE(doc);
    auto roots = lib().BuildScene(*doc, "Splash.json", *Engine::Get().activeScene());
    EXPECT_EQ(problems, std::vector<std::string>{});
    const auto& levels = roots[0]->GetComponent<Crate>()->levels;
    ASSERT_EQ(levels.size(), 3u);
    for (const auto& level : levels) {
        // Stops before the record is used if its name led to none; the name is still held and goes
        // into the failure text.
        ASSERT_TRUE(level) << level.name;
        EXPECT_EQ(level->sceneName, "Yard");
    }
    EXPECT_EQ(levels[0].get(), levels[2].get());  // the same record, twice in the list
    EXPECT_NE(levels[0].get(), levels[1].get());  // two records naming one scene
}

}  // namespace
