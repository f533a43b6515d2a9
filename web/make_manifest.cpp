// Writes the page's manifest: the fields of TEMPLATE with the names the
// window has, its caption and its frame's (ui/texts.h), so that the installed
// app is named as the window is. Run by node at build time.
// Usage: make_manifest TEMPLATE OUTPUT
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "ui/texts.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_manifest TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const nlohmann::ordered_json fields = nlohmann::ordered_json::parse(in, nullptr, false);
  if (!fields.is_object()) {
    std::cerr << "make_manifest: " << argv[1] << ": not a JSON object\n";
    return 1;
  }
  nlohmann::ordered_json manifest = {{"name", std::string(ui::texts::Caption)},
                                     {"short_name", std::string(ui::texts::FrameCaption)}};
  manifest.update(fields);
  std::ofstream out(argv[2], std::ios::binary);
  out << manifest.dump(2) << "\n";
  out.close();
  if (!out) {
    std::cerr << "make_manifest: " << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
