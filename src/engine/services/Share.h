#pragma once
// The platform share sheet for a text (an invitation with the referral link).
// The desktop has none: it logs the text and keeps it in a file of the data
// folder, from where the player can copy it.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ShareSheet {
  public:
    virtual ~ShareSheet() = default;
    virtual bool ShareText(const std::string& subject, const std::string& text) = 0;
};

// The desktop sheet: writes `file` (default: "shared-text.txt" in the data folder).
class FileShareSheet : public ShareSheet {
  public:
    explicit FileShareSheet(std::string file = "") : file_(std::move(file)) {}
    bool ShareText(const std::string& subject, const std::string& text) override;
    std::string file() const;

  private:
    std::string file_;
};

// Records what was shared (tests).
class RecordingShareSheet : public ShareSheet {
  public:
    struct Shared {
        std::string subject, text;
    };
    bool ShareText(const std::string& subject, const std::string& text) override {
        shared.push_back({subject, text});
        return true;
    }
    std::vector<Shared> shared;
};

class Share {
  public:
    static bool ShareText(std::string_view subject, std::string_view text);
    // nullptr goes back to the desktop sheet.
    static void SetSheet(ShareSheet* sheet);
};

}  // namespace engine
