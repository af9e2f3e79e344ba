#pragma once
// The device the game runs on: a unique identifier (random, made once and kept
// in the data folder), the platform kind the game reports ("android" everywhere
// but on an iPhone; the setting "platform" set to "iphone" drives the iPhone
// branches), and descriptions of the operating system and the model.

#include <string>

namespace engine {

class DeviceInfo {
  public:
    virtual ~DeviceInfo() = default;
    virtual std::string UniqueIdentifier() = 0;
    virtual std::string OperatingSystem() = 0;
    virtual std::string Model() = 0;
};

// Answers fixed texts (tests).
class FakeDeviceInfo : public DeviceInfo {
  public:
    FakeDeviceInfo(std::string id, std::string os, std::string model)
        : id_(std::move(id)), os_(std::move(os)), model_(std::move(model)) {}
    std::string UniqueIdentifier() override { return id_; }
    std::string OperatingSystem() override { return os_; }
    std::string Model() override { return model_; }

  private:
    std::string id_, os_, model_;
};

class Device {
  public:
    static std::string UniqueIdentifier();
    // "iphone" when the setting "platform" says so, otherwise "android".
    static std::string Platform();
    static bool IsIPhone() { return Platform() == "iphone"; }
    static std::string OperatingSystem();
    static std::string Model();

    // nullptr goes back to the desktop answers.
    static void SetInfo(DeviceInfo* info);
    // The desktop identifier is read again from the data folder on next use (tests).
    static void ForgetIdentifier();
};

// Reads the identifier kept in `file`, or makes a new one (32 hex digits) and
// keeps it there. A damaged file is logged, kept aside and replaced.
std::string LoadOrCreateDeviceId(const std::string& file);

}  // namespace engine
