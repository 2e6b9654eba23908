// The browser's shaders are the desktop's, turned into GLSL ES 3.00 as they are compiled. The
// table pins the rewriting; the GL test takes every shader the renderer really compiles and
// checks that its ES form compiles and links (Mesa takes `#version 300 es` in a desktop
// context), so a desktop shader that WebGL 2 would refuse fails here, not only in a browser.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/ShaderDialect.h"
#include "tests/engine/render/RenderTestWindow.h"

namespace {
// Tests the rewriting of desktop GLSL to GLSL ES twice over. A table compares whole output strings
// for small inputs, and a GL test wraps glShaderSource while a second renderer is created, so that
// each source it passes is recorded and still compiled. The recorded sources are then converted,
// compiled and linked in the pairs they arrived in. The recorder and the pointer to the real
// function are globals because GL calls a plain function pointer, which can't carry any state.
struct DialectCase {
    const char* what;
    std::string desktop;
    std::string es;
};
// The text that takes the place of the version line. ES fragment shaders have no default precision
// for floats or shadow samplers, so it has to be spelt out.
const std::string kHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\nprecision highp sampler2DShadow;\n";

class Dialect : public ::testing::TestWithParam<DialectCase> {};
// Whole strings are compared, so line ends count too: in the CRLF case both \r and \n go with the
// version line.
TEST_P(Dialect, RewritesTheVersionAndWhatEsLacks) { EXPECT_EQ(GlslEsFromDesktop(GetParam().desktop), GetParam().es); }
INSTANTIATE_TEST_SUITE_P(
    Shaders, Dialect,
    ::testing::Values(
        DialectCase{"core", "#version 330 core\nin vec3 a;\n", kHeader + "in vec3 a;\n"},
        DialectCase{"no profile, CRLF", "#version 330\r\nout vec4 c;", kHeader + "out vec4 c;"},
        DialectCase{"noperspective goes, words that contain it stay",
                    "#version 330 core\nnoperspective out vec4 vNear;\nfloat noperspectiveish;\n",
                    kHeader + "out vec4 vNear;\nfloat noperspectiveish;\n"},
        DialectCase{"no version line: left alone", "void main() {}\n", "void main() {}\n"},
        DialectCase{"another version: left alone", "#version 450 core\nvoid main() {}\n", "#version 450 core\nvoid main() {}\n"}),
    [](const auto& info) {
        std::string n;
        // Test names may hold only letters, digits and underscores, so "no profile, CRLF" becomes
        // no_profile__CRLF. The cast matters because isalnum is undefined for negative values.
        for (const char* c = info.param.what; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return n;
    });

std::vector<std::pair<GLenum, std::string>> recorded;
std::vector<GLenum> pendingKinds;
PFNGLSHADERSOURCEPROC realShaderSource = nullptr;

// Has the signature of glShaderSource so that it can take its place. It joins the pieces into one
// string, notes the shader's kind and passes the call on, so the renderer being created works as
// usual.
void RecordShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    GLint kind = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &kind);
    std::string s;
    for (GLsizei i = 0; i < count; ++i)
        s += lengths && lengths[i] >= 0 ? std::string(strings[i], static_cast<size_t>(lengths[i])) : std::string(strings[i]);
    recorded.emplace_back(static_cast<GLenum>(kind), s);
    realShaderSource(shader, count, strings, lengths);
}

// Returns an empty string when the shader compiles and the driver's log otherwise. The shader is
// created in both cases, and the caller must delete it.
std::string CompileEs(GLenum kind, const std::string& es, GLuint& out) {
    out = glCreateShader(kind);
    const char* src = es.c_str();
    // Goes straight to the real function, which must have been saved before this is called.
    realShaderSource(out, 1, &src, nullptr);
    glCompileShader(out);
    GLint ok = 0;
    glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    char log[2048] = {};
    glGetShaderInfoLog(out, sizeof log, nullptr, log);
    return log;
}

using ShaderDialectGl = RenderTest;

TEST_F(ShaderDialectGl, EveryShaderOfTheRendererCompilesAndLinksAsGlslEs) {
    if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) GTEST_SKIP() << "this GL takes no GLSL ES 3.00";
    // Compiling once first makes glShaderSource the driver's own entry point, which the recorder
    // then stands in front of (its first call would otherwise put the driver's back in its place).
    ASSERT_TRUE(renderer->CompileAllPrograms());
    recorded.clear();
    realShaderSource = glShaderSource;
    epoxy_glShaderSource = RecordShaderSource;
    std::string err;
    auto second = RenderSystem::Create(&err);
    const bool compiled = second && second->CompileAllPrograms(&err);
    epoxy_glShaderSource = realShaderSource;
    ASSERT_TRUE(second) << err;
    ASSERT_TRUE(compiled) << err;
    second.reset();
    ASSERT_GE(recorded.size(), 2u);
    ASSERT_EQ(recorded.size() % 2, 0u) << "shaders come in vertex and fragment pairs";
    for (size_t i = 0; i + 1 < recorded.size(); i += 2) {
        ASSERT_EQ(recorded[i].first, static_cast<GLenum>(GL_VERTEX_SHADER));
        ASSERT_EQ(recorded[i + 1].first, static_cast<GLenum>(GL_FRAGMENT_SHADER));
        GLuint vs = 0, fs = 0;
        const std::string vsEs = GlslEsFromDesktop(recorded[i].second), fsEs = GlslEsFromDesktop(recorded[i + 1].second);
        EXPECT_EQ(CompileEs(GL_VERTEX_SHADER, vsEs, vs), "") << vsEs;
        EXPECT_EQ(CompileEs(GL_FRAGMENT_SHADER, fsEs, fs), "") << fsEs;
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        GLint linked = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &linked);
        char log[2048] = {};
        if (!linked) glGetProgramInfoLog(p, sizeof log, nullptr, log);
        EXPECT_TRUE(linked) << "pair " << i / 2 << ": " << log;
        glDeleteProgram(p);
        glDeleteShader(vs);
        glDeleteShader(fs);
    }
}
}  // namespace
