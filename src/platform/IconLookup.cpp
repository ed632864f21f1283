/*
 * Turns an icon name from a desktop entry into a picture file by walking the application-icon
 * folders of icon themes. Find collects base folders (~/.icons, then each data folder's "icons"),
 * a theme list (the given theme, then hicolor) and the subfolder order from IconFolders. It
 * returns the first .png or .svg found, and uses the "pixmaps" folders as a last resort.
 */
#include "platform/IconLookup.h"

#include "platform/Folders.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace platform {

namespace {

// The sizes application icons come in, in pixels.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 96, 128, 256, 512};

// The folders of a theme that hold application icons, by their fitness for pixelSize: the
// size itself, a scalable picture, larger sizes (scaled down), then smaller ones.
std::vector<std::string> IconFolders(int pixelSize)
{
    std::vector<int> sizes(std::begin(kSizes), std::end(kSizes));
    // Sizes not below pixelSize come first in ascending order, then smaller ones in descending
    // order. For pixelSize 40 the order is 48, 64, 96, 128, 256, 512, 32, 24, 22, 16; for 1000 it
    // is 512 downward.
    std::stable_sort(sizes.begin(), sizes.end(), [pixelSize](int a, int b) {
        const bool aSmaller = a < pixelSize;
        const bool bSmaller = b < pixelSize;
        if (aSmaller != bSmaller)
            return !aSmaller;
        return aSmaller ? a > b : a < b;
    });
    std::vector<std::string> folders;
    for (int size : sizes) {
        const std::string n = std::to_string(size);
        folders.push_back(n + "x" + n + "/apps");
        folders.push_back("apps/" + n); // Breeze and its relatives
        // The scalable folder comes right after the best size, ahead of every scaled size.
        if (size == sizes.front())
            folders.push_back("scalable/apps");
    }
    return folders;
}

// Strips a known picture extension so that the lookup can add its own. A name that is only ".png"
// is kept, since its length must exceed the extension's.
std::string WithoutPictureExtension(const std::string& name)
{
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        const std::string ext = extension;
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
            return name.substr(0, name.size() - ext.size());
    }
    return name;
}

std::string FirstFile(const std::string& stem, std::initializer_list<const char*> extensions)
{
    for (const char* extension : extensions) {
        if (Folders::FileExists(stem + extension))
            return stem + extension;
    }
    return {};
}

} // namespace

std::string IconLookup::Find(const std::string& icon, const std::string& theme, int pixelSize)
{
    if (icon.empty())
        return {};
    if (icon.front() == '/')
        return Folders::FileExists(icon) ? icon : std::string();
    // A relative name containing '/' is rejected, so only plain names are looked up in the themes.
    if (icon.find('/') != std::string::npos)
        return {};
    const std::string name = WithoutPictureExtension(icon);
    std::vector<std::string> bases;
    // HOME is used only when it is absolute.
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        bases.push_back(std::string(home) + "/.icons");
    const std::vector<std::string> dataFolders = Folders::DataSearchFolders();
    for (const std::string& folder : dataFolders)
        bases.push_back(folder + "/icons");
    std::vector<std::string> themes;
    // A theme containing '/' is skipped, and "hicolor" is added only once, always last.
    if (!theme.empty() && theme.find('/') == std::string::npos && theme != "hicolor")
        themes.push_back(theme);
    themes.push_back("hicolor");
    const std::vector<std::string> folders = IconFolders(pixelSize);
    for (const std::string& themeName : themes) {
        std::vector<std::string> themeFolders;
        // Theme folders are checked for existence once per theme, not once per subfolder.
        for (const std::string& base : bases) {
            if (Folders::FolderExists(base + "/" + themeName))
                themeFolders.push_back(base + "/" + themeName + "/");
        }
        // The subfolder loop is the outer one, so a better size in a later base wins. A 48-pixel
        // icon in /usr/share beats a 32-pixel one in ~/.icons when 48 is asked for.
        for (const std::string& folder : folders) {
            for (const std::string& themeFolder : themeFolders) {
                std::string found = FirstFile(themeFolder + folder + "/" + name, {".png", ".svg"});
                if (!found.empty())
                    return found;
            }
        }
    }
    for (const std::string& folder : dataFolders) {
        // Only the pixmaps folders accept .xpm as well.
        std::string found = FirstFile(folder + "/pixmaps/" + name, {".png", ".svg", ".xpm"});
        if (!found.empty())
            return found;
    }
    return {};
}

} // namespace platform
