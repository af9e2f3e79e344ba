#pragma once
// What each server bench does before it loads a server: read its
// "--name value" arguments, let itself open enough connections, and take the
// envelope key and IV from the development settings.

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace bench {

class BenchArgs {
  public:
    // False when the words are not "--name value" pairs of the given names,
    // with `switches` standing alone ("--compare").
    bool Parse(int argc, char** argv, std::initializer_list<std::string_view> names,
               std::initializer_list<std::string_view> switches = {});
    // Leave `out` as it is when `name` was not given; false when its value is
    // not a number of that kind.
    bool Number(std::string_view name, int& out) const;
    bool Number(std::string_view name, double& out) const;
    void Text(std::string_view name, std::string& out) const;
    // Whether `name` was on the command line (a switch, or a name with its value).
    bool Given(std::string_view name) const;

  private:
    std::map<std::string, std::string, std::less<>> values_;
};

// Each client and each server connection needs a file descriptor: the soft
// limit goes up to the hard one.
void RaiseDescriptorLimit();

// The "aes_key" and "aes_iv" of the development settings the bench was built
// with (TT_DEV_SETTINGS); false, with a line on stderr naming `program`, unless
// they are a 32-character key and a 16-character IV.
bool ReadKeys(std::string_view program, std::string& key, std::string& iv);

// Where the child server keeps its database: a folder under the temporary one
// named after `program` and this process, so that runs side by side never share.
std::filesystem::path DataFolder(std::string_view program);

}  // namespace bench
