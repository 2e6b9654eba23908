// Shader sources on their way to WebGL 2: the desktop GLSL turned into GLSL ES 3.00.
#ifdef __EMSCRIPTEN__

#include <GLES3/gl3.h>

#include <string>

#include "engine/render/ShaderDialect.h"

void WebGlShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    std::string joined;
    for (GLsizei i = 0; i < count; ++i)
        joined += lengths && lengths[i] >= 0 ? std::string(strings[i], static_cast<size_t>(lengths[i])) : std::string(strings[i]);
    const std::string es = GlslEsFromDesktop(joined);
    const GLchar* src = es.c_str();
    glShaderSource(shader, 1, &src, nullptr);
}

#endif  // __EMSCRIPTEN__
