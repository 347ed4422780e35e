// SPDX-License-Identifier: MIT
// The layer's modules lie beside the programs in the build tree and,
// installed, where PC_MODULE_FROM_PROGRAM leads from the program's own
// folder, so that an installation can be moved whole.
#include "pc/own_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "pc/platform.h"

namespace pc::detail {

namespace {

std::string ProgramFolder() {
  const std::string program = RunningProgramFile();
  const size_t separator = LastPathSeparator(program);
  return separator == std::string::npos ? "." : program.substr(0, separator);
}

}  // namespace

const char* OwnBuild() {
  return PC_BUILD_ID;
}

void* FindOwnModule(const char* file, std::string* why) {
  const std::string folder = ProgramFolder();
  const std::string places[] = {folder + "/" + PC_MODULE_FROM_PROGRAM, folder, PC_BUILD_TREE,
                                PC_MODULE_INSTALLED};
  *why = std::string(file) + " is missing from " + PC_MODULE_INSTALLED;
  for (const std::string& place : places) {
    const std::string path = place + "/" + file;
    if (access(path.c_str(), F_OK) != 0) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      *why = dlerror();
      continue;
    }
    const auto build = static_cast<const char*>(dlsym(module, "PcModuleBuild"));
    if (build && std::strcmp(build, OwnBuild()) == 0) return module;
    *why = path + " is of another build";
    dlclose(module);
  }
  return nullptr;
}

}  // namespace pc::detail
