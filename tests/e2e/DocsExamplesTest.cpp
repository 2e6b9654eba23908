// The JSON examples in docs/*.md are checked as what their first line says they are (the
// convention is at the top of docs/scene-format.md): content files, objects and components are
// validated with the shipped content, anything else is only parsed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/RunSupport.h"

namespace {

namespace fs = std::filesystem;

// Fenced blocks go from the pages through a parse check and, when their marker asks for it, into
// files in a scratch copy of the content folder. JsonBlocks splits a page into these records, and
// Parses accepts or rejects the raw text. The test then wraps or places each marked block, and one
// run of the game validates the written files together. The line number in where also makes the
// generated file names unique and leads a failure back to its page.
struct Block {
    std::string where;   // docs/FILE.md:LINE
    std::string marker;  // the first line without "//", trimmed; empty when there is none
    std::string text;    // the whole block
    std::string body;    // the block without its marker line
};

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

std::vector<Block> JsonBlocks(const fs::path& md) {
    std::vector<Block> out;
    std::ifstream in(md);
    std::string line;
    int n = 0;
    Block* open = nullptr;
    bool first = false;
    while (std::getline(in, line)) {
        ++n;
        if (!open) {
            if (Trim(line) == "```json") {
                out.push_back({"docs/" + md.filename().string() + ":" + std::to_string(n), "", "", ""});
                // The pointer into the vector stays valid because nothing is pushed while a block
                // is open.
                open = &out.back();
                first = true;
            }
            continue;
        }
        if (Trim(line) == "```") {
            open = nullptr;
            continue;
        }
        open->text += line + "\n";
        // Only a block's first line can be its marker; later comment lines stay in the body.
        if (first && Trim(line).rfind("//", 0) == 0) open->marker = Trim(Trim(line).substr(2));
        else open->body += line + "\n";
        first = false;
    }
    return out;
}

// A line "..." stands for entries left out of an example: dropped, with the comma before it.
std::string WithoutElisions(const std::string& text) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t == "..." || t == "...,") {
            // The comma may sit on an earlier line: "[1,", "...", "]" becomes "[1", "]", which
            // parses.
            const size_t end = out.find_last_not_of(" \t\r\n");
            if (end != std::string::npos && out[end] == ',') out.erase(end, 1);
            continue;
        }
        out += line + "\n";
    }
    return out;
}

// One JSON value, or one per line (trace lines).
bool Parses(const std::string& text) {
    // The second argument lets the parser ignore comments, so the marker line does no harm.
    if (nlohmann::json::accept(WithoutElisions(text), true)) return true;
    std::istringstream in(text);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        if (!nlohmann::json::accept(line, true)) return false;
        any = true;
    }
    // False for a block with nothing but blank or comment lines.
    return any;
}

TEST(DocsExamples, EveryJsonBlockIsWhatItSaysItIs) {
    const fs::path docs = fs::path(TIMBERYARD_SOURCE_DIR) / "docs";
    const fs::path content = FreshDir("docs-examples");
    fs::copy(fs::path(TIMBERYARD_SOURCE_DIR) / "content", content, fs::copy_options::recursive);

    std::vector<fs::path> pages;
    for (auto& e : fs::directory_iterator(docs))
        if (e.path().extension() == ".md") pages.push_back(e.path());
    // Directory order is unspecified; sorting keeps runs and messages in a stable order.
    std::sort(pages.begin(), pages.end());

    std::vector<std::pair<std::string, std::string>> written;  // file, where it came from
    int examples = 0;
    for (const fs::path& page : pages)
        for (const Block& b : JsonBlocks(page)) {
            SCOPED_TRACE(b.where);
            EXPECT_TRUE(Parses(b.text)) << "not JSON:\n" << b.text;
            if (b.marker.empty() || b.marker == "not content") continue;
            fs::path file;
            std::string text;
            // A block at docs/scene-format.md:12 gets the name Doc-scene-format-12.
            const std::string name = "Doc-" + page.stem().string() + "-" + b.where.substr(b.where.rfind(':') + 1);
            if (b.marker == "object") {
                file = content / "scenes" / (name + ".json");
                // The body goes in without its marker, so one object, or several with commas
                // between them, fills the array.
                text = "{\"objects\": [\n" + b.body + "]}\n";
            } else if (b.marker == "component") {
                file = content / "scenes" / (name + ".json");
                text = "{\"objects\": [{\"name\": \"Example\", \"components\": [\n" + b.body + "]}]}\n";
            } else if (const size_t slash = b.marker.find('/'); slash != std::string::npos && b.marker.find(' ') == std::string::npos) {
                // A marker such as scenes/Foo becomes scenes/Foo.json in the copy, replacing a
                // shipped file of that name there.
                file = content / b.marker.substr(0, slash) / (b.marker.substr(slash + 1) + ".json");
                text = b.text;
            } else {
                ADD_FAILURE() << "unknown first line '// " << b.marker << "'";
                continue;
            }
            fs::create_directories(file.parent_path());
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the game reads it.
            std::ofstream(file) << text;
            written.emplace_back(file.string(), b.where);
            ++examples;
        }
    // Without this, finding no marked examples would pass unnoticed.
    ASSERT_GT(examples, 0);

    std::string files;
    for (auto& [f, where] : written) files += " '" + f + "'";
    RunResult r = RunGame("--content '" + content.string() + "' validate" + files);
    std::string output = r.output;
    for (auto& [f, where] : written)
        for (size_t p; (p = output.find(f)) != std::string::npos;) output.replace(p, f.size(), where);
    // EXPECT rather than ASSERT, so the copy is removed after a failure too.
    EXPECT_EQ(r.exitCode, 0) << output;
    fs::remove_all(content);
}

}  // namespace
