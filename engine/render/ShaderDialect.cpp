/*
 * Rewrites a desktop shader's header and qualifiers as text, without parsing the GLSL.
 */
#include "engine/render/ShaderDialect.h"

#include <regex>

std::string GlslEsFromDesktop(const std::string& source) {
    static const std::regex version(R"(^[ \t]*#[ \t]*version[ \t]+330([ \t]+core)?[ \t]*(\r?\n|$))");
    std::smatch m;
    if (!std::regex_search(source, m, version)) return source;
    std::string out = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\nprecision highp sampler2DShadow;\n";
    // Only the text after the version line is kept, because GLSL ES wants its version directive
    // before anything else.
    std::string rest = m.suffix().str();
    static const std::regex noperspective(R"(\bnoperspective[ \t]+)");
    out += std::regex_replace(rest, noperspective, "");
    return out;
}
