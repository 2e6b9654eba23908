// The quick reader of content files either declines a text or gives the very document the
// general parser gives: the same number kinds and bits, the same key order, a repeated key's
// first place and last value. Levels must load the same objects whichever reader read them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene_io/JsonLimits.h"
#include "engine/scene_io/QuickJson.h"

namespace {

std::optional<Json> GeneralParse(const std::string& text) {
    try {
        return Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// Equal in kind and bits, not merely in value (the library's == holds 1 == 1u == 1.0 and
// 0.0 == -0.0); empty when equal, else where they part.
std::string Difference(const Json& a, const Json& b, const std::string& at = "") {
    if (a.type() != b.type()) return at + ": " + a.type_name() + " " + a.dump() + " against " + b.type_name() + " " + b.dump();
    switch (a.type()) {
        case Json::value_t::object: {
            if (a.size() != b.size()) return at + ": " + std::to_string(a.size()) + " keys against " + std::to_string(b.size());
            for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
                if (i.key() != j.key()) return at + ": key " + i.key() + " against " + j.key();
                if (std::string d = Difference(*i, *j, at + "/" + i.key()); !d.empty()) return d;
            }
            return {};
        }
        case Json::value_t::array: {
            if (a.size() != b.size()) return at + ": " + std::to_string(a.size()) + " items against " + std::to_string(b.size());
            for (size_t i = 0; i < a.size(); ++i)
                if (std::string d = Difference(a[i], b[i], at + "/" + std::to_string(i)); !d.empty()) return d;
            return {};
        }
        case Json::value_t::number_float: {
            const double x = a.get<double>(), y = b.get<double>();
            return std::memcmp(&x, &y, sizeof x) == 0 ? std::string{} : at + ": " + a.dump() + " against " + b.dump();
        }
        default:
            return a == b ? std::string{} : at + ": " + a.dump() + " against " + b.dump();
    }
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(QuickJsonTest, EveryTextIsDeclinedOrReadExactlyAsTheGeneralParserReadsIt) {
    struct Case {
        std::string text;
        bool mustBeQuick;  // plain well-formed JSON the quick reader must take (when built in)
    };
    const Case cases[] = {
        {R"({"b": 1, "a": [1, -1, 0, 1.0, -0.0, 1e2, 1.5E-3, 4.9e-324, 0.1, 123456789.123456789]})", true},
        {R"([18446744073709551615, 9223372036854775807, 9223372036854775808, -9223372036854775808])", true},
        {R"({"a": 1, "b": 2, "a": {"c": 3}})", true},  // a repeated key: its first place, its last value
        {R"(["tab\t", "quote\"", "slash\/", "\u00e9\u4e2d", "\ud83d\ude00", "nul\u0000byte", "", "é"])", true},
        {R"({"e": {}, "f": [], "g": null, "h": true, "i": false})", true},
        {" \r\n\t[1]\n", true},
        {Nested(kMaxJsonNesting), true},
        {"[-0]", false},                   // the general parser keeps a signed zero integer
        {"{\"a\": -0, \"b\": \"-0\"}", false},
        {"[18446744073709551616]", false},  // past 64 bits: the general parser makes it a float
        {"[-9223372036854775809]", false},
        {"[1e400]", false},
        {"{\"a\": 1} // a comment\n", false},
        {"/* lead */ [1]", false},
        {"\xEF\xBB\xBF[1]", false},  // a byte order mark
        {"[\"\\ud800\"]", false},     // a lone surrogate
        {"[\"\xff\"]", false},        // not UTF-8
        {"[1,]", false},
        {"{\"a\" 1}", false},
        {"[1] [2]", false},
        {"", false},
        {Nested(kMaxJsonNesting + 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        std::optional<Json> quick = ParseJsonQuickly(c.text);
        std::optional<Json> general = GeneralParse(c.text);
        if (c.mustBeQuick && QuickJsonBuiltIn()) EXPECT_TRUE(quick);
        if (!quick) continue;
        ASSERT_TRUE(general) << "read quickly, refused by the general parser";
        EXPECT_EQ(Difference(*quick, *general), "");
    }
}

TEST(QuickJsonTest, EveryShippedContentFileReadsQuicklyToTheSameDocument) {
    if (!QuickJsonBuiltIn()) GTEST_SKIP() << "built without the quick reader";
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TIMBERYARD_SOURCE_DIR) / "content")) {
        if (e.path().extension() != ".json") continue;
        SCOPED_TRACE(e.path().string());
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::optional<Json> quick = ParseJsonQuickly(s.str());
        std::optional<Json> general = GeneralParse(s.str());
        ASSERT_TRUE(general);
        ASSERT_TRUE(quick) << "a shipped file took the slow way";
        EXPECT_EQ(Difference(*quick, *general), "");
        ++files;
    }
    EXPECT_GT(files, 20);
}

}  // namespace
