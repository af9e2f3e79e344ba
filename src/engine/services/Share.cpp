/*
 * Passes a text to the installed share sheet, or to a desktop sheet that logs it and writes it to
 * a file.
 */
#include "engine/services/Share.h"

#include <atomic>

#include "engine/Log.h"
#include "engine/services/DataDir.h"
#include "engine/services/FileStore.h"

namespace engine {
namespace {
// Borrowed, never deleted here: an installed sheet must outlive its use or be replaced first.
std::atomic<ShareSheet*> installed{nullptr};
}

std::string FileShareSheet::file() const {
    return file_.empty() ? DataFile("shared-text.txt") : file_;
}

bool FileShareSheet::ShareText(const std::string& subject, const std::string& text) {
    const std::string path = file();
    log::Info("Share: " + subject + ": " + text);
    std::string error;
    // Subject "Hi" with text "Come" gives "Hi", a blank line, then "Come"; without a subject only
    // the text line is written.
    std::string content = subject.empty() ? text + "\n" : subject + "\n\n" + text + "\n";
    if (!files::WriteFileAtomically(path, content, 0600, &error)) {
        log::Error("Share: " + error);
        return false;
    }
    log::Info("Share: the text is in " + path);
    return true;
}

bool Share::ShareText(std::string_view subject, std::string_view text) {
    static FileShareSheet desktop;
    ShareSheet* sheet = installed.load();
    if (!sheet) sheet = &desktop;
    return sheet->ShareText(std::string(subject), std::string(text));
}

void Share::SetSheet(ShareSheet* sheet) {
    installed = sheet;
}

}  // namespace engine
