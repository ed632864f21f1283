#pragma once

#include <string>

namespace platform {

// A shared library loaded at run time. The library stays loaded while the object lives; the
// program keeps its audio library for its whole life.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the file at path (no search path is used); false with Error() set when it cannot be.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_handle != nullptr; }
    // The address of an exported symbol; null when the library has no such export.
    void* Symbol(const char* name) const;
    // The loader's text for the last failure.
    const std::string& Error() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace platform
