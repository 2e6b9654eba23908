// Small components of the tests' own, one for every kind of field the files can set, and the
// fixture set-up every scene_io test shares.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/LevelCatalogue.h"
#include "engine/scene_io/SceneLibrary.h"

// Who woke, in order, and what each saw of its fields when it did.
inline std::vector<std::string>& AwakeLog() {
    // Being inline, the function has one static list for the whole program, so components and
    // tests in different source files share the same log. It outlives each test, which is why
    // SetUp empties it.
    static std::vector<std::string> log;
    return log;
}

struct Swatch {
    static constexpr const char* kAssetKind = "swatch";
    Color color;
};

enum class CrateKind { Small, Big };
template <> struct EnumNames<CrateKind> {
    static EnumTable<CrateKind> Get() { return {{"Small", CrateKind::Small}, {"Big", CrateKind::Big}}; }
};
// Has no EnumNames of its own, unlike CrateKind, so its names are handed over in the Enum call at
// registration. Between them the two enums cover both ways of naming values.
enum class Lid { Open, Shut };

class Crate : public ComponentBase<Crate> {
public:
    float mass = 1;
    int count = 0;
    bool heavy = false;
    double ratio = 0;
    std::string label;
    CrateKind kind = CrateKind::Small;
    Lid lid = Lid::Open;
    Vector2 uv;
    Vector3 offset;
    Quaternion tilt;
    Color tint;
    std::vector<int> numbers;
    std::vector<Vector3> points;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    // The field's type does not say which component is meant, so a file has to name that too:
    // {"object": path, "component": type}.
    Ref<Component> any;
    Ref<Crate> other;
    Ref<GameObject> prefab;
    AssetRef<Swatch> material;
    MethodBinding onClick;
    std::vector<Ref<GameObject>> list;
    std::vector<AssetRef<LevelSOS>> levels;

    float speed() const { return speed_; }
    // Counts its calls, so a test can tell that a value came in through the property. speed_ is
    // private, and files reach it only through this setter and its getter.
    void setSpeed(float s) {
        speed_ = s;
        ++speedSets;
    }
    int speedSets = 0;
    bool awoken = false;

    void Awake() override {
        awoken = true;
        AwakeLog().push_back("Crate " + gameObject()->name);
    }

private:
    float speed_ = 1;
};

class Early : public ComponentBase<Early> {
public:
    static constexpr int kExecutionOrder = -100;
    void Awake() override { AwakeLog().push_back("Early " + gameObject()->name); }
};

class Late : public ComponentBase<Late> {
public:
    static constexpr int kExecutionOrder = 100;
    Ref<GameObject> target;
    void Awake() override {
        // Records whether the reference was already filled in when Awake ran: "Late A sees B" for
        // a target named B, "Late A sees nothing" for an empty one. The target is tested first so
        // that no name is read through an empty reference.
        AwakeLog().push_back("Late " + gameObject()->name + " sees " + (target ? target->name : "nothing"));
    }
};

// One method for each kind of argument a binding can pass: none, float, string, bool and int. Each
// leaves its trace in a field of its own, so a test can see which was called and with what.
class Clicker : public ComponentBase<Clicker> {
public:
    int pokes = 0;
    float total = 0;
    std::string said;
    bool flag = false;
    int number = 0;
    void Poke() { ++pokes; }
    void Add(float v) { total += v; }
    void Say(const std::string& s) { said = s; }
    void Flag(bool b) { flag = b; }
    void Number(int n) { number = n; }
};

// The strings are the names files must use. A member left out here, such as speedSets or awoken,
// cannot be set from a file, and Clicker offers its methods but none of its fields.
inline void RegisterTestComponents(ComponentRegistry& r) {
    r.Add<Crate>("Crate")
        .Field("mass", &Crate::mass)
        .Field("count", &Crate::count)
        .Field("heavy", &Crate::heavy)
        .Field("ratio", &Crate::ratio)
        .Field("label", &Crate::label)
        .Field("kind", &Crate::kind)
        .Enum("lid", &Crate::lid, {{"Open", Lid::Open}, {"Shut", Lid::Shut}})
        .Field("uv", &Crate::uv)
        .Field("offset", &Crate::offset)
        .Field("tilt", &Crate::tilt)
        .Field("tint", &Crate::tint)
        .Field("numbers", &Crate::numbers)
        .Field("points", &Crate::points)
        .Field("target", &Crate::target)
        .Field("anchor", &Crate::anchor)
        .Field("any", &Crate::any)
        .Field("other", &Crate::other)
        .Field("prefab", &Crate::prefab)
        .Field("material", &Crate::material)
        .Field("onClick", &Crate::onClick)
        .Field("list", &Crate::list)
        .Field("levels", &Crate::levels)
        .Property("speed", &Crate::speed, &Crate::setSpeed);
    r.Add<Early>("Early");
    r.Add<Late>("Late").Field("target", &Late::target);
    r.Add<Clicker>("Clicker")
        .Method("Poke", &Clicker::Poke)
        .Method("Add", &Clicker::Add)
        .Method("Say", &Clicker::Say)
        .Method("Flag", &Clicker::Flag)
        .Method("Number", &Clicker::Number);
    RegisterLevelRecords(r);
}

inline std::string Fixtures() { return TIMBERYARD_FIXTURES_DIR; }
inline std::string GoodContent() { return Fixtures() + "/scene_io/content"; }
inline std::string BrokenDir() { return Fixtures() + "/scenes_broken"; }

// A clean engine, the test components in the default registry, the swatches "Oak" and "Pine",
// and the default library reading `content`; problems are collected instead of logged.
class SceneIoTest : public ::testing::Test {
protected:
    std::vector<std::string> problems;

    // Empties the cache before the folder changes, so that nothing read from the earlier folder
    // answers for the new one.
    void UseContent(const std::string& content) {
        SceneLibrary::Default().ClearCache();
        SceneLibrary::Default().SetContentDir(content);
    }
    void SetUp() override {
        Engine::Get().ResetForTests();
        SceneManager::ClearForTests();
        Debug::SetQuiet(true);
        AwakeLog().clear();
        RegisterTestComponents(ComponentRegistry::Default());
        AssetCatalogue::Default().AddNamedKind<Swatch>(
            "swatch", {{"Oak", std::make_shared<Swatch>(Swatch{Color(0.6f, 0.4f, 0.2f)})},
                       {"Pine", std::make_shared<Swatch>(Swatch{Color(0.9f, 0.8f, 0.5f)})}});
        UseContent(GoodContent());
        SceneLibrary::Default().SetReporter([this](const LoadProblem& p) { problems.push_back(p.ToString()); });
    }
    void TearDown() override {
        // The reporter holds this fixture's `this`, and every test gets a fixture object of its
        // own, so it has to go before the object does.
        SceneLibrary::Default().SetReporter(nullptr);
        SceneLibrary::Default().ClearCache();
        Engine::Get().ResetForTests();
        SceneManager::ClearForTests();
    }
    SceneLibrary& lib() { return SceneLibrary::Default(); }
};
