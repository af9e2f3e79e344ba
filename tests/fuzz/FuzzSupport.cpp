/*
 * Sets up what the fuzz bodies share once per process, since a body runs many times. The log
 * switch, the web routes and the scratch folder each sit in a function-local static, made on the
 * first call and reused after it. WriteScratchFile and the removal at exit both get the folder's
 * name from ScratchFolder.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "server/WebRoutes.h"

namespace fuzzing {

void Quiet() {
    static const bool quiet = [] {
        engine::log::SetConsole(false);
        return true;
    }();
    (void)quiet;
}

const server::WebRoutes& Routes() {
    static const server::ServerSettings settings = [] {
        auto s = server::SettingsFromJson({{"aes_key", kKey}, {"aes_iv", kIv}}).settings;
        s.wwwDir = std::string(TT_SOURCE_DIR) + "/server/www";
        s.imagesDir = s.wwwDir + "/images";
        return s;
    }();
    static const server::WebRoutes web(settings, 8443);
    return web;
}

const std::string& ScratchFolder() {
    // Never destroyed, so the removal at exit still knows the name.
    static const std::string* folder = [] {
        // mkdtemp replaces the six X characters in place, so `pattern` holds the real folder name
        // afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "tt-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return new std::string(pattern);
    }();
    return *folder;
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
    std::string path = ScratchFolder() + "/" + name;
    // The stream closes on return, so the bytes are written out before the caller opens the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace fuzzing
