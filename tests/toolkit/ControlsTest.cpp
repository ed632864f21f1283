/*
 * Checks the toolkit's controls end to end: each test opens a window from an inline XML skin,
 * drives it with synthetic clicks, drags and keys, and reads back control state, the notifications
 * collected as "type:name" notes, and what the fixture's host reports. TakeNotes is called with
 * its result ignored to drain earlier traffic, so the next comparison sees only the step being
 * measured. host.RunPending is called after steps that open, close or change windows and before
 * their effects are read. Every test destroys its window at the end, and the pixel expectations
 * follow from the sizes written in each skin.
 */
#include "ToolkitFixture.h"

#include "toolkit/ColorPaletteUI.h"
#include "toolkit/ComboUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/ListLabelElementUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/LabelUI.h"
#include "toolkit/MenuWnd.h"
#include "toolkit/OptionUI.h"
#include "toolkit/SliderUI.h"
#include "toolkit/TabLayoutUI.h"
#include "toolkit/headless/RecordingPainter.h"

namespace {

using ControlsTest = ToolkitTest;
using Notes = std::vector<std::string>;

// Grouped options act as tab headers: bindtablayoutname and bindtabindex tie each option to a page
// of "pages", so selecting an option switches the page shown there.
TEST_F(ControlsTest, OptionGroupSwitchesTheBoundTabPage)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <HorizontalLayout height="30">
          <Option name="tab_a" group="tabs" selected="true" bindtablayoutname="pages" bindtabindex="0"/>
          <Option name="tab_b" group="tabs" bindtablayoutname="pages" bindtabindex="1"/>
          <CheckBox name="check"/>
        </HorizontalLayout>
        <TabLayout name="pages"><Label name="page_a"/><Label name="page_b"/></TabLayout>
        <TabLayout name="second" selectedid="1"><Label/><Label/></TabLayout>
    </VerticalLayout></Window>)");
    auto* pages = window->FindAs<CTabLayoutUI>("pages");
    auto* a = window->FindAs<COptionUI>("tab_a");
    auto* b = window->FindAs<COptionUI>("tab_b");
    EXPECT_EQ(pages->GetCurSel(), 0);
    // No option is bound to "second", so its index 1 can only come from the selectedid attribute
    // in the skin.
    EXPECT_EQ(window->FindAs<CTabLayoutUI>("second")->GetCurSel(), 1);
    synthetic::Click(b);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(pages->GetCurSel(), 1);
    EXPECT_FALSE(window->Find("page_a")->IsVisible());
    EXPECT_TRUE(window->Find("page_b")->IsVisible());
    synthetic::Click(b);
    EXPECT_TRUE(b->IsSelected()) << "a grouped option stays selected when clicked again";

    // Drains the notes left by the clicks above, so the empty result below belongs to Selected
    // alone.
    window->TakeNotes();
    // The false second argument asks for no notification, yet the bound tab layout still follows
    // and goes back to page 0.
    a->Selected(true, false);
    EXPECT_EQ(window->TakeNotes(), Notes{}) << "no event when the caller asks for none";
    EXPECT_EQ(pages->GetCurSel(), 0);

    auto* check = window->FindAs<COptionUI>("check");
    // Two clicks on the ungrouped check box turn it on and then off again, unlike the grouped
    // option above.
    synthetic::Click(check);
    synthetic::Click(check);
    EXPECT_FALSE(check->IsSelected()) << "an option without group toggles";
    window->DestroyWindow();
}

// A page added behind the shown one (a product's page built ahead of its arrival) leaves the
// screen alone; selected, it is laid out and painted.
TEST_F(ControlsTest, APageAddedBehindTheShownOneRepaintsNothing)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <TabLayout name="pages"><Label name="page_a"/></TabLayout>
        <Label name="below" height="30"/>
    </VerticalLayout></Window>)");
    auto* pages = window->FindAs<CTabLayoutUI>("pages");
    CControlUI* shown = window->Find("page_a");
    auto* behind = new CLabelUI;
    auto* before = new CLabelUI;
    // Drains the area invalidated while the window opened, so the zero below counts only what the
    // two adds caused.
    host.TakeInvalidatedArea();
    ASSERT_TRUE(pages->Add(behind));
    // Inserting at index 0 pushes the shown page from index 0 to index 1, which is why the current
    // selection is expected to read 1.
    ASSERT_TRUE(pages->AddAt(before, 0));
    // Runs any work the adds queued before the invalidated area is read, so deferred repaints
    // would be counted too.
    host.RunPending();
    EXPECT_EQ(host.TakeInvalidatedArea(), 0);
    EXPECT_EQ(pages->GetCurSel(), 1) << "the shown page moved up by one";
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(behind->IsVisible());
    EXPECT_FALSE(before->IsVisible());

    ASSERT_TRUE(pages->SelectItem(behind));
    host.RunPending();
    EXPECT_GT(host.TakeInvalidatedArea(), 0);
    EXPECT_TRUE(behind->IsVisible());
    EXPECT_FALSE(shown->IsVisible());
    // The newly shown page must take the tab layout's full width, so selecting it also triggers a
    // layout.
    EXPECT_EQ(behind->GetPos().right - behind->GetPos().left, pages->GetPos().right - pages->GetPos().left)
        << "laid out when shown";
    window->DestroyWindow();
}

TEST_F(ControlsTest, DisablingAContainerKeepsTheChildrensOwnState)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <HorizontalLayout name="panel" height="30"><Button name="on"/><Button name="off" enabled="false"/></HorizontalLayout>
    </VerticalLayout></Window>)");
    CControlUI* panel = window->Find("panel");
    // "on" has no enabled attribute of its own but reads as disabled while its container is.
    panel->SetEnabled(false);
    EXPECT_FALSE(window->Find("on")->IsEnabled());
    window->TakeNotes();
    synthetic::Click(window->Find("on"));
    Notes notes = window->TakeNotes();
    // A click on a child of a disabled container must produce no click note.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "click:on"), 0);
    panel->SetEnabled(true);
    EXPECT_TRUE(window->Find("on")->IsEnabled());
    EXPECT_FALSE(window->Find("off")->IsEnabled()) << "a child disabled on its own stays disabled";
    window->DestroyWindow();
}

TEST_F(ControlsTest, SliderDragSendsMoveValuesThenTheFinalValue)
{
    // The zero inset puts the slider at x = 0. Its 214 px width less the 14 px thumb leaves 200 px
    // of travel for 100 steps, which gives the formula below.
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root" inset="0,0,0,0">
        <Slider name="DPI_slider_3" width="214" height="20" min="0" max="100" value="0" thumbsize="14,14"/>
    </VerticalLayout></Window>)");
    auto* slider = window->FindAs<CSliderUI>("DPI_slider_3");
    window->TakeNotes();
    std::vector<int> values;
    // Records the slider's value at the moment each notification goes out, not after the drag.
    window->onNotify = [&](TNotifyUI&) { values.push_back(slider->GetValue()); };
    // Travel is 200 px for 100 steps: the thumb centre at x = 7 + 2 * value.
    synthetic::Drag(window.get(), POINT{7, 10}, POINT{107, 10}, 2);
    // The press sends setfocus, each of the two drag steps sends movevaluechanged, and the release
    // sends one valuechanged.
    EXPECT_EQ(window->TakeNotes(), (Notes{"setfocus:DPI_slider_3", "movevaluechanged:DPI_slider_3",
                                          "movevaluechanged:DPI_slider_3", "valuechanged:DPI_slider_3"}));
    // The setfocus note sees 0. The midpoint x = 57 gives (57 - 7) / 2 = 25, and x = 107 gives 50,
    // which the final valuechanged repeats.
    EXPECT_EQ(values, (std::vector<int>{0, 25, 50, 50}));
    synthetic::Drag(window.get(), POINT{107, 10}, POINT{900, 10}, 1);
    EXPECT_EQ(slider->GetValue(), 100) << "a drag past the end stops at the maximum";
    // Values below min are clamped to it.
    slider->SetValue(-5);
    EXPECT_EQ(slider->GetValue(), 0);
    window->TakeNotes();
    slider->SetValue(40);
    EXPECT_EQ(window->TakeNotes(), Notes{}) << "setting the value sends nothing";
    window->DestroyWindow();
}

TEST_F(ControlsTest, TabReachesSlidersThatKeysMoveAndShowsTheFocusRingOnlyForTheKeyboard)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <Button name="btn" height="30" focusbordercolor="#FF2EC5FF"/>
        <Slider name="slider" height="20" min="0" max="10" value="5" step="2" focusbordercolor="#FF2EC5FF"/>
    </VerticalLayout></Window>)");
    CControlUI* button = window->Find("btn");
    auto* slider = window->FindAs<CSliderUI>("slider");
    // Paints the control into a recording painter and looks for a DrawRect in the skin's
    // focusbordercolor #FF2EC5FF, i.e. the focus ring.
    auto ringed = [&](CControlUI* control) {
        CRecordingPainter painter;
        control->DoPaint(&painter, window->GetClientRect());
        auto rects = painter.Of(CRecordingPainter::Op::DrawRect);
        return std::any_of(rects.begin(), rects.end(), [](const auto& call) { return call.color == 0xFF2EC5FFu; });
    };
    synthetic::Click(button);
    EXPECT_FALSE(ringed(button)) << "a click focuses without a ring";
    // Tab from the focused button moves the focus to the slider, the next control in the layout.
    synthetic::PressKey(window.get(), VK_TAB);
    ASSERT_EQ(window->GetPaintManager().GetFocus(), slider);
    EXPECT_TRUE(ringed(slider));
    EXPECT_FALSE(ringed(button));

    window->TakeNotes();
    std::vector<int> values;
    // With step 2 on 0..10 starting at 5: Right gives 7, Left 5, Left 3, End 10, Up stays 10, Home
    // 0, and Down stays 0.
    for (UINT key : {VK_RIGHT, VK_LEFT, VK_LEFT, VK_END, VK_UP, VK_HOME, VK_DOWN}) {
        synthetic::PressKey(window.get(), key);
        values.push_back(slider->GetValue());
    }
    EXPECT_EQ(values, (std::vector<int>{7, 5, 3, 10, 10, 0, 0}));
    // Five keys changed the value (to 7, 5, 3, 10 and 0), while Up and Down hit the limits and
    // sent nothing.
    EXPECT_EQ(window->TakeNotes(), Notes(5, "valuechanged:slider")) << "nothing when the value stays";

    // Shift+Tab moves the focus back to the button, and because it came from the keyboard, the
    // button shows the ring.
    synthetic::PressKey(window.get(), VK_TAB, MK_SHIFT);
    EXPECT_TRUE(ringed(button));
    synthetic::Click(button);
    EXPECT_FALSE(ringed(button)) << "the mouse hides the ring again";
    window->DestroyWindow();
}

TEST_F(ControlsTest, ComboSelectsWithOrWithoutEventAndThroughItsDropDown)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <Combo name="combo" height="30">
          <ListLabelElement text="Off" userdata="0"/>
          <ListLabelElement text="1 min" userdata="60"/>
          <ListLabelElement text="5 min" userdata="300" selected="true"/>
        </Combo>
    </VerticalLayout></Window>)");
    auto* combo = window->FindAs<CComboUI>("combo");
    // The initial selection comes from the selected="true" row in the skin.
    EXPECT_EQ(combo->GetCurSel(), 2) << "the row marked selected in the skin";
    window->TakeNotes();
    // The value 99 marks "not reported", so a missing itemselect shows up as a mismatch below.
    WPARAM newIndex = 99;
    LPARAM oldIndex = 99;
    window->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == "itemselect") {
            newIndex = msg.wParam;
            oldIndex = msg.lParam;
        }
    };
    // With both flags false, the selection and the shown text change, but no note is sent.
    combo->SelectItem1(1, false, false);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetText(), "1 min");
    EXPECT_EQ(window->TakeNotes(), Notes{});
    // The userdata attribute is kept as a string on the row.
    EXPECT_EQ(combo->GetItemAt(combo->GetCurSel())->GetUserData(), "60");

    synthetic::Click(combo);
    host.RunPending();
    ASSERT_TRUE(combo->IsDropped());
    // The open drop-down counts as a second window beside the test window.
    EXPECT_EQ(host.OpenWindowCount(), 2);
    auto* third = static_cast<CListLabelElementUI*>(combo->GetItemAt(2));
    // A click on a row inside the drop-down selects it and closes the drop-down window.
    synthetic::Click(third);
    host.RunPending();
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_EQ(host.OpenWindowCount(), 1);
    EXPECT_EQ(combo->GetCurSel(), 2);
    // itemselect carries the new index in wParam and the previous one (1, set above) in lParam.
    EXPECT_EQ(newIndex, 2u);
    EXPECT_EQ(oldIndex, 1);
    Notes notes = window->TakeNotes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "itemselect:combo"), 1);
    // The rows are shown inside the drop-down while it is open, and must be owned by the main
    // window's paint manager again once it closes.
    EXPECT_EQ(combo->GetItemAt(2)->GetManager(), &window->GetPaintManager()) << "rows return from the drop-down";
    window->DestroyWindow();
}

// A hidden row keeps its index but leaves no gap at the foot of the drop-down.
TEST_F(ControlsTest, ComboDropDownIsAsTallAsItsShownRows)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <Combo name="combo" height="30" itemheight="30" dropboxsize="0,400">
          <ListLabelElement text="Wave"/>
          <ListLabelElement text="Custom" visible="false"/>
          <ListLabelElement text="Off"/>
        </Combo>
    </VerticalLayout></Window>)");
    auto* combo = window->FindAs<CComboUI>("combo");
    synthetic::Click(combo);
    host.RunPending();
    ASSERT_TRUE(combo->IsDropped());
    // While the combo is dropped, a row's manager is the drop-down window's own, so this reads the
    // drop-down's rectangle.
    const RECT drop = combo->GetItemAt(0)->GetManager()->GetWindow()->GetWindowRect();
    // Only "Wave" and "Off" are visible: two 30 px rows plus 4 px beyond them. The 400 in
    // dropboxsize is only an upper bound.
    EXPECT_EQ(drop.bottom - drop.top, 2 * 30 + 4);
    combo->CloseDrop();
    window->DestroyWindow();
}

// The list opens flush under its combo, and above it where the screen ends below.
TEST_F(ControlsTest, ComboDropDownOpensUnderItsComboOrAboveWithoutRoomBelow)
{
    // The 200 px top inset pushes the combo down the window, so a short monitor can cut off the
    // space below it.
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root" inset="0,200,0,0">
        <Combo name="combo" height="30" itemheight="30" dropboxsize="0,400">
          <ListLabelElement text="Wave"/>
          <ListLabelElement text="Off"/>
        </Combo>
    </VerticalLayout></Window>)");
    auto* combo = window->FindAs<CComboUI>("combo");
    const RECT frame = window->GetWindowRect();
    const RECT rc = combo->GetPos();
    for (bool roomBelow : {true, false}) {
        SCOPED_TRACE(roomBelow ? "room below" : "no room below");
        // In the second round, the monitor ends 40 px below the combo's bottom in screen
        // coordinates, too little for two 30 px rows, so the list must open above.
        host.SetMonitorRect(RECT{0, 0, 1920, roomBelow ? 1080 : frame.top + rc.bottom + 40});
        synthetic::Click(combo);
        host.RunPending();
        ASSERT_TRUE(combo->IsDropped());
        const RECT drop = combo->GetItemAt(0)->GetManager()->GetWindow()->GetWindowRect();
        EXPECT_EQ(drop.left, frame.left + rc.left);
        // Either way, the list keeps a 2 px gap from the combo's edge.
        if (roomBelow)
            EXPECT_EQ(drop.top, frame.top + rc.bottom + 2);
        else
            EXPECT_EQ(drop.bottom, frame.top + rc.top - 2);
        // Closes the drop-down and lets it go away before the next round opens a fresh one under
        // the new monitor size.
        combo->CloseDrop();
        host.RunPending();
    }
    window->DestroyWindow();
}

TEST_F(ControlsTest, EditKeepsNumbersLengthAndRange)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <Edit name="DPI_edit_1" height="30" numberonly="true" maxchar="5" range="100,26000"/>
        <Edit name="name" height="30" maxchar="4"/>
    </VerticalLayout></Window>)");
    auto* dpi = window->FindAs<CEditUI>("DPI_edit_1");
    auto* name = window->FindAs<CEditUI>("name");
    synthetic::Click(dpi);
    // Only the digits 4, 0, 0, 0, 0 get through, and maxchar 5 is reached exactly at "40000".
    synthetic::Type(window.get(), "4a0-0x00");
    EXPECT_EQ(dpi->GetText(), "40000") << "digits only, at most five";
    synthetic::PressKey(window.get(), VK_BACK);
    EXPECT_EQ(dpi->GetText(), "4000");
    window->TakeNotes();
    synthetic::PressKey(window.get(), VK_RETURN);
    // Enter sends return and then gives up focus, which applies the edit.
    EXPECT_EQ(window->TakeNotes(), (Notes{"return:DPI_edit_1", "killfocus:DPI_edit_1"})) << "Enter applies the edit";
    synthetic::Click(dpi);
    synthetic::PressKey(window.get(), VK_END);
    // Typing at the end gives "40000", above the 26000 maximum of the range.
    synthetic::Type(window.get(), "0");
    CDuiString atKillFocus;
    window->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == "killfocus")
            atKillFocus = msg.pSender->GetText();
    };
    synthetic::Click(name);
    EXPECT_EQ(atKillFocus, "26000") << "clamped into the range before killfocus goes out";
    // "Grüße" is five characters but more bytes in UTF-8. maxchar 4 keeps four characters.
    synthetic::Type(window.get(), "Grüße");
    EXPECT_EQ(name->GetText(), "Grüß") << "the length counts characters, not bytes";
    window->DestroyWindow();
}

TEST_F(ControlsTest, ListSelectsClicksAndActivatesRows)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <List name="macro_name_list" itemheight="20">
          <ListLabelElement name="m0" text="first"/>
          <ListLabelElement name="m1" text="second"/>
        </List>
    </VerticalLayout></Window>)");
    auto* list = window->FindAs<CListUI>("macro_name_list");
    window->TakeNotes();
    // A single click sends itemclick from the row and itemselect from the list.
    synthetic::Click(window->Find("m1"));
    Notes notes = window->TakeNotes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "itemclick:m1"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "itemselect:macro_name_list"), notes.end());
    EXPECT_EQ(list->GetCurSel(), 1);
    synthetic::DoubleClick(window->Find("m0"));
    notes = window->TakeNotes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "itemactivate:m0"), notes.end());
    EXPECT_EQ(list->GetCurSel(), 0);

    auto* row = new CListLabelElementUI;
    row->SetText("third");
    // Inserting at index 0 moves the selected row "m0" to index 1, and the selection moves with
    // it.
    list->AddAt(row, 0);
    EXPECT_EQ(list->GetCurSel(), 1) << "the selection follows its row";
    // Removing the selected row leaves nothing selected, and the rows after it are renumbered.
    list->RemoveAt(1);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(static_cast<IListItemUI*>(list->GetItemAt(1)->GetInterface("ListItem"))->GetIndex(), 1);
    window->DestroyWindow();
}

TEST_F(ControlsTest, ColorPaletteRoundTripsAndReportsPicks)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <ColorPalette name="deng_Color_Pallet" width="200" height="160" barheight="12"/>
    </VerticalLayout></Window>)");
    auto* palette = window->FindAs<CColorPaletteUI>("deng_Color_Pallet");
    // Each colour, including pure primaries, white and black, must read back unchanged after being
    // set.
    for (DWORD color : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF336699u, 0xFFFFFFFFu, 0xFF000000u}) {
        palette->SetSelectColor(color);
        EXPECT_EQ(palette->GetSelectColor(), color);
    }
    // Starts from red so that picking black below is a real change and sends colorchanged.
    palette->SetSelectColor(0xFFFF0000);
    window->TakeNotes();
    WPARAM reported = 0;
    window->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == "colorchanged")
            reported = msg.wParam;
    };
    // Bottom-left of the square: no saturation, no brightness.
    synthetic::ClickAt(window.get(), POINT{0, 139});
    EXPECT_EQ(palette->GetSelectColor(), 0xFF000000u);
    // The notification carries the picked ARGB colour in wParam.
    EXPECT_EQ(reported, 0xFF000000u);
    window->DestroyWindow();
}

} // namespace

namespace {

TEST_F(ControlsTest, EditPlacesTheCaretWhereTheNextCharacterGoesAndSelects)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <Edit name="left" height="30" width="200" text="1200 dpi"/>
        <Edit name="centre" height="30" width="200" text="1200" align="center" numberonly="true" range="100,26000"/>
    </VerticalLayout></Window>)");
    auto* left = window->FindAs<CEditUI>("left");
    auto* centre = window->FindAs<CEditUI>("centre");

    synthetic::Click(centre);
    // The click lands at the centre of the centred "1200", so the caret sits after "12".
    EXPECT_EQ(centre->GetCaretPos(), 2) << "the middle of centred text is between its middle characters";
    // Inserting at index 2 gives "12" + "5" + "00" = "12500".
    synthetic::Type(window.get(), "5");
    EXPECT_EQ(centre->GetText(), "12500");

    synthetic::PressKey(window.get(), 'A', MK_CONTROL);
    EXPECT_EQ(centre->GetSel(), std::make_pair(0, 5));
    // "9" is below the range's minimum of 100 but is left alone while the field has focus.
    synthetic::Type(window.get(), "9");
    EXPECT_EQ(centre->GetText(), "9") << "typing replaces the selection";

    synthetic::DoubleClick(left);
    // The double click lands over "dpi", so it selects characters 5 to 8 of "1200 dpi".
    EXPECT_EQ(left->GetSel(), std::make_pair(5, 8)) << "the word under the pointer";
    synthetic::Type(window.get(), "cpi");
    EXPECT_EQ(left->GetText(), "1200 cpi");
    synthetic::PressKey(window.get(), VK_HOME);
    synthetic::PressKey(window.get(), VK_RIGHT, MK_SHIFT);
    // Home and then two Shift+Right presses extend the selection from 0 to 2.
    synthetic::PressKey(window.get(), VK_RIGHT, MK_SHIFT);
    EXPECT_EQ(left->GetSel(), std::make_pair(0, 2));
    // Backspace deletes the selected "12" of "1200 cpi".
    synthetic::PressKey(window.get(), VK_BACK);
    EXPECT_EQ(left->GetText(), "00 cpi");
    window->DestroyWindow();
}

TEST_F(ControlsTest, AnEmptiedNumberFieldStaysEmptyUntilEnterOrTabApplyIt)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <Edit name="dpi" height="30" text="1600" numberonly="true" range="100,26000"/>
        <Button name="btn" height="30"/>
        <Edit name="hidden" height="30" visible="false"/>
        <Edit name="name" height="30"/>
    </VerticalLayout></Window>)");
    auto* dpi = window->FindAs<CEditUI>("dpi");
    // Tab moves the focus on to "btn". Shift+Tab from the first field wraps to the last visible
    // field, "name", skipping "hidden". Enter leaves no control focused, written as "".
    const struct {
        UINT key;
        UINT modifiers;
        const char* focusAfter;
    } cases[] = {{VK_TAB, 0, "btn"}, {VK_TAB, MK_SHIFT, "name"}, {VK_RETURN, 0, ""}};
    for (const auto& c : cases) {
        synthetic::Click(dpi);
        synthetic::PressKey(window.get(), 'A', MK_CONTROL);
        // Select all and then Backspace empties the field. The number is not forced back while it
        // is being edited.
        synthetic::PressKey(window.get(), VK_BACK);
        EXPECT_EQ(dpi->GetText(), "") << "no value is forced in while the user types";
        window->TakeNotes();
        synthetic::PressKey(window.get(), c.key, c.modifiers);
        // Leaving the field applies the empty text, and clamping makes it the minimum, 100.
        EXPECT_EQ(dpi->GetText(), "100") << "applied and clamped when the field is left";
        CControlUI* focus = window->GetPaintManager().GetFocus();
        EXPECT_EQ(focus ? std::string(focus->GetName()) : std::string(), c.focusAfter) << c.key << " " << c.modifiers;
        Notes notes = window->TakeNotes();
        EXPECT_NE(std::find(notes.begin(), notes.end(), "killfocus:dpi"), notes.end());
    }
    synthetic::Click(dpi);
    synthetic::PressKey(window.get(), VK_TAB);
    // From "dpi", the first Tab reaches "btn", and the second skips "hidden" to reach "name".
    synthetic::PressKey(window.get(), VK_TAB);
    EXPECT_EQ(window->GetPaintManager().GetFocus(), window->Find("name")) << "hidden controls are skipped";
    synthetic::PressKey(window.get(), VK_TAB);
    EXPECT_EQ(window->GetPaintManager().GetFocus(), dpi) << "the order wraps around";
    // All three characters of "100" are selected.
    EXPECT_EQ(dpi->GetSel(), std::make_pair(0, 3)) << "arriving by Tab selects the text";
    window->DestroyWindow();
}

TEST_F(ControlsTest, MenusStayInsideTheScreenWhereverTheirPointIs)
{
    // Two 34 px items plus the 4 px top and bottom insets make a menu 76 px tall and 180 px wide,
    // which gives the cases below: 1590 - 180 = 1410 and 990 - 76 = 914.
    WriteSkin("menu.xml", R"(<Menu width="180" itemheight="34" inset="1,4,1,4">
        <MenuElement name="show" text="show"/><MenuElement name="exit" text="exit"/></Menu>)");
    auto window = OpenWindow(R"(<Window><Control name="root"/></Window>)");
    host.SetMonitorRect(RECT{0, 0, 1600, 1000});
    const struct {
        POINT at;
        POINT topLeft;
    } cases[] = {
        {{100, 100}, {100, 100}},   // free room: left-top at the point
        {{1590, 990}, {1410, 914}}, // tray at the bottom right: opens up and to the left
        {{1590, 10}, {1410, 10}},   // tray at the top right
        {{5, 990}, {5, 914}},       // tray at the bottom left
    };
    for (const auto& c : cases) {
        CMenuWnd* menu = CMenuWnd::CreateMenu(nullptr, "menu.xml", c.at, &window->GetPaintManager());
        ASSERT_TRUE(menu);
        host.RunPending();
        RECT rc = menu->GetWindowRect();
        EXPECT_EQ(rc.left, c.topLeft.x) << c.at.x << "," << c.at.y;
        EXPECT_EQ(rc.top, c.topLeft.y) << c.at.x << "," << c.at.y;
        EXPECT_LE(rc.right, 1600);
        EXPECT_LE(rc.bottom, 1000);
        // Closes every menu and flushes the closing before the next case opens a new one.
        CMenuWnd::CloseAllMenus();
        host.RunPending();
    }
    window->DestroyWindow();
}

} // namespace

namespace {

// Three 28 px rows make 84 px, so the 88 px set in dropboxsize holds all of them. The test checks
// that the box keeps that height and that the last row stays whole inside it.
TEST_F(ControlsTest, ADropDownSizedForItsRowsShowsEveryRowWhole)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <Combo name="logo" height="28" dropboxsize="0,88">
          <ListLabelElement text="Off" height="28"/><ListLabelElement text="Static" height="28"/>
          <ListLabelElement text="Breathing" height="28"/>
        </Combo>
    </VerticalLayout></Window>)");
    auto* combo = window->FindAs<CComboUI>("logo");
    synthetic::Click(combo);
    host.RunPending();
    ASSERT_TRUE(combo->IsDropped());
    CControlUI* last = combo->GetItemAt(2);
    // The client rectangle of the drop-down window, reached through the row's manager while the
    // combo is dropped.
    const RECT box = last->GetManager()->GetWindow()->GetClientRect();
    EXPECT_EQ(box.bottom - box.top, 88) << "the rows' own height, not the list's default";
    EXPECT_LE(last->GetPos().bottom, box.bottom);
    EXPECT_EQ(last->GetPos().bottom - last->GetPos().top, 28);
    window->DestroyWindow();
}

} // namespace
