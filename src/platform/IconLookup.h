#pragma once

#include <string>

namespace platform {

// The picture file of an application's icon, found where icon themes keep application icons.
class IconLookup {
public:
    // A desktop entry's Icon value as a file: an absolute path that is a regular file is
    // itself; a name is looked for in theme (when given), then in "hicolor", in the "icons"
    // folder of ~/.icons and of each data folder (Folders::DataSearchFolders()), nearest
    // pixelSize first and a scalable picture before a smaller one; then in the "pixmaps"
    // folders. Empty when there is none.
    static std::string Find(const std::string& icon, const std::string& theme, int pixelSize);
};

} // namespace platform
