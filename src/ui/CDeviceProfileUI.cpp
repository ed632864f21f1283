/*
 * Implements the profile panel. A ProfileLibrary holds the family's profile list and selection,
 * and the panel mirrors it into the combo, the name edit, the rows' tool tips and the links line.
 * Each list operation calls the library, then ShowList refills the combo and shows the selection
 * again. Link operations go through AfterLinkChange, which refreshes only the tool tips and the
 * links line. Controls are found by name within the panel, except the function tabs, which are
 * looked up in the enclosing device page. Init depends on SetFolders for the library and on
 * SetKind for the tab rows.
 */
#include "ui/CDeviceProfileUI.h"

#include "toolkit/ComboUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/ListLabelElementUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/PaintManagerUI.h"
#include "ui/LanguageText.h"

#include <iterator>

namespace {

// Row height shared by the profile combo and the application combo.
constexpr int kItemHeight = 30;

// The function tabs by SelectTab number (1-based).
const char* const kTabNames[] = {"deng_Op_tab",   "key_Op_tab",        "macro_Op_tab",
                                 "system_Op_tab", "cursor_Op_tab",     "6533_voice_Op_tab",
                                 "magic_Op_tab",  "Virtual7.1_Op_tab", "otherset_Op_tab"};
constexpr int kTabCount = static_cast<int>(std::size(kTabNames));

// Tabs a device kind has not (hidden) and those only it has (shown); other tabs keep the skin's
// visibility.
struct KindTabs {
    int kind;
    std::vector<const char*> hidden;
    std::vector<const char*> shown;
};

// Kinds without a row, such as 2 or 6, keep the skin's tabs. Because rows only hide or show the
// tabs they name, a tab hidden once is not shown again by a row that leaves it out.
const KindTabs kKindTabs[] = {
    {1, {"cursor_Op_tab"}, {}},
    {3, {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"}, {}},
    {4, {"cursor_Op_tab", "macro_Op_tab", "key_Op_tab"}, {}},
    {5, {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"}, {}},
    {7,
     {"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"},
     {"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}},
};

} // namespace

void* CDeviceProfileUI::GetInterface(std::string_view name)
{
    if (name == "DeviceProfile")
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void CDeviceProfileUI::SetKind(int kind)
{
    m_kind = kind;
    m_library.SetKind(kind);
}

void CDeviceProfileUI::SetFolders(const std::string& profileFolder, const std::string& defaultProfilePath)
{
    m_library.SetFolders(profileFolder, defaultProfilePath);
}

int CDeviceProfileUI::Init()
{
    int result = m_library.Init();
    FillCombo();
    ShowSelection(false);
    ApplyTabVisibility();
    return result;
}

CControlUI* CDeviceProfileUI::FindInPanel(const char* name) const
{
    return m_pManager ? m_pManager->FindSubControlByName(const_cast<CDeviceProfileUI*>(this), name) : nullptr;
}

CControlUI* CDeviceProfileUI::FindInPage(const char* name) const
{
    if (!m_pManager)
        return nullptr;
    // Every page has its own tabs of the same names: look no further than the panel's page.
    CControlUI* page = const_cast<CDeviceProfileUI*>(this);
    // Climbs until a control answers "OrlithUSBDevice"; without one it stops at the topmost
    // ancestor and searches everything below it.
    while (page->GetParent() && !page->GetInterface("OrlithUSBDevice"))
        page = page->GetParent();
    return m_pManager->FindSubControlByName(page, name);
}

CComboUI* CDeviceProfileUI::Combo() const
{
    CControlUI* combo = FindInPanel("device_profile_combo");
    // Null also when the named control does not answer as a combo.
    return combo ? static_cast<CComboUI*>(combo->GetInterface("Combo")) : nullptr;
}

COptionUI* CDeviceProfileUI::Tab(int n) const
{
    // Any n outside 1 to 9 yields null.
    CControlUI* tab = n >= 1 && n <= kTabCount ? FindInPage(kTabNames[n - 1]) : nullptr;
    return tab ? static_cast<COptionUI*>(tab->GetInterface("Option")) : nullptr;
}

void CDeviceProfileUI::FillCombo()
{
    CComboUI* combo = Combo();
    if (!combo)
        return;
    // Each row carries the name as its text, data and tool tip; ShowRowLinks later replaces the
    // tool tip with one that includes the links.
    combo->RemoveAll();
    for (const std::string& name : m_library.Names()) {
        auto* item = new CListLabelElementUI;
        item->SetUserText(name);
        item->SetUserData(name);
        item->SetUserToolTip(name);
        item->SetFixedHeight(kItemHeight);
        combo->Add(item);
    }
}

void CDeviceProfileUI::ShowSelection(bool notify)
{
    // A negative index leaves the combo's selection untouched and empties the name edit.
    int index = m_library.CurrentIndex();
    if (CComboUI* combo = Combo(); combo && index >= 0)
        combo->SelectItem(index, false, notify);
    std::vector<std::string> names = m_library.Names();
    SetNameEditText(index >= 0 ? names[static_cast<size_t>(index)] : std::string());
    ShowRowLinks();
    ShowLinks();
}

void CDeviceProfileUI::SetFollowing(bool following)
{
    m_following = following;
    ShowLinks();
}

void CDeviceProfileUI::ShowApplications(const std::vector<ListedApplication>& apps)
{
    auto* combo = static_cast<CComboUI*>(FindInPanel("device_app_combo"));
    if (!combo)
        return;
    combo->RemoveAll();
    for (const ListedApplication& app : apps) {
        auto* item = new CListLabelElementUI;
        // With name "Editor" and id "ed" the row reads "Editor (ed)"; an empty name, or one equal
        // to the id, shows just "ed".
        item->SetUserText(app.name.empty() || app.name == app.id ? app.id : app.name + " (" + app.id + ")");
        item->SetUserData(app.id);
        item->SetUserToolTip(app.executable.empty() ? app.id : app.executable);
        item->SetIcon(app.icon);
        item->SetFixedHeight(kItemHeight);
        combo->Add(item);
    }
}

std::string CDeviceProfileUI::ChosenApplication() const
{
    CControlUI* edit = FindInPanel("device_app_edit");
    std::string typed = edit ? std::string(edit->GetText()) : std::string();
    if (!typed.empty())
        return typed;
    auto* combo = static_cast<CComboUI*>(FindInPanel("device_app_combo"));
    const int chosen = combo ? combo->GetCurSel() : -1;
    // No typed text and no selection gives an empty string, which UnlinkChosenApplication treats
    // as a request to remove every link.
    return chosen >= 0 ? std::string(combo->GetItemAt(chosen)->GetUserData()) : std::string();
}

int CDeviceProfileUI::AfterLinkChange(int result)
{
    // The edit is cleared only on success, so a rejected identifier stays there to be corrected.
    if (result == kProfileDone) {
        if (CControlUI* edit = FindInPanel("device_app_edit"))
            edit->SetText("");
    }
    ShowRowLinks();
    ShowLinks();
    return result;
}

int CDeviceProfileUI::LinkChosenApplication()
{
    return AfterLinkChange(m_library.Link(m_library.CurrentIndex(), ChosenApplication()));
}

int CDeviceProfileUI::UnlinkChosenApplication()
{
    const std::string chosen = ChosenApplication();
    // Without a choice: every link of the selected profile goes.
    std::vector<std::string> ids = chosen.empty() ? m_library.ApplicationsAt(m_library.CurrentIndex())
                                                  : std::vector<std::string> {chosen};
    int result = kProfileNothingToDo;
    for (const std::string& id : ids)
        result = m_library.Unlink(id);
    return AfterLinkChange(result);
}

int CDeviceProfileUI::MakeDefault()
{
    const int index = m_library.CurrentIndex();
    // Acts as a toggle: if the selected profile is already the default, -1 clears the default.
    return AfterLinkChange(m_library.SetDefaultProfile(m_library.IsDefaultAt(index) ? -1 : index));
}

void CDeviceProfileUI::ShowRowLinks()
{
    CComboUI* combo = Combo();
    // Bounded by both counts, so a combo out of step with the library is never indexed past
    // either.
    for (int i = 0; combo && i < combo->GetCount() && i < m_library.Count(); ++i) {
        std::string tip = m_library.Names()[static_cast<size_t>(i)];
        const std::vector<std::string> ids = m_library.ApplicationsAt(i);
        for (size_t k = 0; k < ids.size(); ++k)
            tip += (k == 0 ? ": " : ", ") + ids[k];
        if (m_library.IsDefaultAt(i))
            tip += " *";
        combo->GetItemAt(i)->SetUserToolTip(tip);
    }
}

void CDeviceProfileUI::ShowLinks()
{
    CControlUI* line = FindInPanel("device_app_links_text");
    if (!line)
        return;
    if (!m_following) {
        line->SetText("%[profile_app_no_watcher]");
        return;
    }
    const int index = m_library.CurrentIndex();
    std::string text;
    for (const std::string& id : m_library.ApplicationsAt(index))
        text += (text.empty() ? "" : ", ") + id;
    if (text.empty() && !m_library.IsDefaultAt(index)) {
        line->SetText("%[profile_app_none]");
        return;
    }
    // The language texts are resolved here because they are joined with the ids. Links a and b on
    // the default profile give "<for> a, b · <default>"; the default with no links gives only
    // "<default>".
    std::string shown = text.empty() ? "" : LanguageText::Resolve(m_pManager, "profile_app_for") + " " + text;
    if (m_library.IsDefaultAt(index))
        shown += (shown.empty() ? "" : " · ") + LanguageText::Resolve(m_pManager, "profile_app_default");
    line->SetUserText(shown);
}

void CDeviceProfileUI::Select(int index, bool notify)
{
    m_library.Select(index);
    ShowSelection(notify);
}

int CDeviceProfileUI::CurrentIndex() const
{
    CComboUI* combo = Combo();
    // Reads the combo, not the library, so it reflects the last row the combo shows as selected.
    return combo ? combo->GetCurSel() : -1;
}

std::vector<std::string> CDeviceProfileUI::ProfileNames() const
{
    std::vector<std::string> names;
    if (CComboUI* combo = Combo()) {
        for (int i = 0; i < combo->GetCount(); ++i)
            names.push_back(combo->GetItemAt(i)->GetText());
    }
    return names;
}

std::string CDeviceProfileUI::NameEditText() const
{
    CControlUI* edit = FindInPanel("device_profile_name_edit");
    return edit ? std::string(edit->GetText()) : std::string();
}

void CDeviceProfileUI::SetNameEditText(const std::string& text)
{
    if (CControlUI* edit = FindInPanel("device_profile_name_edit"))
        edit->SetText(text);
}

void CDeviceProfileUI::ShowMenu(bool visible)
{
    CControlUI* menu = FindInPanel("profile_menu_layout");
    if (!menu || menu->IsVisible() == visible)
        return;
    // Measured once, at the first change. If the menu was already open, its height and top padding
    // are taken off: a 145 panel with a 100 menu and padding 5 gives 40, and opening it again
    // gives 145.
    if (m_closedHeight < 0)
        m_closedHeight = GetFixedHeight() - (menu->IsVisible() ? menu->GetFixedHeight() + menu->GetPadding().top : 0);
    menu->SetVisible(visible);
    // The panel sits in a column of fixed rows: it grows by the menu's height to show it.
    SetFixedHeight(m_closedHeight + (visible ? menu->GetFixedHeight() + menu->GetPadding().top : 0));
}

bool CDeviceProfileUI::IsMenuVisible() const
{
    CControlUI* menu = FindInPanel("profile_menu_layout");
    return menu && menu->IsVisible();
}

int CDeviceProfileUI::ShowList(int result, bool announceSelection)
{
    FillCombo();
    ShowSelection(announceSelection);
    return result;
}

int CDeviceProfileUI::Add()
{
    return ShowList(m_library.Add(), false);
}

int CDeviceProfileUI::Copy()
{
    return ShowList(m_library.Copy(), false);
}

int CDeviceProfileUI::Import(const std::string& path)
{
    return ShowList(m_library.Import(path), false);
}

int CDeviceProfileUI::Delete()
{
    int result = m_library.Delete();
    // The combo announces the profile that takes the deleted one's place, so it is applied.
    return ShowList(result, result == kProfileDone);
}

int CDeviceProfileUI::Rename(const std::string& name)
{
    return ShowList(m_library.Rename(name), false);
}

void CDeviceProfileUI::SelectTab(int n)
{
    // All nine tabs are gathered first, so a page missing any of them has none changed.
    COptionUI* tabs[kTabCount];
    for (int i = 0; i < kTabCount; ++i) {
        tabs[i] = Tab(i + 1);
        if (!tabs[i])
            return;
    }
    for (int i = 0; i < kTabCount; ++i)
        tabs[i]->Selected(i + 1 == n, false);
}

void CDeviceProfileUI::ApplyTabVisibility()
{
    for (const KindTabs& row : kKindTabs) {
        if (row.kind != m_kind)
            continue;
        for (const char* name : row.hidden)
            if (CControlUI* tab = FindInPage(name))
                tab->SetVisible(false);
        for (const char* name : row.shown)
            if (CControlUI* tab = FindInPage(name))
                tab->SetVisible(true);
    }
}
