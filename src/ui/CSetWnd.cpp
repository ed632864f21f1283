/*
 * Runs the settings window: it fills the language and battery-threshold combos, records an update
 * date, and builds the update list one row per entry as a background worker posts kMsgAddUpdateRow
 * messages to the UI thread. The updater's progress messages then move rows through their states.
 * ConfirmUpdate marks checked rows as waiting, kPercent messages advance the first waiting or busy
 * row, and kComponentDone marks that row updated; once every checked row is done, it settles the
 * status line. A silence timer armed with the worker turns "getting info" into "no update" if no
 * progress arrives first. WM_CLOSE is swallowed while any row is waiting or busy.
 */
#include "ui/CSetWnd.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "profile/JsonFieldReader.h"
#include "profile/JsonFile.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ListLabelElementUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/OptionUI.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/TabLayoutUI.h"
#include "ui/CAboutWnd.h"
#include "ui/CUpdateInfoListItemUI.h"
#include "ui/LanguageList.h"
#include "ui/LanguageManager.h"
#include "ui/ProgramVersion.h"
#include "ui/WindowDpi.h"

#include <atomic>
#include <ctime>
#include <iterator>

namespace {

constexpr int kWorkerStopMs = 500;
// Name given to RegisterWindowMessage when relaying kRelay2/kRelay3 progress, so the owner
// receives it under the same registered message id.
const char kUpdaterProgressName[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}";
// Shared by every CSetWnd in the process. ConfirmUpdate sets it and nothing here clears it, so
// UpdateRequested stays true from then on.
std::atomic<bool> g_updateRequested{false};

struct StatusLook {
    const char* textKey;
    bool ring;
};
// Indexed by the Status value, so the order must match kGettingInfo through kLatest. Index 3
// (kUpdating), for example, shows the ring with ISUpdateINGText, while the false entries show the
// static image instead.
constexpr StatusLook kStatusLooks[] = {
    {"GetUpdateInfoText", true}, {"HaveUpdateInfoText", false}, {"NoUpdateInfoText", false},
    {"ISUpdateINGText", true},   {"UpdateIsLastText", false},
};

// Builds the local date as year-month-day with no zero padding. tm_mon is zero-based, so the third
// month's ninth day ends in "-3-9".
std::string TodayText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday);
}

// These four states mean a row is queued for or taking part in an update. Both the close guard
// (IsUpdateBusy) and CurrentRow rely on exactly this set.
bool IsWaitingOrBusy(int state)
{
    return state == CUpdateInfoListItemUI::kDownloadWait || state == CUpdateInfoListItemUI::kDownloading ||
           state == CUpdateInfoListItemUI::kDownloaded || state == CUpdateInfoListItemUI::kUpdating;
}

} // namespace

CSetWnd::CSetWnd() = default;

CSetWnd::~CSetWnd()
{
    // Stops the worker so no more rows are posted to a window being destroyed.
    StopWorkers();
}

bool CSetWnd::UpdateRequested()
{
    return g_updateRequested;
}

std::string CSetWnd::UpdateTimePath()
{
    return platform::Folders::UserDataFolder() + "/updatetime.config";
}

void CSetWnd::SetDpi(int dpi)
{
    // AcceptWindowDpi decides which DPI is kept and reports with kDpiError. The paint manager gets
    // the same value, so the layout scales with it.
    m_dpi = AcceptWindowDpi(dpi, kDpiError);
    m_pm.SetDPI(m_dpi);
}

void CSetWnd::InitWindow()
{
    // Order matters. The combos are filled before SetLanguageIndex selects in them, because it
    // skips an index beyond the item count. The worker starts last, once the list its rows go into
    // exists.
    FillLanguageCombo();
    FillBatteryCombo();
    SetLanguageIndex(m_languageIndex);
    KeepUpdateTime();
    StartListWorker();
}

void CSetWnd::SetCloseToTray(bool on, bool trayAvailable)
{
    m_closeToTray = on;
    // The checkbox shows selected only when a tray exists and is disabled without one, while
    // m_closeToTray keeps the requested value. With on=true and trayAvailable=false, the box is
    // unchecked and greyed, but CloseToTray() still returns true.
    if (auto* check = Control("close_to_tray_check") ? static_cast<COptionUI*>(Control("close_to_tray_check")->GetInterface("Option")) : nullptr) {
        check->Selected(on && trayAvailable, false);
        check->SetEnabled(trayAvailable);
    }
    if (CControlUI* state = Control("close_to_tray_state"))
        state->SetText(trayAvailable ? "%[set_tray_available]" : "%[set_tray_missing]");
}

void CSetWnd::SetDeviceCues(bool indicatorOn, int batteryThreshold)
{
    m_indicatorOn = indicatorOn;
    m_batteryThreshold = batteryThreshold;
    if (auto* check = Control("indicator_check") ? static_cast<COptionUI*>(Control("indicator_check")->GetInterface("Option")) : nullptr)
        check->Selected(indicatorOn, false);
    auto* combo = Control("battery_alert_combo") ? static_cast<CComboUI*>(Control("battery_alert_combo")->GetInterface("Combo")) : nullptr;
    // Selects the item whose threshold equals batteryThreshold. A value not in kBatteryThresholds
    // selects nothing, yet m_batteryThreshold still takes it. The loop condition also covers a
    // missing combo.
    for (int i = 0; combo && i < static_cast<int>(std::size(kBatteryThresholds)); ++i) {
        if (kBatteryThresholds[i] == batteryThreshold)
            combo->SelectItem(i, false, false);
    }
}

void CSetWnd::FillBatteryCombo()
{
    auto* combo = Control("battery_alert_combo") ? static_cast<CComboUI*>(Control("battery_alert_combo")->GetInterface("Combo")) : nullptr;
    if (!combo)
        return;
    // The combo is cleared first so repeated calls add no duplicates. Items are added in
    // kBatteryThresholds order, so item i maps back to kBatteryThresholds[i] in Notify.
    combo->RemoveAll();
    for (int threshold : kBatteryThresholds) {
        auto* item = new CListLabelElementUI;
        item->SetText(std::to_string(threshold) + " %");
        combo->Add(item);
    }
    // Re-applies the stored switch and threshold now that there are items to select.
    SetDeviceCues(m_indicatorOn, m_batteryThreshold);
}

void CSetWnd::FillLanguageCombo()
{
    auto* combo = Control("Language_combox_info") ? static_cast<CComboUI*>(Control("Language_combox_info")->GetInterface("Combo")) : nullptr;
    if (!combo)
        return;
    LanguageList list;
    // The list is read on every call. Combo item order follows the file's entries, so a combo
    // index is the language index passed to the owner.
    list.Load(platform::Folders::ProgramFolder() + "/DefaultData/Language.config");
    combo->RemoveAll();
    for (const LanguageEntry& entry : list.Entries()) {
        auto* item = new CListLabelElementUI;
        item->SetText(entry.text);
        combo->Add(item);
    }
}

void CSetWnd::SetLanguageIndex(int index)
{
    m_languageIndex = index;
    auto* combo = Control("Language_combox_info") ? static_cast<CComboUI*>(Control("Language_combox_info")->GetInterface("Combo")) : nullptr;
    // The index is stored even when out of range, but then nothing is selected. Because
    // m_languageIndex is already updated, a selection notification reaching OnLanguageChosen sees
    // an unchanged index and returns.
    if (combo && index >= 0 && index < combo->GetCount())
        combo->SelectItem(index, false, false);
}

void CSetWnd::OnLanguageChosen(int index)
{
    // Negative indices and reselecting the current language are ignored. Otherwise the owner is
    // told synchronously, with the index in wParam.
    if (index < 0 || index == m_languageIndex)
        return;
    m_languageIndex = index;
    if (m_owner)
        ::SendMessage(m_owner, LanguageChangedMessage, static_cast<WPARAM>(index), 0);
}

void CSetWnd::KeepUpdateTime()
{
    JsonFile json;
    const std::string path = UpdateTimePath();
    // Leaves the file alone if updatelasttime.value is already a non-empty string, so the recorded
    // date is the first day this runs with the value missing or empty.
    Json::Value document = json.ReadJsonDocument(path);
    Json::Value* last = JsonFieldReader::Member(document, "updatelasttime");
    Json::Value* value = last ? JsonFieldReader::Member(*last, "value") : nullptr;
    if (value && value->isString() && !value->asString().empty())
        return;
    // A file that is there but unusable is kept beside the fresh one.
    if (platform::Folders::FileExists(path) && platform::AtomicFile::KeepAside(path).empty())
        return;
    // A document that did not read as an object is replaced by an empty object before the member
    // is written.
    if (!document.isObject())
        document = Json::Value(Json::objectValue);
    JsonFieldReader::ObjectMember(document, "updatelasttime")["value"] = TodayText();
    platform::Folders::EnsureUserDataFolder();
    json.WriteJsonDocument(path, document);
}

void CSetWnd::StartListWorker()
{
    // Status starts at "getting info" and the silence timer is armed. If no updater message kills
    // it within kUpdaterSilenceMs (5000 ms), the timer handler switches to kNoUpdate.
    SetStatus(kGettingInfo);
    SetTimer(kUpdaterSilenceTimer, kUpdaterSilenceMs);
    HWND window = GetHWND();
    // Handle and count are captured by value, so the worker touches no member state. With three
    // entries it posts wParam 0, 1 and 2, and stops early once the stop event is set.
    const int count = static_cast<int>(m_entries.size());
    // The worker only paces the rows; the UI thread builds each one when its message arrives.
    m_listWorker.Start([window, count](platform::Event& stop) {
        for (int i = 0; i < count && !stop.IsSet(); ++i)
            ::PostMessage(window, kMsgAddUpdateRow, static_cast<WPARAM>(i), 0);
    });
}

void CSetWnd::StopWorkers()
{
    m_listWorker.Stop(kWorkerStopMs);
}

void CSetWnd::AddRow(int entryIndex)
{
    auto* list = Control("device_update_list_info") ? static_cast<CListUI*>(Control("device_update_list_info")->GetInterface("List")) : nullptr;
    // Runs on the UI thread for each kMsgAddUpdateRow. An index outside m_entries, or a missing
    // list control, is ignored.
    if (!list || entryIndex < 0 || entryIndex >= static_cast<int>(m_entries.size()))
        return;
    auto* row = new CUpdateInfoListItemUI;
    // Only a row whose Build fails is deleted here. A built row is added to the list before Fill
    // gives it its entry, and its checkbox is then disabled.
    if (!row->Build(&m_pm)) {
        delete row;
        return;
    }
    list->Add(row);
    row->Fill(m_entries[entryIndex]);
    if (COptionUI* box = row->CheckBox())
        box->SetEnabled(false);
}

int CSetWnd::RowCount() const
{
    auto* list = Control("device_update_list_info") ? static_cast<CListUI*>(Control("device_update_list_info")->GetInterface("List")) : nullptr;
    return list ? list->GetCount() : 0;
}

CUpdateInfoListItemUI* CSetWnd::Row(int index) const
{
    auto* list = Control("device_update_list_info") ? static_cast<CListUI*>(Control("device_update_list_info")->GetInterface("List")) : nullptr;
    // Returns null for an out-of-range index or an item without the UpdateInfoListItem interface,
    // so every caller tests the result.
    CControlUI* item = list && index >= 0 && index < list->GetCount() ? list->GetItemAt(index) : nullptr;
    return item ? static_cast<CUpdateInfoListItemUI*>(item->GetInterface("UpdateInfoListItem")) : nullptr;
}

bool CSetWnd::IsUpdateBusy() const
{
    // HandleCustomMessage uses this to refuse WM_CLOSE while any row is waiting, downloading,
    // downloaded or updating.
    for (int i = 0; i < RowCount(); ++i) {
        if (CUpdateInfoListItemUI* row = Row(i); row && IsWaitingOrBusy(row->GetState()))
            return true;
    }
    return false;
}

void CSetWnd::SetStatus(int status)
{
    // Values outside kStatusLooks are ignored and m_status keeps its value; it stays -1 until the
    // first valid call.
    if (status < 0 || status >= static_cast<int>(std::size(kStatusLooks)))
        return;
    m_status = status;
    const StatusLook& look = kStatusLooks[status];
    // The ring and the image are shown exclusively, so for each status exactly one of them is
    // visible.
    if (CControlUI* ring = Control("update_status_ring"))
        ring->SetVisible(look.ring);
    if (CControlUI* image = Control("update_status_image"))
        image->SetVisible(!look.ring);
    if (CControlUI* text = Control("Update_Status_text")) {
        // The version follows the translated text, so this status is rendered again on a
        // language change.
        if (status == kLatest)
            text->SetText(CResourceManager::GetInstance().GetText(look.textKey) + " " + ProgramVersionText());
        else
            text->SetText(std::string("%[") + look.textKey + "]");
    }
}

void CSetWnd::ShowUpdateButton()
{
    bool any = false;
    // The || short-circuits, so no more rows are queried once one checked row is found. Unchecking
    // the last checked row hides the button again.
    for (int i = 0; i < RowCount(); ++i)
        any = any || (Row(i) && Row(i)->IsChecked());
    if (CControlUI* button = Control("update_fw_and_ap")) {
        button->SetVisible(any);
        button->SetEnabled(any);
    }
}

void CSetWnd::ConfirmUpdate()
{
    // Only rows needing an update change. A checked row becomes kDownloadWait, which CurrentRow
    // then picks in list order. An unchecked row has its checkbox hidden until OnComponentDone
    // shows it again.
    for (int i = 0; i < RowCount(); ++i) {
        CUpdateInfoListItemUI* row = Row(i);
        if (!row || (row->GetState() != CUpdateInfoListItemUI::kNeedUpdate &&
                     row->GetState() != CUpdateInfoListItemUI::kNeedUpdateToo))
            continue;
        if (row->IsChecked())
            row->SetState(CUpdateInfoListItemUI::kDownloadWait);
        else if (COptionUI* box = row->CheckBox())
            box->SetVisible(false);
    }
    if (CControlUI* button = Control("update_fw_and_ap"))
        button->SetVisible(false);
    // Set before switching back to tab 0, so UpdateRequested reports it for the rest of the
    // process.
    g_updateRequested = true;
    if (auto* tabs = Control("get_update_tab_layout") ? static_cast<CTabLayoutUI*>(Control("get_update_tab_layout")->GetInterface("TabLayout")) : nullptr)
        tabs->SelectItem(0);
}

CUpdateInfoListItemUI* CSetWnd::CurrentRow() const
{
    // The updater works through the chosen rows in list order.
    for (int i = 0; i < RowCount(); ++i) {
        CUpdateInfoListItemUI* row = Row(i);
        // Waiting rows count as current too, so after one row reaches kUpdated the next
        // kDownloadWait row in list order becomes current.
        if (row && IsWaitingOrBusy(row->GetState()))
            return row;
    }
    return nullptr;
}

void CSetWnd::OnUpdaterProgress(WPARAM what, LPARAM value)
{
    KillTimer(kUpdaterSilenceTimer); // an updater answers
    switch (static_cast<int>(what)) {
    case kComponentDone:
        OnComponentDone();
        break;
    case kRelay2:
    case kRelay3:
        if (m_owner)
            ::SendMessage(m_owner, RegisterWindowMessage(kUpdaterProgressName), what, value);
        break;
    case kPercent:
        if (CUpdateInfoListItemUI* row = CurrentRow()) {
            // The first percent message for a waiting row moves it to kDownloading; later ones
            // only update its progress.
            if (row->GetState() == CUpdateInfoListItemUI::kDownloadWait)
                row->SetState(CUpdateInfoListItemUI::kDownloading);
            row->SetProgress(static_cast<int>(value));
        }
        break;
    // Any other value of what is ignored, but the silence timer has still been killed above.
    default:
        break;
    }
}

void CSetWnd::OnComponentDone()
{
    CUpdateInfoListItemUI* current = CurrentRow();
    if (current) {
        CControlUI* next = current->Part("updateRev");
        // The new revision text moves into OldRev unless updateRev is empty, in which case OldRev
        // keeps its text. updateRev is then cleared and hidden.
        if (CControlUI* old = current->Part("OldRev"); old && next && !next->GetText().empty())
            old->SetText(next->GetText());
        if (next) {
            next->SetText("");
            next->SetVisible(false);
        }
        current->SetState(CUpdateInfoListItemUI::kUpdated);
        if (COptionUI* box = current->CheckBox())
            box->Selected(false, false);
    }
    // While any checked row is not yet kUpdated, the run continues and the status line stays as it
    // is.
    for (int i = 0; i < RowCount(); ++i) {
        CUpdateInfoListItemUI* row = Row(i);
        if (row && row->IsChecked() && row->GetState() != CUpdateInfoListItemUI::kUpdated)
            return;
    }
    bool pending = false;
    // Every row not in kUpdated counts as pending and gets its checkbox back. With two rows
    // needing an update and only one chosen, the other row's box reappears and the status becomes
    // kHaveUpdate. With no such row, it becomes kLatest.
    for (int i = 0; i < RowCount(); ++i) {
        CUpdateInfoListItemUI* row = Row(i);
        if (!row || row->GetState() == CUpdateInfoListItemUI::kUpdated)
            continue;
        pending = true;
        if (COptionUI* box = row->CheckBox())
            box->SetVisible(true);
    }
    SetStatus(pending ? kHaveUpdate : kLatest);
}

void CSetWnd::Notify(TNotifyUI& msg)
{
    // A notification without a sender gets an empty name, which matches none of the named branches
    // below.
    const std::string name = msg.pSender ? std::string(msg.pSender->GetName()) : std::string();
    if (msg.sType == "click") {
        if (name == "update_fw_and_ap") {
            if (auto* tabs = Control("get_update_tab_layout") ? static_cast<CTabLayoutUI*>(Control("get_update_tab_layout")->GetInterface("TabLayout")) : nullptr)
                tabs->SelectItem(1);
        } else if (name == "update_OK_btn") {
            ConfirmUpdate();
        } else if (name == "update_cancel_btn") {
            if (auto* tabs = Control("get_update_tab_layout") ? static_cast<CTabLayoutUI*>(Control("get_update_tab_layout")->GetInterface("TabLayout")) : nullptr)
                tabs->SelectItem(0);
        } else if (name == "set_in_update_wnd_btn") {
            if (CControlUI* tip = Control("update_tishi_layout"))
                tip->SetVisible(false);
            // Hides the tip layout and resizes to kWidth by kHeight, scaled by the paint manager's
            // DPI object, without moving the window.
            SetWindowPos(0, 0, m_pm.GetDPIObj()->Scale(kWidth), m_pm.GetDPIObj()->Scale(kHeight), SWP_NOMOVE | SWP_NOZORDER);
        } else if (name == "about_btn") {
            ShowAboutWindow(GetHWND(), m_dpi);
        } else if (name == "closebtn" || name == "laterbtn") {
            Close(IDOK);
        } else if (name == "minbtn") {
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        } else if (name == "maxbtn") {
            SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        } else if (name == "restorebtn") {
            SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
        }
    } else if (msg.sType == "selectchanged" && name == "check_name_select") {
        ShowUpdateButton();
    } else if (msg.sType == "selectchanged" && name == "close_to_tray_check") {
        m_closeToTray = static_cast<COptionUI*>(msg.pSender->GetInterface("Option"))->IsSelected();
    } else if (msg.sType == "selectchanged" && name == "indicator_check") {
        m_indicatorOn = static_cast<COptionUI*>(msg.pSender->GetInterface("Option"))->IsSelected();
    } else if (msg.sType == "itemselect" && name == "battery_alert_combo") {
        // wParam carries the selected item index. A -1 converts to a huge size_t and, like any
        // index beyond the table, leaves the threshold unchanged.
        const auto index = static_cast<size_t>(msg.wParam);
        if (index < std::size(kBatteryThresholds))
            m_batteryThreshold = kBatteryThresholds[index];
    } else if (msg.sType == "itemselect" && name == "Language_combox_info") {
        OnLanguageChosen(static_cast<int>(msg.wParam));
    }
    // Every notification, handled here or not, still reaches the base class.
    WindowImplBase::Notify(msg);
}

LRESULT CSetWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    // bHandled starts TRUE, and the branches that need default processing reset it to FALSE. The
    // busy WM_CLOSE branch keeps TRUE, so that close is consumed.
    bHandled = TRUE;
    if (uMsg == kMsgAddUpdateRow) {
        AddRow(static_cast<int>(wParam));
    } else if (uMsg == WM_TIMER && wParam == kUpdaterSilenceTimer) {
        KillTimer(kUpdaterSilenceTimer);
        // Only a status still at kGettingInfo becomes kNoUpdate; a status already set by progress
        // messages stays.
        if (m_status == kGettingInfo)
            SetStatus(kNoUpdate);
    } else if (uMsg == LanguageChangedMessage) {
        // Only kLatest is rendered again, because it holds looked-up text plus the version. The
        // whole UI is then invalidated and the root marked for a new layout.
        if (m_status == kLatest)
            SetStatus(kLatest);
        m_pm.Invalidate();
        if (CControlUI* root = m_pm.GetRoot())
            root->NeedUpdate();
    } else if (uMsg == WM_CLOSE && IsUpdateBusy()) {
        // An update in progress keeps the window open.
    } else if (uMsg == WM_CLOSE || (uMsg == WM_SYSCOMMAND && wParam == SC_CLOSE)) {
        // The worker is stopped before default processing closes the window.
        StopWorkers();
        bHandled = FALSE;
    } else if (uMsg == WM_DPICHANGED) {
        // ApplyDpiChange handles the new DPI and returns the value kept, which About windows then
        // receive.
        m_dpi = ApplyDpiChange(*this, m_pm, wParam, lParam, kDpiError);
    } else {
        bHandled = FALSE;
    }
    return 0;
}
