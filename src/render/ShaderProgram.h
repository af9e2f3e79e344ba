#pragma once
// A linked GLSL program with its uniform locations looked up once by name.

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/graph/Matrix4.h"

namespace render {

class ShaderProgram {
  public:
    // nullptr (and a log line with the compiler's message) when it does not build.
    static std::unique_ptr<ShaderProgram> Build(const char* name, const char* vertexSource,
                                                const char* fragmentSource);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void Use() const;
    GLint Location(const char* uniform);

    void Set(const char* u, int v) { glUniform1i(Location(u), v); }
    void Set(const char* u, float v) { glUniform1f(Location(u), v); }
    void Set(const char* u, engine::Vec2 v) { glUniform2f(Location(u), v.x, v.y); }
    void Set(const char* u, engine::Vec3 v) { glUniform3f(Location(u), v.x, v.y, v.z); }
    void Set(const char* u, engine::Color c) { glUniform4f(Location(u), c.r, c.g, c.b, c.a); }
    void Set(const char* u, const engine::graph::Matrix4& m) {
        glUniformMatrix4fv(Location(u), 1, GL_FALSE, m.m.data());
    }
    void SetMat3(const char* u, const float* m9) {
        glUniformMatrix3fv(Location(u), 1, GL_FALSE, m9);
    }

  private:
    ShaderProgram() = default;
    std::string name_;
    GLuint program_ = 0;
    std::map<std::string, GLint, std::less<>> locations_;
};

}  // namespace render
