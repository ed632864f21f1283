/*
 * Derives the shown text, a single comparable number and the dotted parts from one version string,
 * which is "0.0.0" when the build defines none.
 */
#include "ui/ProgramVersion.h"

#include <cstdlib>

#ifndef QV742_VERSION
#define QV742_VERSION "0.0.0"
#endif

std::string ProgramVersionText()
{
    return std::string("V") + QV742_VERSION;
}

int ProgramVersionNumber()
{
    std::string digits;
    // "1.10.0" gives "1100", so 1100.
    for (const char* c = QV742_VERSION; *c; ++c) {
        if (*c != '.')
            digits += *c;
    }
    return std::atoi(digits.c_str());
}

std::array<int, 4> ProgramVersionParts()
{
    std::array<int, 4> parts {};
    const char* c = QV742_VERSION;
    for (size_t i = 0; i < parts.size() && *c; ++i) {
        char* end = nullptr;
        parts[i] = static_cast<int>(std::strtol(c, &end, 10));
        c = *end == '.' ? end + 1 : end;
    }
    return parts;
}
