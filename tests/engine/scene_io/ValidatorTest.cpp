// `timberyard validate`: every broken file gives its exact message(s) and exit 1, never a crash;
// clean content passes; bad usage is exit 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "TestComponents.h"
#include "engine/scene_io/Validator.h"

namespace {

// Runs the validator in-process on the shared fixture, whose SetUp has registered Crate, Early,
// Late and Clicker, the types the fixture files use. Tests compare the whole output text, not
// parts of it.
class ValidatorTest : public SceneIoTest {
protected:
    // Output with the fixture folder shown as "B", so expectations read short.
    std::string Run(const std::vector<std::string>& paths, const std::string& content, int* rc) {
        std::ostringstream out;
        *rc = RunValidate(paths, content, out);
        std::string s = out.str();
        // Each pass replaces one occurrence and searches again from the start. It ends because the
        // "B" put in cannot contain the folder's path, so every pass leaves one fewer. Paths under
        // GoodContent() lie in another folder and stay as they are.
        for (size_t p; (p = s.find(BrokenDir())) != std::string::npos;) s.replace(p, BrokenDir().size(), "B");
        return s;
    }
};

// One fixture and everything the validator should say about it. The lines stand in the order they
// are printed, and their number also gives the count in the summary line.
struct BrokenCase {
    // The bare name, without folder or ".json"; both tests that walk the table add the ending
    // themselves.
    const char* file;
    std::vector<std::string> lines;  // without the closing summary line
};

// After the file name comes the path to the faulty value inside the JSON, with list positions
// counted from 0: /objects/0/components/0/Crate/points/1 is the second point of the first object's
// first component. Text that cannot be parsed has no such path and gives line and column instead,
// as in not_json.json:1:30. A fault inside a template is listed under the template's own file,
// even though the scene is the file being checked. Changing the wording of a message in the
// validator means changing it here as well.
const BrokenCase kBroken[] = {
    {"not_json", {"B/not_json.json:1:30: not valid JSON: syntax error while parsing value - "
                  "unexpected ']'; expected '[', '{', or a literal"}},
    {"not_an_object", {"B/not_an_object.json: /: expected a scene {\"settings\": ..., \"objects\": [...]}, got a list of 2"}},
    {"unknown_top_key", {"B/unknown_top_key.json: /camera: unknown key 'camera' (a scene has \"settings\" and \"objects\")"}},
    {"unknown_component", {"B/unknown_component.json: /objects/0/components/0/Crat: unknown component 'Crat'"}},
    {"unknown_field", {"B/unknown_field.json: /objects/0/components/0/Crate/weight: Crate has no field 'weight'"}},
    {"wrong_value_type",
     {"B/wrong_value_type.json: /objects/0/components/0/Crate/mass: expected a number, got a string",
      "B/wrong_value_type.json: /objects/0/components/0/Crate/count: expected a whole number, got the number 1.5",
      "B/wrong_value_type.json: /objects/0/components/0/Crate/heavy: expected true or false, got the number 1",
      "B/wrong_value_type.json: /objects/0/components/0/Crate/label: expected a string, got the number 4"}},
    {"wrong_enum",
     {"B/wrong_enum.json: /objects/0/components/0/Crate/kind: expected one of Small, Big, got \"Huge\"",
      "B/wrong_enum.json: /objects/0/components/0/Crate/lid: expected one of Open, Shut, got the number 1"}},
    {"wrong_vector",
     {"B/wrong_vector.json: /objects/0/components/0/Crate/offset: expected [x, y, z], got a list of 2",
      "B/wrong_vector.json: /objects/0/components/0/Crate/uv: expected [x, y], got a string",
      "B/wrong_vector.json: /objects/0/components/0/Crate/points/1: expected [x, y, z], got a list of 3",
      "B/wrong_vector.json: /objects/0/components/0/Crate/numbers: expected a list, got the number 5"}},
    {"wrong_rotation",
     {"B/wrong_rotation.json: /objects/0/transform/rotation: expected Euler degrees [x, y, z] or a quaternion "
      "[x, y, z, w], got a list of 2",
      "B/wrong_rotation.json: /objects/0/transform/scale: expected [x, y, z], got the number 1",
      "B/wrong_rotation.json: /objects/0/transform/size: unknown key 'size' in a transform (position, rotation, scale)",
      "B/wrong_rotation.json: /objects/1/transform/rotation: a rotation quaternion cannot be all zeros"}},
    {"wrong_colour",
     {"B/wrong_colour.json: /objects/0/components/0/Crate/tint: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"#GG0000\"",
      "B/wrong_colour.json: /objects/1/components/0/Crate/tint/1: colour components lie in 0..1, got 2"}},
    {"dangling_root", {"B/dangling_root.json: /objects/0/components/0/Crate/target: no object at path 'Nowhere'"}},
    {"dangling_child",
     {"B/dangling_child.json: /objects/0/components/0/Crate/anchor: no object at path 'A/B/C': 'A/B' has no child 'C'"}},
    {"ambiguous_path",
     {"B/ambiguous_path.json: /objects/2/components/0/Crate/target: ambiguous path 'Twin': 2 root objects are named 'Twin'"}},
    {"ambiguous_child",
     {"B/ambiguous_child.json: /objects/0/components/0/Crate/anchor: ambiguous path 'A/Wheel': 'A' has 2 children "
      "named 'Wheel'"}},
    {"missing_component_on_target",
     {"B/missing_component_on_target.json: /objects/0/components/0/Crate/other: object 'B' has no component of the "
      "type this field holds",
      "B/missing_component_on_target.json: /objects/0/components/0/Crate/any: object 'B' has no Early"}},
    {"bad_reference_shape",
     {"B/bad_reference_shape.json: /objects/0/components/0/Crate/target: expected an object path, {\"template\": name} "
      "or null, got the number 5",
      "B/bad_reference_shape.json: /objects/0/components/0/Crate/prefab: a reference names either an \"object\" or a "
      "\"template\"",
      "B/bad_reference_shape.json: /objects/0/components/0/Crate/any: expected {\"object\": path, \"component\": type} "
      "or null, got a string",
      "B/bad_reference_shape.json: /objects/0/components/0/Crate/list/0/path: unknown key 'path' in a reference"}},
    {"unknown_template",
     {"B/unknown_template.json: /objects/0/template: unknown template 'Nope'",
      "B/unknown_template.json: /objects/1/components/0/Crate/prefab/template: unknown template 'AlsoNope'"}},
    {"template_cycle", {"B/content/templates/CycleB.json: /children/0/template: template cycle: CycleA -> CycleB -> CycleA"}},
    {"template_self_copy",
     {"B/content/templates/SelfCopy.json: /children/0/children/0/template: template cycle: SelfCopy -> SelfCopy"}},
    // A broken template is reported once, in its own file, however often it is used.
    {"broken_template_used_twice",
     {"B/content/templates/BadField.json: /components/0/Crate/weight: Crate has no field 'weight'",
      "B/content/templates/Truncated.json:1:10: not valid JSON: syntax error while parsing value - "
      "unexpected end of input; expected '[', '{', or a literal",
      "B/broken_template_used_twice.json: /objects/2/template: template 'Truncated' cannot be read"}},
    {"unknown_asset", {"B/unknown_asset.json: /objects/0/components/0/Crate/material: unknown swatch 'Teak'"}},
    {"unknown_level", {"B/unknown_level.json: /objects/0/components/0/Crate/levels/1: unknown level 'Lost'"}},
    {"bad_method",
     {"B/bad_method.json: /objects/0/components/1/Crate/onClick/method: Clicker has no method 'Explode' that files may call"}},
    {"bad_method_arg",
     {"B/bad_method_arg.json: /objects/0/components/1/Crate/onClick/arg: expected a number, got a string",
      "B/bad_method_arg.json: /objects/1/components/1/Crate/onClick/arg: Poke takes no argument"}},
    {"bad_method_target",
     {"B/bad_method_target.json: /objects/0/components/0/Crate/onClick/component: object 'B' has no Clicker",
      "B/bad_method_target.json: /objects/2/components/0/Crate/onClick/component: unknown component 'Ghost'"}},
    {"bad_layer_tag_active",
     {"B/bad_layer_tag_active.json: /objects/0/tag: expected a string, got the number 3",
      "B/bad_layer_tag_active.json: /objects/0/layer: a layer is 0 to 31, got 40",
      "B/bad_layer_tag_active.json: /objects/0/active: expected true or false, got a string",
      "B/bad_layer_tag_active.json: /objects/2/layer: unknown layer 'Lava'"}},
    {"bad_settings",
     {"B/bad_settings.json: /settings/fixedDeltaTime: the fixed step lies above 0 and at most 1 second, got 0",
      "B/bad_settings.json: /settings/cameraBlendTime: a blend time cannot be negative, got -1",
      "B/bad_settings.json: /settings/gravity: expected [x, y, z], got a list of 2",
      "B/bad_settings.json: /settings/ignoreLayerCollisions/0: expected a pair of layers [a, b], got a list of 1",
      "B/bad_settings.json: /settings/ignoreLayerCollisions/1/1: a layer is 0 to 31, got 40",
      "B/bad_settings.json: /settings/ignoreLayerCollisions/2/1: unknown layer 'Lava'",
      "B/bad_settings.json: /settings/wind: unknown scene setting 'wind' (gravity, fixedDeltaTime, cameraBlendTime, "
      "ignoreLayerCollisions)"}},
    {"bad_shapes",
     {"B/bad_shapes.json: /objects/0: expected an object, got the number 5",
      "B/bad_shapes.json: /objects/1/components: expected a list of components, got the number 5",
      "B/bad_shapes.json: /objects/1/children: expected a list of objects, got an object",
      "B/bad_shapes.json: /objects/2/components/0: a component is written {\"Type\": {fields}}, one type to an entry",
      "B/bad_shapes.json: /objects/2/components/1: a component is written {\"Type\": {fields}}, got a string",
      "B/bad_shapes.json: /objects/2/components/2/Crate: expected an object of field values, got the number 3",
      "B/bad_shapes.json: /objects/2/components/3/Transform: every object has its transform: set it with \"transform\""}},
};

TEST_F(ValidatorTest, EachBrokenFileGivesItsExactProblemsAndExitOne) {
    for (const BrokenCase& c : kBroken) {
        // Starts at a value that is none of the expected exit codes, so it cannot pass for a
        // result.
        int rc = -1;
        // Only the one scene is named, but templates and levels are looked up in the broken
        // content folder. That is how a scene such as template_cycle reaches CycleB.json.
        std::string out = Run({BrokenDir() + "/" + c.file + ".json"}, BrokenDir() + "/content", &rc);
        std::string expected;
        for (const std::string& line : c.lines) expected += line + "\n";
        size_t n = c.lines.size();
        // The file count is the number of files asked for, not of files with faults.
        // broken_template_used_twice has lines from two templates and the scene, and still ends in
        // "validate: 3 problems in 1 file". A single problem takes the singular, as for not_json.
        expected += "validate: " + std::to_string(n) + (n == 1 ? " problem" : " problems") + " in 1 file\n";
        // Comparing the whole text means that an extra, missing or reordered message fails the
        // case just as a wrong one does. The file name is added because all cases share this one
        // line.
        EXPECT_EQ(out, expected) << c.file;
        EXPECT_EQ(rc, 1) << c.file;
    }
}

TEST_F(ValidatorTest, EveryBrokenFixtureIsInTheTable) {
    // A fixture added without its expected message would go untested.
    std::set<std::string> listed;
    // Adds the ending so that the entries compare equal to the plain file names found in the
    // folder.
    for (const BrokenCase& c : kBroken) listed.insert(std::string(c.file) + ".json");
    // Looks at the folder itself and not below it, so the files under content/ need no entry here;
    // the test of the whole content folder covers those. The opposite slip, an entry whose file is
    // gone, shows in the test above, where the output would not match.
    for (auto& e : std::filesystem::directory_iterator(BrokenDir()))
        if (e.path().extension() == ".json") EXPECT_TRUE(listed.count(e.path().filename().string())) << e.path();
}

TEST_F(ValidatorTest, CleanContentPassesWithExitZero) {
    int rc = -1;
    // An empty list of paths stands for the whole content folder given as the second argument.
    EXPECT_EQ(Run({}, GoodContent(), &rc), "validate: 6 files, no problems\n");
    EXPECT_EQ(rc, 0);
    // Files named one by one, and a folder, check the same way.
    EXPECT_EQ(Run({GoodContent() + "/scenes/Yard.json", GoodContent() + "/templates"}, GoodContent(), &rc),
              "validate: 3 files, no problems\n");
    // The 3 files are Yard.json and the two that the templates folder holds, so a template added
    // to the good content changes this number as well as the 6 above.
    EXPECT_EQ(rc, 0);
}

TEST_F(ValidatorTest, TheWholeContentFolderIsCheckedByDefault) {
    // Scenes, then templates, then records; a repeated catalogue entry is no problem.
    int rc = -1;
    // The broken scenes lying directly in BrokenDir() are outside this content folder, so none of
    // them turns up in the output.
    std::string out = Run({}, BrokenDir() + "/content", &rc);
    // The 8 problems come from 7 files, as BadKeys.json has two; the other 4 of the 11 are clean
    // but counted. The cycle between CycleA and CycleB is reported once, under CycleB.json, and
    // not again for the other template in it.
    EXPECT_EQ(out,
              "B/content/scenes/Present.json: /objects/0/components/0/Crate/levels/3: unknown level 'Gone'\n"
              "B/content/templates/BadField.json: /components/0/Crate/weight: Crate has no field 'weight'\n"
              "B/content/templates/CycleB.json: /children/0/template: template cycle: CycleA -> CycleB -> CycleA\n"
              "B/content/templates/SelfCopy.json: /children/0/children/0/template: template cycle: SelfCopy -> SelfCopy\n"
              "B/content/templates/Truncated.json:1:10: not valid JSON: syntax error while parsing "
              "value - unexpected end of input; expected '[', '{', or a literal\n"
              "B/content/levels/BadKeys.json: /scene: LevelSOS has no field 'scene'\n"
              "B/content/levels/BadKeys.json: /sceneName: expected a scene name, got the number 3\n"
              "B/content/levels/Missing.json: /sceneName: unknown scene 'NoSuchScene'\n"
              "validate: 8 problems in 11 files\n");
    EXPECT_EQ(rc, 1);
}

// A path that does not exist is a mistake in the call, not in the content: exit 2 instead of 1, a
// message that starts with the command's name, and no summary line.
TEST_F(ValidatorTest, MissingPathsAreBadUsage) {
    int rc = -1;
    EXPECT_EQ(Run({BrokenDir() + "/no_such_file.json"}, GoodContent(), &rc),
              "timberyard validate: no such file or folder: B/no_such_file.json\n");
    EXPECT_EQ(rc, 2);
    // With no paths given the content folder itself is what gets checked, so here it is the folder
    // that must exist.
    EXPECT_EQ(Run({}, BrokenDir() + "/no_content_here", &rc),
              "timberyard validate: no content folder at 'B/no_content_here'\n");
    EXPECT_EQ(rc, 2);
}

TEST_F(ValidatorTest, ValidatingLeavesTheLoadedScenesAlone) {
    // Makes the scenes known by name, which loading "Yard" on the next line depends on. The load
    // is an ASSERT because the rest of the test reads the active scene.
    lib().RegisterScenes();
    ASSERT_TRUE(SceneManager::LoadScene("Yard"));
    // Taken after loading and before validating, so that any root object the validator left in the
    // active scene would show as a difference.
    size_t before = Engine::Get().activeScene()->rootObjects().size();
    int rc = -1;
    // The text is of no interest here; the exit code below shows that the run really went through
    // the content without a problem.
    Run({}, GoodContent(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Engine::Get().activeScene()->rootObjects().size(), before);
    // SetUp emptied the log, so the 7 entries are those made by loading Yard. The number has to
    // follow when that scene gains or loses a Crate, an Early or a Late.
    EXPECT_EQ(AwakeLog().size(), 7u);  // nothing the validator built woke up
}

}  // namespace
