// The browser build's stand-in for libepoxy: WebGL 2 through Emscripten's OpenGL ES 3.0 headers.
// WebGL 2 has every OpenGL 3.3 feature the renderer uses (vertex arrays, instancing, R8 textures,
// gl_VertexID), so it reports itself as 3.3; shader sources are turned into GLSL ES 3.00 as they
// are handed to GL (see ShaderDialect.h).
//
// Only the browser build puts this folder on its include path.
#pragma once

#include <GLES3/gl3.h>

inline int epoxy_gl_version() { return 33; }

// Desktop names with an ES spelling.
#define glClearDepth(d) glClearDepthf(static_cast<GLfloat>(d))

void WebGlShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths);
#define glShaderSource WebGlShaderSource
