/*
 * Answers questions about the device, either through an installed DeviceInfo or through the
 * desktop one that is built on first use. The desktop identifier comes from a file in the data
 * folder and is then held in memory, while the operating system and model are looked up on each
 * call. Platform stands apart: it reads a setting and does not ask the installed object.
 */
#include "engine/services/Device.h"

#include <openssl/rand.h>
#include <sys/utsname.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <random>

#include "engine/Log.h"
#include "engine/services/DataDir.h"
#include "engine/services/FileStore.h"
#include "engine/services/Settings.h"

namespace engine {
namespace {

constexpr size_t kIdDigits = 32;

std::string Trim(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

// Accepts exactly 32 hex digits in either case. Callers trim first, because the stored file ends
// in a newline.
bool IsDeviceId(const std::string& text) {
    if (text.size() != kIdDigits) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Sixteen random bytes give the 32 digits. When OpenSSL cannot supply them, std::random_device
// fills the whole buffer instead.
std::string NewDeviceId() {
    unsigned char bytes[kIdDigits / 2];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device device;
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
    }
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // The high half of the byte goes first: 0x3f becomes "3" and then "f".
        id += kHex[b >> 4];
        id += kHex[b & 15];
    }
    return id;
}

std::string ReadFirstLine(const std::string& path) {
    files::ReadResult read = files::ReadWholeFile(path);
    if (read.status != files::ReadStatus::Ok) return "";
    return Trim(read.bytes.substr(0, read.bytes.find('\n')));
}

// PRETTY_NAME="Debian GNU/Linux 12 (bookworm)" -> Debian GNU/Linux 12 (bookworm)
std::string DistributionName() {
    files::ReadResult read = files::ReadWholeFile("/etc/os-release");
    if (read.status != files::ReadStatus::Ok) return "";
    const std::string key = "PRETTY_NAME=";
    size_t at = read.bytes.find(key);
    // The key counts only at the very start of the file or right after a newline, so a longer name
    // that merely ends in it is not taken for it.
    if (at == std::string::npos || (at > 0 && read.bytes[at - 1] != '\n')) return "";
    std::string value = read.bytes.substr(at + key.size());
    value = Trim(value.substr(0, value.find('\n')));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

class DesktopDeviceInfo : public DeviceInfo {
  public:
    std::string UniqueIdentifier() override {
        std::lock_guard lock(mutex_);
        // The lock is held across the load, so two threads asking at once cannot each make an
        // identifier. DataFile takes the data folder's own lock inside this one.
        if (id_.empty()) id_ = LoadOrCreateDeviceId(DataFile("device-id"));
        return id_;
    }
    void Forget() {
        std::lock_guard lock(mutex_);
        id_.clear();
    }
    std::string OperatingSystem() override {
        utsname names{};
        std::string kernel = ::uname(&names) == 0 ? std::string(names.sysname) + " " + names.release
                                                  : std::string("Linux");
        std::string distribution = DistributionName();
        // With both parts known this reads like "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0)";
        // without a distribution name only the kernel part is left.
        return distribution.empty() ? kernel : distribution + " (" + kernel + ")";
    }
    std::string Model() override {
        std::string product = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
        if (!product.empty()) return product;
        utsname names{};
        return ::uname(&names) == 0 ? std::string("PC ") + names.machine : std::string("PC");
    }

  private:
    std::mutex mutex_;
    std::string id_;
};

DesktopDeviceInfo& desktop() {
    static DesktopDeviceInfo info;
    return info;
}

std::atomic<DeviceInfo*> installed{nullptr};

// An installed object is not owned here, so it must outlive its use or be replaced through SetInfo
// first.
DeviceInfo& info() {
    DeviceInfo* set = installed.load();
    return set ? *set : desktop();
}

}  // namespace

// Always returns a usable identifier, whatever state the file is in. A missing file is the normal
// first start and goes straight to making one, without a log line.
std::string LoadOrCreateDeviceId(const std::string& file) {
    files::ReadResult read = files::ReadWholeFile(file);
    if (read.status == files::ReadStatus::Ok) {
        std::string id = Trim(read.bytes);
        if (IsDeviceId(id)) return id;
        log::Warning("Device: " + file + " does not hold a device id; making a new one");
        std::string aside = files::MoveAside(file, ".corrupt");
        if (!aside.empty()) log::Warning("Device: the old file was kept as " + aside);
    } else if (read.status == files::ReadStatus::Failed) {
        log::Error("Device: " + read.error + "; making a new device id");
        files::MoveAside(file, ".corrupt");
    }
    std::string id = NewDeviceId();
    std::string error;
    // A failed write is only logged. The new identifier still serves this run through the caller's
    // copy, but the next start will not find it in the file.
    if (!files::WriteFileAtomically(file, id + "\n", 0600, &error)) {
        log::Error("Device: the new device id is not kept: " + error);
    }
    return id;
}

std::string Device::UniqueIdentifier() {
    return info().UniqueIdentifier();
}

std::string Device::Platform() {
    const std::string kind = Settings::GetString("platform", "android");
    if (kind == "iphone") return "iphone";
    if (kind != "android" && !kind.empty()) {
        static std::once_flag warned;
        // Platform may be asked often, so an unknown value is logged once per process, even if the
        // setting later changes to another unknown value.
        std::call_once(warned, [&] {
            log::Warning("Device: the setting platform \"" + kind +
                         "\" is not android or iphone; reporting android");
        });
    }
    return "android";
}

std::string Device::OperatingSystem() {
    return info().OperatingSystem();
}
std::string Device::Model() {
    return info().Model();
}

void Device::SetInfo(DeviceInfo* set) {
    installed = set;
}
void Device::ForgetIdentifier() {
    // Clears the desktop copy only; an object installed through SetInfo is not affected.
    desktop().Forget();
}

}  // namespace engine
