#pragma once
// Small pieces the fuzz bodies share: the input as text, a quiet log, and a
// scratch folder for the decoders that read files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace server {
class WebRoutes;
}

namespace fuzzing {

// The envelope cipher's key and IV in every body (test values, not a deployment's).
inline const std::string kKey = "k3y-for-tests-only-0123456789abc";
inline const std::string kIv = "iv-tests-only-16";

inline std::string_view Text(const std::uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Turns the console log off once: millions of log lines help nobody.
void Quiet();

// The server's web routes on the source tree's www folder, made once.
const server::WebRoutes& Routes();

// A folder of this process's own, made on first use and removed at exit.
const std::string& ScratchFolder();
// Writes `bytes` to ScratchFolder()/name (replacing it) and returns the path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

}  // namespace fuzzing
