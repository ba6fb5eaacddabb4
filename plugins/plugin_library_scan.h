#pragma once
#include <string>
#include <vector>

// One plugin library found in the plugin directory.
struct PluginLibrary
{
    std::string directory; // where it was found, with its trailing '/'
    std::string fileName;  // the file name alone
    std::string Path() const { return directory + fileName; }
};

// The "*.so" files of directory and of its subdirectories, a directory's own files first, each
// directory in name order (the plugin list's order). Only regular files (links followed) are
// taken; a link that cannot be followed (dangling, looping) is taken too, so that trying to load it
// says so, while pipes, devices and links to anything but a regular file are left out.
std::vector<PluginLibrary> FindPluginLibraries(const char* directory);
