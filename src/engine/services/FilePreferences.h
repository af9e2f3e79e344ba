#pragma once
// The desktop preference store: one JSON file, read when the store is made and
// written only by Save(). A damaged or unreadable file is reported, kept aside as
// `<path>.corrupt` and replaced by an empty store.

#include <string>

#include "engine/services/ValuePreferences.h"

namespace engine {

class FilePreferences : public ValuePreferences {
  public:
    explicit FilePreferences(std::string path);

    bool Save() override;

    const std::string& path() const { return path_; }

  private:
    void Load();
    // Moves the damaged file out of the way; remembers it when that failed, so
    // that Save() never writes over a file it could not keep.
    void KeepDamagedFile();

    std::string path_;
    bool damagedFileInPlace_ = false;
};

}  // namespace engine
