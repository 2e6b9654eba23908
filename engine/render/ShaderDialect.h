// The renderer's shaders are written once, in desktop GLSL 3.30 core. WebGL 2 takes GLSL ES 3.00;
// the browser build derives that form from the desktop source as each shader is compiled, so the
// two never drift apart.
#pragma once

#include <string>

// GLSL ES 3.00 for WebGL 2 from a `#version 330 core` source: the version line becomes
// `#version 300 es` followed by default precisions (high for floats and ints: positions and fog
// distances need it), and `noperspective` (absent from ES) is dropped: the shaders that use it
// interpolate across a screen-filling triangle drawn at w = 1, where both interpolations agree.
// A source without a version line is returned unchanged.
std::string GlslEsFromDesktop(const std::string& source);
