// Every page of every product in every offered language, painted on the headless host with the
// real interface fonts (measured by the same Qt metrics the screen draws with): no text may be
// cut, spill out of its control or show a language key instead of its text.

#include "AppFixture.h"
#include "toolkit/ComboUI.h"
#include "toolkit/ContainerUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/qt/QtFontMetrics.h"
#include "ui/InterfaceFonts.h"
#include "ui/CAboutWnd.h"
#include "ui/CSetWnd.h"
#include "ui/LanguageManager.h"
#include "ui/MsgWnd.h"
#include "ui/UpdateEntry.h"

#include <QGuiApplication>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

// Choosing every entry of every key-function combo raises notices this test never answers; their
// boxes are still open when the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:WindowProfileDialogs::Notice\n";
}

namespace {

// Qt's font database needs an application; no window is ever shown by it.
void EnsureFontDatabase()
{
    static int argc = 1;
    static char name[] = "text_fit";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QGuiApplication(argc, argv);
    }
}

std::set<std::string> LanguageKeys()
{
    std::set<std::string> keys;
    pugi::xml_document doc;
    doc.load_file((std::string(QV742_TEST_SOURCE_DIR) + "/data/DefaultData/lan_en.xml").c_str());
    for (pugi::xml_node node : doc.document_element().children("Text"))
        keys.insert(node.attribute("id").as_string());
    return keys;
}

// A painter that draws nothing and writes down every text that does not fit where it is drawn:
// wider than its rectangle (or the clip around it), taller than its rectangle when wrapped,
// or a language key shown raw.
class FitCheckingPainter : public IPainter {
public:
    explicit FitCheckingPainter(const std::set<std::string>& keys) : m_keys(keys) {}

    void FillRect(const RECT&, DWORD) override {}
    void FillRoundRect(const RECT&, int, DWORD) override {}
    void DrawRect(const RECT&, int, DWORD, int) override {}
    void DrawLine(POINT, POINT, int, DWORD) override {}
    void FillEllipse(const RECT&, DWORD) override {}
    void FillPie(const RECT&, float, float, DWORD) override {}
    void FillGradient(const RECT&, DWORD, DWORD, bool) override {}
    void DrawImage(const TImageInfo&, const TImageDraw&) override {}
    void PushClip(const RECT& rc) override
    {
        RECT clip = rc;
        if (!m_clips.empty())
            IntersectRect(&clip, &rc, &m_clips.back());
        m_clips.push_back(clip);
    }
    void PopClip() override { m_clips.pop_back(); }

    void DrawText(const RECT& rc, const std::string& text, DWORD, const TFontInfo& font, int pixelSize,
                  UINT style) override
    {
        if (m_keys.count(text) || text.find("%[") != std::string::npos) {
            m_misfits.insert("raw key \"" + text + "\"");
            return;
        }
        // A text scrolled out of its list is not seen at all; the clip of a list scrolled up or
        // down cuts lines by design, so only its sides count.
        RECT room = rc;
        if (!m_clips.empty()) {
            RECT seen;
            if (!IntersectRect(&seen, &rc, &m_clips.back()))
                return;
            room.left = seen.left;
            room.right = seen.right;
        }
        const RECT taken = CQtFontMetrics::TextRect(rc, text, font, pixelSize, style);
        constexpr int kSlack = 1;
        bool fits = taken.left >= room.left - kSlack && taken.right <= room.right + kSlack;
        // Lines stand above and below a single line's box by design; a wrapped text must not
        // need more lines than its control has room for.
        if (style & DT_WORDBREAK)
            fits = fits && taken.bottom - taken.top <=
                               rc.bottom - rc.top + CQtFontMetrics::LineSpacing(font, pixelSize) / 3;
        if (!fits) {
            std::ostringstream out;
            out << "\"" << text << "\" needs " << taken.right - taken.left << "x" << taken.bottom - taken.top
                << ", has " << room.right - room.left << "x" << rc.bottom - rc.top << " at " << rc.left << ","
                << rc.top;
            m_misfits.insert(out.str());
        }
    }

    const std::set<std::string>& Misfits() const { return m_misfits; }

private:
    const std::set<std::string>& m_keys;
    std::vector<RECT> m_clips;
    std::set<std::string> m_misfits;
};

template <typename Visit>
void ForEachVisible(CControlUI* control, const Visit& visit)
{
    if (!control || !control->IsVisible())
        return;
    visit(control);
    if (control->GetInterface("Combo"))
        return;
    if (auto* container = dynamic_cast<CContainerUI*>(control))
        for (int i = 0; i < container->GetCount(); ++i)
            ForEachVisible(container->GetItemAt(i), visit);
}

class TextFit : public AppTest {
protected:
    TextFit()
    {
        EnsureFontDatabase();
        host.SetFontMetrics({CQtFontMetrics::MeasureText, CQtFontMetrics::SubstituteFontFace});
        InterfaceFonts::MapFacesToSystemFonts();
    }

    void SwitchLanguage(int index)
    {
        ::SendMessage(window->GetHWND(), LanguageChangedMessage, index, 0);
        host.RunPending();
    }

    // The whole window painted, its misfits noted under where.
    void Check(const std::string& where) { Check(*window, where); }
    void Check(WindowImplBase& shown, const std::string& where)
    {
        host.RunPending();
        FitCheckingPainter painter(keys);
        shown.Paint(&painter, shown.GetClientRect());
        Note(where, painter);
    }

    // Each entry of each visible combo shown in it in turn; the selection is put back after.
    void CheckComboEntries(const std::string& where) { CheckComboEntries(*window, where); }
    void CheckComboEntries(WindowImplBase& shown, const std::string& where)
    {
        std::vector<CComboUI*> combos;
        ForEachVisible(shown.GetPaintManager().GetRoot(), [&](CControlUI* control) {
            if (auto* combo = static_cast<CComboUI*>(control->GetInterface("Combo")))
                combos.push_back(combo);
        });
        for (CComboUI* combo : combos) {
            FitCheckingPainter painter(keys);
            int chosen = combo->GetCurSel();
            for (int i = 0; i < combo->GetCount(); ++i) {
                combo->SelectItem(i, false, false);
                combo->DoPaint(&painter, combo->GetPos(), nullptr);
            }
            combo->SelectItem(chosen, false, false);
            Note(where + " combo " + combo->GetName(), painter);
        }
    }

    // The visible options of a group whose name ends in suffix, in skin order.
    std::vector<COptionUI*> OptionsOfGroups(const std::string& suffix)
    {
        std::vector<COptionUI*> options;
        ForEachVisible(window->GetPaintManager().GetRoot(), [&](CControlUI* control) {
            auto* option = static_cast<COptionUI*>(control->GetInterface("Option"));
            const std::string group = option ? option->GetGroup() : "";
            if (group.size() > suffix.size() && group.compare(group.size() - suffix.size(), suffix.size(), suffix) == 0)
                options.push_back(option);
        });
        return options;
    }

    void Choose(COptionUI* option)
    {
        option->Selected(true);
        host.RunPending();
    }

    // Every tab of the selected product's page, every part of a tab that has parts, and every
    // panel a choice of effect or key function brings up.
    void CheckPages(const std::string& where)
    {
        for (COptionUI* tab : OptionsOfGroups("_function_tab")) {
            Choose(tab);
            const std::string page = where + " / " + tab->GetText();
            Check(page);
            CheckComboEntries(page);
            for (COptionUI* part : OptionsOfGroups("_settings_part")) {
                Choose(part);
                Check(page + " / " + part->GetText());
                CheckComboEntries(page + " / " + part->GetText());
            }
            for (const char* chooser : {"light_combo_modeSelect", "keyset_function_combo"})
                CheckEveryChoice(chooser, page);
        }
    }

    // Each entry of a visible combo chosen as the user would; the page painted for each.
    void CheckEveryChoice(const char* name, const std::string& page)
    {
        CComboUI* combo = nullptr;
        ForEachVisible(window->GetPaintManager().GetRoot(), [&](CControlUI* control) {
            if (control->GetName() == name)
                combo = static_cast<CComboUI*>(control->GetInterface("Combo"));
        });
        if (!combo)
            return;
        const int chosen = combo->GetCurSel();
        for (int i = 0; i < combo->GetCount(); ++i) {
            combo->SelectItem(i);
            host.RunPending();
            Check(page + " / " + combo->GetText());
        }
        combo->SelectItem(chosen);
        host.RunPending();
    }

    void ExpectEverythingFits()
    {
        std::ostringstream report;
        for (const std::string& misfit : misfits)
            report << "\n  " << misfit;
        EXPECT_TRUE(misfits.empty()) << misfits.size() << " texts do not fit:" << report.str();
    }

    void Note(const std::string& where, const FitCheckingPainter& painter)
    {
        for (const std::string& misfit : painter.Misfits())
            misfits.insert(where + ": " + misfit);
    }

    const std::set<std::string> keys = LanguageKeys();
    std::set<std::string> misfits;
};

// On a large screen (the window at DPI 144) and on a 1366 x 768 one (DPI 96): hinting and
// rounding differ between the two, so the panels of each effect and key function are painted on
// both.
TEST_F(TextFit, EveryPageOfEveryProductFitsInEveryLanguage)
{
    for (const RECT& screen : {RECT{0, 0, 1920, 1080}, RECT{0, 0, 1366, 768}}) {
        host.SetMonitorRect(screen);
        Open();
        window->SetSimulatedDevices(sim);
        for (const char* product : {"mouse", "pad", "headset", "keyboard"}) {
            sim->Plug(product);
            ScanOnce();
        }
        host.Advance(600);
        // The channel's pauses between packets are the device's; the simulated one needs none.
        for (COrlithUSBDevice* device : window->Devices().AllDevices())
            device->Channel().SetSleepFunction([](int) {});
        const std::string size = std::to_string(screen.right) + "x" + std::to_string(screen.bottom) + " ";
        const std::vector<LanguageEntry> languages = window->Languages().List().Entries();
        ASSERT_GE(languages.size(), 3u);
        std::set<std::string> productsSeen;
        for (size_t language = 0; language < languages.size(); ++language) {
            SwitchLanguage(int(language));
            for (int t = 0; t < window->Devices().TileCount(); ++t) {
                CDeviceOptionUI* tile = window->Devices().TileAt(t);
                if (!tile->IsPresent())
                    continue;
                tile->SetDeviceSelected(true);
                host.RunPending();
                productsSeen.insert(tile->Device()->GetName());
                CheckPages(size + languages[language].file + " " + tile->Device()->GetName());
            }
        }
        // A product whose page was never shown would pass unseen.
        EXPECT_EQ(productsSeen.size(), 4u) << size;
        window->DestroyWindow();
        window.reset();
    }
    ExpectEverythingFits();
}

// A mouse firmware row and the program's row, as the update list shows them.
std::vector<UpdateEntry> UpdateRows()
{
    UpdateEntry mouse;
    mouse.hexVersion = true;
    mouse.versionNumber = 0x0102;
    mouse.component = "QZ20M31B";
    mouse.displayName = "MS";
    UpdateEntry program;
    program.versionNumber = 100;
    program.component = "ALL";
    program.displayName = "AP";
    program.versionText = "V0100";
    return {mouse, program};
}

// The settings window (with its list of languages), the about window and every message box.
TEST_F(TextFit, AuxiliaryWindowsAndMessageBoxesFitInEveryLanguage)
{
    Open();
    const std::vector<LanguageEntry> languages = window->Languages().List().Entries();
    const char* const messages[] = {
        "message_text_2",  "message_text_4",  "message_text_5",  "message_text_6",  "message_text_7",
        "message_text_16", "message_text_22", "message_text_25", "message_text_26", "message_text_26_1",
        "message_text_27", "message_text_28", "message_text_29", "message_text_30", "message_text_32",
        "message_text_33", "message_text_34", "message_text_35", "message_text_36", "message_text_37",
        "message_text_38", "message_text_39", "UpdateTiShiText", "UpdaterMissingText", "UpdaterFailedText",
        "shoot_import_invalid_text", "shoot_file_not_written_text", "shoot_upload_failed_text",
        "macro_record_focus_only_text",
    };
    for (size_t language = 0; language < languages.size(); ++language) {
        SwitchLanguage(int(language));
        const std::string where = languages[language].file;

        CSetWnd settings;
        settings.SetLanguageIndex(int(language));
        settings.SetUpdateEntries(UpdateRows());
        settings.Create(window->GetHWND(), "SetWnd", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, CSetWnd::kWidth,
                        CSetWnd::kHeight);
        settings.SetDpi(window->Dpi());
        settings.ShowWindow(true);
        host.RunUntil([&] { return settings.RowCount() == 2; });
        Check(settings, where + " settings");
        CheckComboEntries(settings, where + " settings");
        settings.DestroyWindow();

        CAboutWnd about;
        about.Create(window->GetHWND(), "  ", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, CAboutWnd::kWidth, CAboutWnd::kHeight);
        about.GetPaintManager().SetDPI(window->Dpi());
        about.ShowWindow(true);
        Check(about, where + " about");
        about.DestroyWindow();

        for (const char* message : messages) {
            auto* box = new CMsgWnd;
            ASSERT_TRUE(box->Create(window->GetHWND(), "msgwnd", WS_POPUP, WS_EX_TOOLWINDOW));
            box->SetMessageText(message, true);
            box->SetDpi(window->Dpi());
            box->SetButtons(kMessageQuestion);
            box->ShowWindow(true);
            Check(*box, where + " message box " + message);
            box->DestroyWindow(); // deletes the box
        }
    }
    ExpectEverythingFits();
}

} // namespace
