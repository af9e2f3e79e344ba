#pragma once
// Thrown when a screen asks for a node its layout lacks. The line naming the
// file and the node has been logged already; the screen's creation catches it
// and reports the screen as not built.

#include <stdexcept>
#include <string>

namespace engine::ui {

class LayoutError : public std::runtime_error {
  public:
    LayoutError(std::string file, std::string node)
        : std::runtime_error("layout " + (file.empty() ? std::string("(no file)") : file) +
                             ": no node \"" + node + "\""),
          file_(std::move(file)),
          node_(std::move(node)) {}

    const std::string& file() const { return file_; }
    const std::string& node() const { return node_; }

  private:
    std::string file_;
    std::string node_;
};

}  // namespace engine::ui
