#pragma once
// Helpers for the saving tests: running a step as a user without special rights, or under a file
// size limit, in a child process whose result comes back as text; and listing a directory.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <sys/types.h>

// The user the permission tests run as when the suite runs as root (the usual "nobody").
constexpr uid_t kUnprivilegedId = 65534;

bool RunningAsRoot();

// Runs body as a user without special rights and gives back the text it returned. As root, body
// runs in a child process that dropped to kUnprivilegedId, so that file permissions bind it as they
// bind anyone; otherwise it runs here. A child that could not drop its rights or did not finish
// gives a text beginning "child".
std::string RunUnprivileged(const std::function<std::string()>& body);
// Runs body in a child process whose files cannot grow past maxBytes: a write beyond fails with
// EFBIG ("File too large"), as the kernel does it, not through a seam.
std::string RunWithFileSizeLimit(uint64_t maxBytes, const std::function<std::string()>& body);
// Hands path to the user RunUnprivileged runs as; true without doing anything when not root.
bool HandToUnprivileged(const std::string& path);

// Names of the entries of directory (files and folders, without "." and "..").
std::set<std::string> EntryNames(const std::string& directory);
