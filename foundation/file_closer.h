#pragma once
#include <cstdio>
#include <memory>

// Closes a C stream when its owner goes, whatever path the reading or writing takes. For reads,
// where a failed close tells nothing; a writer checks fclose itself.
struct CFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// An open C stream, closed on destruction; null when fopen failed.
using CFilePtr = std::unique_ptr<std::FILE, CFileCloser>;
