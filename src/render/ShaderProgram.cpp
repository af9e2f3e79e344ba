/*
 * Turns a pair of GLSL sources into one owned GL program. Build compiles both stages through
 * Compile, links them, and wraps the program only once linking has succeeded, so a caller holds
 * either a usable object or nullptr. Set calls reach the program through Location, which fills the
 * map they share; glUniform acts on the program in use, so Use has to come first.
 */
#include "render/ShaderProgram.h"

#include <vector>

#include "engine/Log.h"

namespace render {

namespace {
GLuint Compile(const char* name, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // Without a message the buffer still holds one zero byte, so it reads as an empty string.
        std::vector<char> text(static_cast<std::size_t>(len > 0 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, text.data());
        engine::log::Error(std::string("shader ") + name + ": " + text.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Build(const char* name, const char* vs,
                                                    const char* fs) {
    GLuint v = Compile(name, GL_VERTEX_SHADER, vs);
    GLuint f = Compile(name, GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return nullptr;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The linked program no longer needs the shader objects; GL frees them once it lets go of
    // them.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetProgramInfoLog(p, sizeof text, nullptr, text);
        engine::log::Error(std::string("shader ") + name + " does not link: " + text);
        glDeleteProgram(p);
        return nullptr;
    }
    std::unique_ptr<ShaderProgram> out(new ShaderProgram());
    out->name_ = name;
    out->program_ = p;
    return out;
}

ShaderProgram::~ShaderProgram() {
    if (program_) glDeleteProgram(program_);
}

void ShaderProgram::Use() const {
    glUseProgram(program_);
}

// A name GL does not find is remembered as -1, which glUniform calls ignore.
GLint ShaderProgram::Location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(program_, uniform);
    locations_.emplace(uniform, loc);
    return loc;
}

}  // namespace render
