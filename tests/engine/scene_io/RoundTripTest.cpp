// Writing back: a loaded scene, written in the file format and built again in the template store,
// matches the original field by field.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/SceneWriter.h"

namespace {

// Compares two object trees that should be equal, each paired with the SceneWriter that wrote it.
// ExpectSameTree checks names, flags and pose directly and component fields as written JSON,
// because a reference inside a copy is a different pointer than in the original while its written
// form should match.
class RoundTripTest : public SceneIoTest {
protected:
    // Walks both trees side by side; every difference is one failure naming where it is.
    void ExpectSameTree(const GameObject* a, const GameObject* b, SceneWriter& wa, SceneWriter& wb,
                        const std::string& where) {
        // Only b is checked for null, so a must be a real object. A failed ASSERT leaves just this
        // call; the caller goes on with the next sibling and can report more differences.
        ASSERT_NE(b, nullptr) << where;
        EXPECT_EQ(a->name, b->name) << where;
        EXPECT_EQ(a->tag, b->tag) << where;
        EXPECT_EQ(a->layer(), b->layer()) << where;
        EXPECT_EQ(a->activeSelf(), b->activeSelf()) << where;
        EXPECT_EQ(a->transform()->localPosition(), b->transform()->localPosition()) << where;
        EXPECT_EQ(a->transform()->localRotation(), b->transform()->localRotation()) << where;
        EXPECT_EQ(a->transform()->localScale(), b->transform()->localScale()) << where;
        ASSERT_EQ(a->components().size(), b->components().size()) << where;
        // Starts at 1, so the component at index 0 is not compared here; the pose was already
        // checked through transform(). The size check above makes the same index valid in both
        // lists.
        for (size_t i = 1; i < a->components().size(); ++i) {
            const Component& ca = *a->components()[i];
            const Component& cb = *b->components()[i];
            const ComponentType* type = ComponentRegistry::Default().TypeOf(ca);
            ASSERT_NE(type, nullptr) << where;
            // The type's field list is used to look into both JSON objects below, so the two
            // components must share one type before their fields are compared.
            ASSERT_EQ(type, ComponentRegistry::Default().TypeOf(cb)) << where;
            EXPECT_EQ(ca.enabled(), cb.enabled()) << where << " " << type->name();
            Json fa = wa.WriteFields(ca), fb = wb.WriteFields(cb);
            // Indexing a non-const Json with a missing key yields null: a field absent on both
            // sides compares equal, one absent on a single side shows up as null against its
            // value.
            for (const FieldInfo& f : type->fields())
                EXPECT_EQ(fa[f.name], fb[f.name]) << where << " " << type->name() << "." << f.name;
        }
        // The counts must agree before children are paired by index. Each step down extends the
        // label, so a difference in Yard's child Anchor is reported at "Yard/Anchor".
        ASSERT_EQ(a->transform()->childCount(), b->transform()->childCount()) << where;
        for (int i = 0; i < a->transform()->childCount(); ++i)
            ExpectSameTree(a->transform()->GetChild(i)->gameObject(), b->transform()->GetChild(i)->gameObject(), wa,
                           wb, where + "/" + a->transform()->GetChild(i)->gameObject()->name);
    }
};

TEST_F(RoundTripTest, ALoadedSceneCopiedThroughTheFileFormatMatchesFieldByField) {
    Scene& scene = *Engine::Get().activeScene();
    ASSERT_TRUE(lib().BuildSceneFile("Yard", scene));
    std::vector<GameObject*> roots;
    // Keeps the scene's root order, which the written file and the copies follow. Pairing roots[i]
    // with copies[i], and the fixed indexes 1 and 2 below, depend on it.
    for (Transform* t : scene.rootObjects()) roots.push_back(t->gameObject());

    SceneWriter writer(ComponentRegistry::Default(), &lib());
    Json written = writer.WriteScene(roots, scene.settings);
    EXPECT_EQ(writer.skipped, std::vector<std::string>{});

    // The copy goes into a different scene, so its settings land in store.settings and can be
    // compared with those of the scene they came from.
    Scene& store = Engine::Get().templateScene();
    auto copies = lib().BuildScene(written, "copy of Yard", store);
    EXPECT_EQ(problems, std::vector<std::string>{});
    // The loop below indexes both lists with one counter, so a root lost on the way has to stop
    // the test here.
    ASSERT_EQ(copies.size(), roots.size());

    SceneWriter copyWriter(ComponentRegistry::Default(), &lib());
    Json rewritten = copyWriter.WriteScene(copies, store.settings);
    EXPECT_EQ(rewritten["settings"], written["settings"]);
    for (size_t i = 0; i < roots.size(); ++i) ExpectSameTree(roots[i], copies[i], writer, copyWriter, roots[i]->name);

    // The copy's references point into the copy, and what names things by name survived.
    GameObject* yardCopy = copies[1];
    // ExpectSameTree compares written forms, so the checks from here on look at the pointers
    // themselves: target must be the Tip under the copied root, while prefab is the one stored
    // template that original and copy share.
    Crate* c = yardCopy->GetComponent<Crate>();
    EXPECT_EQ(c->target.get(), copies[2]->transform()->Find("Tip")->gameObject());
    EXPECT_EQ(c->prefab.get(), lib().Template("Log"));
    EXPECT_EQ(c->material.name, "Oak");
    EXPECT_EQ(c->onClick.target.get(), yardCopy);
    EXPECT_EQ(c->onClick.method, "Add");
    EXPECT_EQ(c->onClick.arg, MethodArg(2.5f));
    EXPECT_FALSE(store.settings.LayersCollide(8, 9));
}

// Same comparison for a template: the stored Truck is written out, added under a second name, and
// both stored trees are walked together.
TEST_F(RoundTripTest, AStoredTemplateCopiedAsAnotherTemplateMatches) {
    GameObject* truck = lib().Template("Truck");
    ASSERT_NE(truck, nullptr);
    SceneWriter writer(ComponentRegistry::Default(), &lib());
    Json doc = writer.WriteTemplate(truck);
    GameObject* copy = lib().AddTemplate("Truck copy", doc, "Truck copy");
    EXPECT_EQ(problems, std::vector<std::string>{});
    SceneWriter copyWriter(ComponentRegistry::Default(), &lib());
    // The returned document is dropped. The call is there so that copyWriter, like writer, has
    // written its own tree before ExpectSameTree asks it for single fields.
    copyWriter.WriteTemplate(copy);
    ExpectSameTree(truck, copy, writer, copyWriter, "Truck");
    // The reference between two objects of the template must land on the Cargo inside the copy,
    // not on the one inside Truck.
    EXPECT_EQ(copy->GetComponent<Crate>()->other.get(),
              copy->transform()->Find("Cargo")->gameObject()->GetComponent<Crate>());
}

}  // namespace

namespace {

// References relative to the object holding them: "." itself, ".." its parent, then names down.
// They resolve where an absolute path would, and a round trip writes each back as the file had it.
TEST_F(RoundTripTest, RelativePathsResolveFromTheirHolderAndAreWrittenBackAsWritten) {
    // All four references sit on Gate1. "../Gate0/Collider" goes up to Track, then down twice;
    // "./Saw" is Gate1's own child; ".." is Track itself; "Track/Gate0" is a path from the root,
    // mixed in to show that both forms work in one list.
    const Json doc = Json::parse(R"({"objects": [
      {"name": "Track", "children": [
        {"name": "Gate0", "children": [{"name": "Collider"}]},
        {"name": "Gate1", "components": [{"Crate": {
            "target": "../Gate0/Collider", "anchor": "./Saw", "other": ".", "list": ["..", "Track/Gate0"]}}],
         "children": [{"name": "Saw", "components": [{"Crate": {}}]}]}
      ]}
    ]})");
    Scene& scene = *Engine::Get().activeScene();
    std::vector<GameObject*> roots = lib().BuildScene(doc, "relative.json", scene);
    ASSERT_EQ(problems, std::vector<std::string>{});
    GameObject* track = roots.at(0);
    GameObject* gate0 = track->transform()->GetChild(0)->gameObject();
    GameObject* gate1 = track->transform()->GetChild(1)->gameObject();
    auto* crate = gate1->GetComponent<Crate>();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->target.get(), gate0->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(crate->anchor.get(), gate1->transform()->GetChild(0));
    // "." names the object Gate1, but the field refers to a Crate, so it resolves to the Crate on
    // that object, which here is the holder itself.
    EXPECT_EQ(crate->other.get(), crate);
    ASSERT_EQ(crate->list.size(), 2u);
    EXPECT_EQ(crate->list[0].get(), track);
    EXPECT_EQ(crate->list[1].get(), gate0);

    SceneWriter writer(ComponentRegistry::Default(), &lib());
    Json written = writer.WriteScene(roots, scene.settings);
    const Json& fields = written["objects"][0]["children"][1]["components"][0]["Crate"];
    EXPECT_EQ(fields["target"], "../Gate0/Collider");
    EXPECT_EQ(fields["anchor"], "./Saw");
    EXPECT_EQ(fields["other"], ".");
    EXPECT_EQ(fields["list"], Json::parse(R"(["..", "Track/Gate0"])"));

    // Renamed since it was read, the relative form no longer leads there: the path is written.
    gate0->name = "Gate9";
    // Starts with a fresh writer after the rename. From Gate1, "../Gate0/Collider" would now look
    // for a Gate0 under Track and find none, so the full path with the new name is expected.
    SceneWriter again(ComponentRegistry::Default(), &lib());
    EXPECT_EQ(again.WriteScene(roots, scene.settings)["objects"][0]["children"][1]["components"][0]["Crate"]["target"],
              "Track/Gate9/Collider");
}

// Each path fails at a different step: Gate is a root, so ".." has nowhere to go, while
// "./Saw/Teeth" reaches Saw and stops there. Comparing the whole list fixes the wording, the order
// and that there are no further problems.
TEST_F(RoundTripTest, ARelativePathThatLeadsNowhereIsReportedAtItsPointer) {
    const Json doc = Json::parse(R"({"objects": [
      {"name": "Gate", "components": [{"Crate": {"target": "../Beam", "anchor": "./Saw/Teeth"}}],
       "children": [{"name": "Saw"}]}
    ]})");
    lib().BuildScene(doc, "relative.json", *Engine::Get().activeScene());
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "relative.json: /objects/0/components/0/Crate/target: no object at path '../Beam': "
                            "'Gate' has no parent in this file",
                            "relative.json: /objects/0/components/0/Crate/anchor: no object at path './Saw/Teeth': "
                            "'Saw' has no child 'Teeth'"}));
}

}  // namespace
