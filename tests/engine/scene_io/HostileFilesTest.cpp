// Scene and template files written to break the loader: numbers too large, nesting and object
// chains far deeper than any level, names too long for the file system or reaching out of the
// content folder, out-of-range integers, and names carrying control bytes. Each is one problem
// line with its pointer, never a crash, a hang or a file read from elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestComponents.h"
#include "engine/core/Transform.h"

namespace {

class HostileFilesTest : public SceneIoTest {
protected:
    // Parses TEXT as a scene file and builds it; the roots built.
    std::vector<GameObject*> Load(const std::string& text) {
        auto doc = lib().ParseJson(text, "hostile.json");
        if (!doc) return {};
        return lib().BuildScene(*doc, "hostile.json", *Engine::Get().activeScene());
    }
    bool Reported(const std::string& part) const {
        for (const std::string& p : problems)
            if (p.find(part) != std::string::npos) return true;
        return false;
    }
    std::string All() const {
        std::string s;
        for (const std::string& p : problems) s += p + "\n";
        return s;
    }
};

TEST_F(HostileFilesTest, TextThatIsNotAScenesJsonIsOneProblemNeverAnAbort) {
    struct Case {
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"objects": [{"components": [{"Crate": {"mass": 1e400}}]}]})", "hostile.json: /: not valid JSON: number overflow"},
        {std::string(100000, '[') + std::string(100000, ']'), "nested more than 256 deep"},
        {"{\"objects\": " + std::string(300, '[') + std::string(300, ']') + "}", "line 1, column 268"},
        {"{\"a\": \"[[[[\", \"b\": 1} // [[[[\n", nullptr},  // brackets in strings and comments do not count
        {"{\"objects\": [}", "not valid JSON"},
    };
    for (const Case& c : cases) {
        problems.clear();
        auto doc = lib().ParseJson(c.text, "hostile.json");
        if (!c.problem) {
            EXPECT_TRUE(doc) << All();
            continue;
        }
        EXPECT_FALSE(doc);
        ASSERT_EQ(problems.size(), 1u) << All();
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

TEST_F(HostileFilesTest, ADeepChildrenChainIsRefusedOrCutAtTheDepthLimit) {
    // 30,000 objects each the only child of the one before: the objects above the limit load,
    // the rest are one problem.
    const int depth = 30000;
    std::string text = "{\"objects\": [";
    for (int i = 0; i < depth; ++i) text += "{\"name\": \"n\", \"children\": [";
    for (int i = 0; i < depth; ++i) text += "]}";
    text += "]}";
    // The JSON itself is too deep: refused before anything is built.
    EXPECT_TRUE(Load(text).empty());
    EXPECT_TRUE(Reported("nested more than")) << All();

    // Within the JSON limit but deeper than objects may go (in a template copied into a file
    // whose objects already stand deep, say), the chain is cut at the object limit.
    problems.clear();
    Json doc = Json::object();
    Json* at = &doc;
    for (int i = 0; i < 200; ++i) {
        (*at)["name"] = "n" + std::to_string(i);
        (*at)["children"] = Json::array({Json::object()});
        at = &(*at)["children"][0];
    }
    auto roots = lib().BuildScene(Json{{"objects", Json::array({doc})}}, "deep.json", *Engine::Get().activeScene());
    ASSERT_EQ(roots.size(), 1u);
    size_t built = 1;
    for (Transform* t = roots[0]->transform(); !t->children().empty(); t = t->children()[0]) ++built;
    EXPECT_EQ(built, SceneLibrary::kMaxObjectDepth);
    ASSERT_EQ(problems.size(), 1u) << All();
    EXPECT_NE(problems[0].find("nested more than 128 deep"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("deep.json: /objects/0/children/0/"), std::string::npos) << problems[0];
}

TEST_F(HostileFilesTest, TemplateNamesNeverLeaveTheTemplatesFolder) {
    // A file outside the content folder that a path could reach.
    std::filesystem::path outside = std::filesystem::temp_directory_path() / "hostile-outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "T.json") << R"({"name": "Stolen"})";
    const std::string cases[] = {(outside / "T").string(), "../../../../../../../.." + (outside / "T").string(),
                                 "../templates/Log", std::string(300, 'x'), std::string("Log\0x", 5), "Lo\ng", ""};
    std::vector<std::string> seen;
    for (const std::string& name : cases) {
        problems.clear();
        auto roots = lib().BuildScene(Json{{"objects", Json::array({Json{{"template", name}}})}}, "t.json",
                                      *Engine::Get().activeScene());
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_NE(roots[0]->name, "Stolen");
        ASSERT_EQ(problems.size(), 1u) << All();
        EXPECT_NE(problems[0].find("t.json: /objects/0/template: "), std::string::npos) << problems[0];
        // One line, whatever bytes the name held.
        EXPECT_EQ(problems[0].find('\n'), std::string::npos) << problems[0];
        EXPECT_EQ(problems[0].find('\0'), std::string::npos);
        seen.push_back(problems[0]);
    }
    problems = seen;
    EXPECT_TRUE(Reported("cannot hold a path separator")) << All();
    EXPECT_TRUE(Reported("cannot hold control characters")) << All();
    EXPECT_TRUE(Reported("at most 200 bytes")) << All();
    EXPECT_TRUE(Reported("'Lo\\ng'")) << All();
    std::filesystem::remove_all(outside);
}

TEST_F(HostileFilesTest, NumbersOutsideTheirFieldAreRefusedWithThePointer) {
    struct Case {
        const char* field;
        const char* value;
        const char* problem;
    };
    const Case cases[] = {
        {"count", "-2147483649", "expected a whole number from -2147483648 to 2147483647, got -2147483649"},
        {"count", "2147483648", "got 2147483648"},
        {"count", "18446744073709551615", "got 18446744073709551615"},
        {"mass", "1e300", "the number 1e+300 is too large"},
    };
    for (const Case& c : cases) {
        problems.clear();
        auto roots = Load(std::string(R"({"objects": [{"components": [{"Crate": {")") + c.field + "\": " + c.value + "}}]}]}");
        ASSERT_EQ(roots.size(), 1u) << All();
        Crate* crate = roots[0]->GetComponent<Crate>();
        ASSERT_NE(crate, nullptr);
        EXPECT_EQ(crate->count, 0);  // the field keeps its default
        EXPECT_EQ(crate->mass, 1.0f);
        ASSERT_EQ(problems.size(), 1u) << All();
        EXPECT_NE(problems[0].find(std::string("/objects/0/components/0/Crate/") + c.field), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
    // The extremes themselves are fine.
    problems.clear();
    auto roots = Load(R"({"objects": [{"components": [{"Crate": {"count": -2147483648}}]}]})");
    EXPECT_EQ(roots[0]->GetComponent<Crate>()->count, INT32_MIN);
    EXPECT_TRUE(problems.empty()) << All();
}

TEST_F(HostileFilesTest, ContentFilesAreReadOnlyWhenTheyAreRegularFiles) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "hostile-fifo";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "scene.json").c_str(), 0600), 0);
    EXPECT_FALSE(lib().ReadJson((dir / "scene.json").string()));  // returns at once
    EXPECT_TRUE(Reported("not a regular file")) << All();
    std::filesystem::remove_all(dir);
}

}  // namespace
