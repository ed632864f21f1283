/*
 * Edits the function assigned to one key, held as a KeyFunction of a type byte and two data bytes.
 * ShowKeyFunction decodes it into the named combos, edits and modifier options of its category's
 * page, then selects that category in the function combo and its tab page. ReadKeyFunction encodes
 * the selected category's controls back and stores the result in m_assignment.current.function.
 * Every control is looked up by name through the paint manager on each use, and a missing one is
 * skipped. Function combo items carry their category number as user data, and that number is also
 * the tab page index.
 */
#include "panels/CKeySetControlUI.h"

#include "macro/KeyCodeTable.h"
#include "panels/PanelProduct.h"
#include "toolkit/ComboUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/ListLabelElementUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/TabLayoutUI.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Values of KeyFunction::type; shortcuts arrive either as kTypeShortcut or as keyboard functions
// whose high byte is above kMaxModifierHigh.
constexpr uint8_t kTypeMouseButton = 0x10;
constexpr uint8_t kTypePointerMove = 0x11;
constexpr uint8_t kTypeWheel = 0x12;
constexpr uint8_t kTypeDpi = 0x13;
constexpr uint8_t kTypeRapidFire = 0x14;
constexpr uint8_t kTypeKeyboard = 0x20;
constexpr uint8_t kTypeMedia = 0x30;
constexpr uint8_t kTypeSystem = 0x40;
constexpr uint8_t kTypeMacroMode = 0x70;
constexpr uint8_t kTypeMacroCount = 0x71;
constexpr uint8_t kTypeRecoil = 0x72;
constexpr uint8_t kTypeShortcut = 0xB0;
// A keyboard function whose high byte is above this is an editing shortcut, not a modifier.
constexpr uint8_t kMaxModifierHigh = 8;
constexpr int kMacroItemHeight = 30;

// Maps a function to the category it is edited under; an unknown type gives -1, which hides the
// editing layout in ShowKeyFunction.
int CategoryOfFunction(const KeyFunction& function)
{
    switch (function.type) {
    case kTypeMouseButton: return kCategoryMouseButton;
    case kTypePointerMove: return kCategoryPointerMove;
    case kTypeWheel: return kCategoryWheel;
    case kTypeDpi: return kCategoryDpi;
    case kTypeRapidFire: return kCategoryRapidFire;
    case kTypeKeyboard: return function.high > kMaxModifierHigh ? kCategoryShortcut : kCategoryKeyboard;
    case kTypeMedia: return kCategoryMedia;
    case kTypeSystem: return kCategorySystem;
    case kTypeMacroMode:
    case kTypeMacroCount: return kCategoryMacro;
    case kTypeRecoil: return kCategoryRecoil;
    case kTypeShortcut: return kCategoryShortcut;
    default: return -1;
    }
}

// The named list a type's function is looked up in; every type without its own list, kTypeShortcut
// among them, uses the shortcut list.
std::span<const NamedKeyFunction> TableOfType(uint8_t type)
{
    switch (type) {
    case kTypeMouseButton: return KeyCodeTable::MouseButtons();
    case kTypeDpi: return KeyCodeTable::DpiActions();
    case kTypeMedia: return KeyCodeTable::MediaKeys();
    case kTypeSystem: return KeyCodeTable::SystemKeys();
    default: return KeyCodeTable::ShortcutKeys();
    }
}

// The function of row index of a table; previous when the row does not exist.
KeyFunction RowOr(std::span<const NamedKeyFunction> table, int index, const KeyFunction& previous)
{
    // Index -1, which ComboIndex gives for no selection or a missing combo, keeps previous.
    if (index < 0 || index >= static_cast<int>(table.size()))
        return previous;
    return table[static_cast<size_t>(index)].function;
}

std::string Translate(const std::string& key)
{
    // The key is wrapped as %[key] so the resource manager resolves it as a text reference.
    return CResourceManager::GetInstance().ResolveText("%[" + key + "]");
}

} // namespace

void* CKeySetControlUI::GetInterface(std::string_view name)
{
    if (name == "KeySetControl")
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// ---- setup

CControlUI* CKeySetControlUI::Find(const char* name) const
{
    // Null until the control has a paint manager, so before that every lookup fails and the panel
    // changes nothing.
    return m_pManager ? m_pManager->FindSubControlByName(const_cast<CKeySetControlUI*>(this), name) : nullptr;
}

CComboUI* CKeySetControlUI::Combo(const char* name) const
{
    CControlUI* control = Find(name);
    return control ? static_cast<CComboUI*>(control->GetInterface("Combo")) : nullptr;
}

CEditUI* CKeySetControlUI::Edit(const char* name) const
{
    CControlUI* control = Find(name);
    return control ? static_cast<CEditUI*>(control->GetInterface("Edit")) : nullptr;
}

void CKeySetControlUI::InitControls()
{
    // Controls are looked up by name when used, so a page without some of them still works.
    ResetSelectors();
    // The macro mode combo is not among the selectors ResetSelectors covers, so it is set on its
    // own.
    SelectCombo("keyset_macro_over_combo", 0);
}

void CKeySetControlUI::SetDeviceKind(int kind)
{
    m_kind = kind;
    // Other kinds keep every category and the default texts.
    if (kind != kPanelKeyboard)
        return;
    // The panel's texts name the product it writes to.
    if (CControlUI* save = Find("key_butt_prosave"))
        save->SetText("%[keyset_btn_write_keyboard]");
    if (CControlUI* hint = Find("keyset_hint_default_text"))
        hint->SetText("%[keyset_hint_default_keyboard]");
    CComboUI* combo = Combo("keyset_function_combo");
    if (!combo)
        return;
    // These categories are hidden, not removed, so item indexes stay the same and FindCategoryItem
    // still finds them.
    for (int category : {kCategoryDpi, kCategoryRecoil}) {
        if (int item = FindCategoryItem(category); item >= 0)
            combo->GetItemAt(item)->SetVisible(false);
    }
}

void CKeySetControlUI::SetAssignment(const KeyAssignment& assignment)
{
    m_assignment = assignment;
    ShowKeyFunction(m_assignment.current.function);
}

void CKeySetControlUI::ShowDefaultFunction()
{
    ShowKeyFunction(m_assignment.defaults.function);
}

void CKeySetControlUI::ShowCurrentFunction()
{
    ShowKeyFunction(m_assignment.current.function);
}

// ---- showing a function

void CKeySetControlUI::ShowKeyFunction(const KeyFunction& function)
{
    // A function equal to the key's default is shown under the default category, but its values
    // are still spread into the matching page below.
    int category = function == m_assignment.defaults.function ? kCategoryDefault : CategoryOfFunction(function);
    switch (function.type) {
    case kTypeMouseButton:
        ShowTableRow("keyset_mousekey_combo", function.type, function);
        break;
    case kTypeDpi:
        ShowTableRow("keyset_mousedpi_combo", function.type, function);
        break;
    case kTypeMedia:
        ShowTableRow("keyset_media_combo", function.type, function);
        break;
    case kTypeSystem:
        ShowTableRow("keyset_system_combo", function.type, function);
        break;
    case kTypePointerMove:
        // The high nibble is the delay and the low nibble the speed; bit 7 of low is the direction
        // item and bits 0-6 the count. High 0x35 with low 0x85 shows delay 3, speed 5, count 5 and
        // item 1.
        SetEditNumber("keyset_mouseswing_delay_edit", function.high >> 4);
        SetEditNumber("keyset_mouseswing_speed_edit", function.high & 0x0F);
        SetEditNumber("keyset_mouseswing_num_edit", function.low & 0x7F);
        SelectCombo("keyset_mouseswing_combo", function.low >> 7);
        break;
    case kTypeWheel:
        SetEditNumber("keyset_mousewheel_delay_edit", function.high >> 4);
        SetEditNumber("keyset_mousewheel_speed_edit", function.high & 0x0F);
        // Bit 7 set: a downward amount stored as -n in a signed byte.
        if (function.low & 0x80) {
            // For low 0xFD (-3) this shows 128 - 0x7D = 3 with the downward item.
            SetEditNumber("keyset_mousewheel_num_edit", 128 - (function.low & 0x7F));
            SelectCombo("keyset_mousewheel_combo", 1);
        } else {
            SetEditNumber("keyset_mousewheel_num_edit", function.low);
            SelectCombo("keyset_mousewheel_combo", 0);
        }
        break;
    case kTypeRapidFire:
        SetEditNumber("keyset_mousefire_interval_edit", function.high);
        SetEditNumber("keyset_mousefire_num_edit", function.low);
        break;
    case kTypeKeyboard:
        if (function.high > kMaxModifierHigh)
            ShowTableRow("keyset_combokey_combo", kTypeShortcut, function);
        else
            ShowKeyboardFunction(function);
        break;
    case kTypeShortcut:
        ShowTableRow("keyset_combokey_combo", kTypeShortcut, function);
        break;
    case kTypeMacroMode:
    case kTypeMacroCount:
        ShowMacroFunction(function);
        break;
    case kTypeRecoil:
        SelectCombo("keyset_gunkey_combo", function.high);
        break;
    default:
        break;
    }
    CControlUI* layout = Find("keyset_layout");
    int item = category >= 0 ? FindCategoryItem(category) : -1;
    // With no category, or no combo item for it, the whole editing layout is hidden and nothing is
    // selected.
    if (item < 0) {
        if (layout)
            layout->SetVisible(false);
        return;
    }
    if (layout)
        layout->SetVisible(true);
    if (CComboUI* combo = Combo("keyset_function_combo"))
        combo->SelectItem(item, false, false);
    ShowCategoryPage(category);
}

void CKeySetControlUI::ShowTableRow(const char* comboName, uint8_t type, const KeyFunction& function)
{
    std::span<const NamedKeyFunction> table = TableOfType(type);
    int row = KeyCodeTable::FindIn(table, function);
    if (CComboUI* combo = Combo(comboName))
        combo->SelectItem(row, false, false);
}

void CKeySetControlUI::ShowKeyboardFunction(const KeyFunction& function)
{
    const auto rows = KeyCodeTable::Rows();
    // A plain key takes its label from its row; a code not in the table clears the modifier
    // options and the name, and zeroes both data bytes of the current function.
    if (function.high == 0) {
        int row = KeyCodeTable::FindPlainKey(function.low);
        if (row >= 0) {
            SelectModifier(0);
            ShowKeyName(rows[static_cast<size_t>(row)].labelKey);
        } else {
            SelectModifier(-1);
            ShowKeyName("");
            m_assignment.current.function.high = 0;
            m_assignment.current.function.low = 0;
        }
        return;
    }
    int option = 0;
    // The first four rows hold the modifiers; a high byte that matches none of them leaves option
    // 0, no modifier.
    for (int i = 0; i < 4; ++i) {
        if (rows[static_cast<size_t>(i)].function.high == function.high) {
            option = i + 1;
            break;
        }
    }
    SelectModifier(option);
    // Low 0 means only a modifier has been captured, so the name is shown empty.
    const char* label = function.low == 0 ? nullptr : KeyCodeTable::KeyLabel(function.low);
    ShowKeyName(label ? label : "");
}

void CKeySetControlUI::ShowMacroFunction(const KeyFunction& function)
{
    // A macro index at or past the list's length counts as unknown and leaves the combos
    // unselected.
    const bool known = function.high < MacroCount();
    CComboUI* macros = Combo("keyset_macro_combo");
    CComboUI* mode = Combo("keyset_macro_over_combo");
    CControlUI* cycle = Find("keyset_macro_cycle_layout");
    if (macros)
        macros->SelectItem(known ? function.high : -1, false, false);
    if (function.type == kTypeMacroMode) {
        if (mode)
            mode->SelectItem(known ? function.low : -1, false, false);
        if (cycle)
            cycle->SetVisible(false);
        return;
    }
    // In the repeat-count form the count edit is shown only for a known macro, and the mode combo
    // shows the repeat-count item.
    if (cycle)
        cycle->SetVisible(known);
    SetEditNumber("keyset_macro_cycle_edit", function.low);
    if (mode)
        mode->SelectItem(kRepeatCountItem, false, false);
}

// ---- reading a function

uint8_t CKeySetControlUI::ModifierBitOfOption(int option)
{
    // Options 1-4 are rows 0-3 of the key table; option 0 (no modifier), -1 and anything else give
    // 0.
    if (option < 1 || option > 4)
        return 0;
    return KeyCodeTable::Rows()[static_cast<size_t>(option - 1)].function.high;
}

KeyFunction CKeySetControlUI::ReadKeyFunction()
{
    // Starts from the stored function, which a category with nothing to read, or an unselected
    // combo through RowOr, returns unchanged; the result is always stored back as the current
    // function.
    KeyFunction result = m_assignment.current.function;
    switch (SelectedCategory()) {
    case kCategoryDefault:
        result = m_assignment.defaults.function;
        break;
    case kCategoryMouseButton:
        result = RowOr(KeyCodeTable::MouseButtons(), ComboIndex("keyset_mousekey_combo"), result);
        break;
    case kCategoryPointerMove: {
        // The reverse of ShowKeyFunction: delay 3, speed 5, count 5 with item 1 give high 0x35 and
        // low 0x85. Each field is masked, so a delay of 17 is stored as 1.
        int amount = EditNumber("keyset_mouseswing_num_edit") & 0x7F;
        if (ComboIndex("keyset_mouseswing_combo") == 1)
            amount |= 0x80;
        result = {kTypePointerMove,
                  static_cast<uint8_t>((EditNumber("keyset_mouseswing_delay_edit") & 0x0F) << 4 |
                                       (EditNumber("keyset_mouseswing_speed_edit") & 0x0F)),
                  static_cast<uint8_t>(amount)};
        break;
    }
    case kCategoryWheel: {
        // A count of 3 downwards gives (128 - 3) | 0x80 = 0xFD, which ShowKeyFunction reads back
        // as 3.
        int amount = EditNumber("keyset_mousewheel_num_edit");
        // Downwards: -amount as a signed byte, bit 7 set.
        int low = ComboIndex("keyset_mousewheel_combo") == 1 ? ((128 - (amount & 0x7F)) | 0x80) : (amount & 0x7F);
        result = {kTypeWheel,
                  static_cast<uint8_t>((EditNumber("keyset_mousewheel_delay_edit") & 0x0F) << 4 |
                                       (EditNumber("keyset_mousewheel_speed_edit") & 0x0F)),
                  static_cast<uint8_t>(low)};
        break;
    }
    case kCategoryDpi:
        result = RowOr(KeyCodeTable::DpiActions(), ComboIndex("keyset_mousedpi_combo"), result);
        break;
    case kCategoryRapidFire: {
        int interval = EditNumber("keyset_mousefire_interval_edit");
        // An interval below the minimum is raised, and the edit then shows the raised value.
        if (interval < kMinFireInterval) {
            interval = kMinFireInterval;
            SetEditNumber("keyset_mousefire_interval_edit", interval);
        }
        result = {kTypeRapidFire, static_cast<uint8_t>(interval), static_cast<uint8_t>(EditNumber("keyset_mousefire_num_edit"))};
        break;
    }
    case kCategoryKeyboard: {
        CEditUI* name = Edit("keyset_keyboard_text_edit");
        // The key code is in no control: it comes from the current function that TakeCapturedKey
        // last set, and an empty name edit drops it to 0.
        const bool empty = !name || name->GetText().empty();
        result = {kTypeKeyboard, ModifierBitOfOption(SelectedModifier()),
                  static_cast<uint8_t>(empty ? 0 : m_assignment.current.function.low)};
        break;
    }
    case kCategoryMedia:
        result = RowOr(KeyCodeTable::MediaKeys(), ComboIndex("keyset_media_combo"), result);
        break;
    case kCategorySystem:
        result = RowOr(KeyCodeTable::SystemKeys(), ComboIndex("keyset_system_combo"), result);
        break;
    case kCategoryMacro:
        result = ReadMacroFunction(result);
        break;
    case kCategoryRecoil:
        // No selection reads as gun item 0.
        result = {kTypeRecoil, static_cast<uint8_t>(std::max(ComboIndex("keyset_gunkey_combo"), 0)), 0};
        break;
    case kCategoryShortcut:
        result = RowOr(KeyCodeTable::ShortcutKeys(), ComboIndex("keyset_combokey_combo"), result);
        break;
    default:
        break;
    }
    m_assignment.current.function = result;
    return result;
}

KeyFunction CKeySetControlUI::ReadMacroFunction(KeyFunction previous) const
{
    int macro = ComboIndex("keyset_macro_combo");
    // With no macro chosen or no macros at all, the previous function is kept.
    if (macro < 0 || MacroCount() == 0)
        return previous;
    int mode = ComboIndex("keyset_macro_over_combo");
    if (mode == kRepeatCountItem)
        return {kTypeMacroCount, static_cast<uint8_t>(macro), static_cast<uint8_t>(EditNumber("keyset_macro_cycle_edit"))};
    // An unselected mode reads as item 0.
    return {kTypeMacroMode, static_cast<uint8_t>(macro), static_cast<uint8_t>(std::max(mode, 0))};
}

void CKeySetControlUI::TakeCapturedKey(int row)
{
    const auto rows = KeyCodeTable::Rows();
    // Only keyboard-type rows in the capture range are taken; anything else is ignored.
    if (row < 0 || row >= KeyCodeTable::kCaptureRows || rows[static_cast<size_t>(row)].function.type != kTypeKeyboard)
        return;
    const KeyCodeRow& key = rows[static_cast<size_t>(row)];
    // A modifier key alone selects its option, clears the name and stores a keyboard function with
    // the modifier's high byte and low 0; what the ReadKeyFunction call stores is replaced two
    // lines later.
    if (row < KeyCodeTable::kModifierRows) {
        // Both Ctrl keys select option 1, both Shift keys 2, both Alt keys 3, both Windows keys 4.
        SelectModifier((row + 1) % kModifierOptions + (row + 1) / kModifierOptions);
        ReadKeyFunction();
        ShowKeyName("");
        m_assignment.current.function = {kTypeKeyboard, key.function.high, 0};
        return;
    }
    // A key pressed with no modifier chosen is taken as having none.
    if (SelectedModifier() < 0)
        SelectModifier(0);
    ShowKeyName(key.labelKey);
    m_assignment.current.function = {kTypeKeyboard, ModifierBitOfOption(SelectedModifier()), key.function.low};
}

// ---- macro list

void CKeySetControlUI::FillMacroList(const std::vector<std::string>& names)
{
    // Names are appended after any items already in the combo, and nothing is selected afterwards.
    for (const std::string& name : names)
        AddMacroItem(name);
    if (CComboUI* combo = Combo("keyset_macro_combo"))
        combo->SelectItem(-1, false, false);
}

void CKeySetControlUI::AddMacroItem(const std::string& name)
{
    CComboUI* combo = Combo("keyset_macro_combo");
    if (!combo)
        return;
    auto* item = new CListLabelElementUI;
    item->SetFixedHeight(kMacroItemHeight);
    item->SetUserText(name);
    item->SetUserToolTip(name);
    combo->Add(item);
}

void CKeySetControlUI::RemoveMacroItem(int index)
{
    CComboUI* combo = Combo("keyset_macro_combo");
    if (combo && index >= 0 && index < combo->GetCount())
        combo->RemoveAt(index);
}

void CKeySetControlUI::RenameMacroItem(int index, const std::string& name)
{
    CComboUI* combo = Combo("keyset_macro_combo");
    // An empty name or an index outside the list leaves the item as it is.
    if (!combo || index < 0 || index >= combo->GetCount() || name.empty())
        return;
    combo->GetItemAt(index)->SetUserText(name);
    combo->GetItemAt(index)->SetUserToolTip(name);
}

int CKeySetControlUI::MacroCount() const
{
    // Without the combo this is 0, which makes every macro unknown in ShowMacroFunction and makes
    // ReadMacroFunction keep the previous function.
    CComboUI* combo = Combo("keyset_macro_combo");
    return combo ? combo->GetCount() : 0;
}

// ---- small control access

void CKeySetControlUI::ShowKeyName(const std::string& labelKey)
{
    // An empty key empties the edit instead of resolving %[].
    if (CEditUI* edit = Edit("keyset_keyboard_text_edit"))
        edit->SetText(labelKey.empty() ? std::string() : Translate(labelKey));
}

void CKeySetControlUI::SelectModifier(int option)
{
    // Options are key_ComBox_check_0 up to kModifierOptions - 1; option -1 unselects all of them.
    for (int i = 0; i < kModifierOptions; ++i) {
        CControlUI* control = Find(("key_ComBox_check_" + std::to_string(i)).c_str());
        auto* check = control ? static_cast<COptionUI*>(control->GetInterface("Option")) : nullptr;
        if (check)
            check->Selected(i == option, false);
    }
}

int CKeySetControlUI::SelectedModifier() const
{
    // The first selected option, or -1 when none is selected or none exist.
    for (int i = 0; i < kModifierOptions; ++i) {
        CControlUI* control = Find(("key_ComBox_check_" + std::to_string(i)).c_str());
        auto* check = control ? static_cast<COptionUI*>(control->GetInterface("Option")) : nullptr;
        if (check && check->IsSelected())
            return i;
    }
    return -1;
}

void CKeySetControlUI::ResetSelectors()
{
    for (const char* name : {"keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mousewheel_combo",
                             "keyset_mousedpi_combo", "keyset_media_combo", "keyset_system_combo",
                             "keyset_gunkey_combo", "keyset_combokey_combo"})
        SelectCombo(name, 0);
}

void CKeySetControlUI::EnableEditButtons(bool enable)
{
    for (const char* name : {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"}) {
        if (CControlUI* button = Find(name))
            button->SetEnabled(enable);
    }
}

int CKeySetControlUI::FindCategoryItem(int category) const
{
    CComboUI* combo = Combo("keyset_function_combo");
    if (!combo)
        return -1;
    // Hidden items are searched too, so a hidden category still has an item.
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (CategoryOfItem(i) == category)
            return i;
    }
    return -1;
}

int CKeySetControlUI::CategoryOfItem(int index) const
{
    CComboUI* combo = Combo("keyset_function_combo");
    CControlUI* item = combo && index >= 0 && index < combo->GetCount() ? combo->GetItemAt(index) : nullptr;
    // Items without user data have no category; user data that does not start with a number reads
    // as 0 through atoi.
    if (!item || item->GetUserData().empty())
        return -1;
    return std::atoi(item->GetUserData().c_str());
}

int CKeySetControlUI::SelectedCategory() const
{
    CComboUI* combo = Combo("keyset_function_combo");
    // A current selection of -1 fails CategoryOfItem's range check and so gives -1.
    return combo ? CategoryOfItem(combo->GetCurSel()) : -1;
}

void CKeySetControlUI::ShowCategoryPage(int category)
{
    CControlUI* control = Find("function_switch_tablayout");
    auto* tabs = control ? static_cast<CTabLayoutUI*>(control->GetInterface("TabLayout")) : nullptr;
    // The category number is used directly as the tab index; a number outside the tabs changes
    // nothing.
    if (tabs && category >= 0 && category < tabs->GetCount())
        tabs->SelectItem(category);
}

void CKeySetControlUI::ShowRepeatCount()
{
    if (CControlUI* cycle = Find("keyset_macro_cycle_layout"))
        cycle->SetVisible(ComboIndex("keyset_macro_over_combo") == kRepeatCountItem);
}

int CKeySetControlUI::ComboIndex(const char* name) const
{
    CComboUI* combo = Combo(name);
    return combo ? combo->GetCurSel() : -1;
}

void CKeySetControlUI::SelectCombo(const char* name, int index)
{
    // An index outside the list selects -1 instead.
    if (CComboUI* combo = Combo(name))
        combo->SelectItem(index >= 0 && index < combo->GetCount() ? index : -1, false, false);
}

int CKeySetControlUI::EditNumber(const char* name) const
{
    // strtol reads the leading digits, so "12 ms" gives 12; a missing edit also gives 0.
    CEditUI* edit = Edit(name);
    // Text that is no number reads 0.
    return edit ? static_cast<int>(std::strtol(edit->GetText().c_str(), nullptr, 10)) : 0;
}

void CKeySetControlUI::SetEditNumber(const char* name, int value)
{
    if (CEditUI* edit = Edit(name))
        edit->SetText(std::to_string(value));
}
