/*
 * Builds the macro container for an upload and keeps key assignments within the macros the
 * folder's index holds. Each call creates a fresh MacroLibrary and reloads the list, so nothing
 * carries over between calls.
 */
#include "device/MacroUpload.h"

#include "device/UploadContainer.h"
#include "macro/MacroLibrary.h"

int MacroUpload::Build(const std::string& folder, const std::vector<int>& macroNumbers, size_t capacity,
                       std::vector<uint8_t>& container)
{
    // The library reads the index as the macro panel does, repairs included.
    MacroLibrary macros;
    macros.SetFolder(folder);
    macros.LoadMacroList();
    std::vector<UploadContainer::Entry> entries;
    for (int number : macroNumbers)
        entries.push_back(macros.LoadMacro(number));
    // Every macro's length is checked before the total, so an overlong macro is reported even when
    // the container would also be too large.
    for (const UploadContainer::Entry& entry : entries) {
        if (entry.size() > kMaxMacroEvents)
            return static_cast<int>(entry.size());
    }
    const size_t total = UploadContainer::TotalLength(entries);
    // If an event took 4 bytes, a total of 1010 against a capacity of 1000 gives 10 / 4 + 1 = 3
    // events to remove.
    if (total > capacity)
        return static_cast<int>((total - capacity) / sizeof(UploadContainer::Event) + 1);
    container = UploadContainer::Build(entries);
    return 0;
}

int MacroUpload::MacroCount(const std::string& folder)
{
    MacroLibrary macros;
    macros.SetFolder(folder);
    return macros.LoadMacroList();
}

bool MacroUpload::ResetKeysPastMacroCount(std::vector<KeyAssignment>& keys, int macroCount)
{
    // 0x70 and 0x71 ('p' and 'q') play the macro numbered by the function's high byte.
    bool changed = false;
    for (KeyAssignment& key : keys) {
        const KeyFunction& function = key.current.function;
        const bool macro = function.type == 0x70 || function.type == 0x71;
        // With a macro count of 3, macros 0 to 2 stay assigned, and a key playing macro 3 returns
        // to its default function.
        if (macro && function.high >= macroCount) {
            key.current.function = key.defaults.function;
            changed = true;
        }
    }
    return changed;
}
