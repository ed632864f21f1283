/*
 * Tests the custom controls in the headless toolkit. Each test loads a skin written as XML into a
 * window from the fixture and drives it with synthetic mouse and keyboard input. It then checks
 * one of three things: the notes taken from the window, the controls' own state, or the draw calls
 * a recording painter captured. The fixture constructor registers the custom classes with the
 * control factory so the skins below can create them. Paint renders one control alone into a new
 * painter and hands back the recorded calls, which tests filter by operation.
 */
#include "ToolkitFixture.h"

#include "toolkit/ControlFactory.h"
#include "toolkit/ListUI.h"
#include "toolkit/custom/AudioRecordUI.h"
#include "toolkit/custom/CircleProgressUI.h"
#include "toolkit/custom/ComboEditContainerElementUI.h"
#include "toolkit/custom/DeviceKeyButtonUI.h"
#include "toolkit/custom/HandImgButtonUI.h"
#include "toolkit/custom/HandImgSelectButtonUI.h"
#include "toolkit/custom/SelectPanelUI.h"
#include "toolkit/headless/RecordingPainter.h"

namespace {

using Notes = std::vector<std::string>;
using Op = CRecordingPainter::Op;

class CustomControlsTest : public ToolkitTest {
protected:
    CustomControlsTest()
    {
        CControlFactory* factory = CControlFactory::GetInstance();
        factory->RegistControl("CCircleProgressUI", [] { return new CCircleProgressUI; });
        factory->RegistControl("CSelectPanelUI", [] { return new CSelectPanelUI; });
        factory->RegistControl("CDeviceKeyButtonUI", [] { return new CDeviceKeyButtonUI; });
        factory->RegistControl("CHandImgButtonUI", [] { return new CHandImgButtonUI; });
        factory->RegistControl("CHandImgSelectButtonUI", [] { return new CHandImgSelectButtonUI; });
        factory->RegistControl("CAudioRecordUI", [] { return new CAudioRecordUI; });
        factory->RegistControl("CComboEditContainerElementUI", [] { return new CComboEditContainerElementUI; });
    }

    // Paints over the window's whole client rectangle rather than the control's own, so the
    // rectangles recorded are compared against the control's GetPos directly.
    std::vector<CRecordingPainter::Call> Paint(RecordingWindow& window, CControlUI* control)
    {
        CRecordingPainter painter;
        control->DoPaint(&painter, window.GetClientRect());
        return painter.calls;
    }
};

TEST_F(CustomControlsTest, RubberBandSelectsOnlyTouchedDirectKeyButtons)
{
    auto window = OpenWindow(R"(<Window><SelectPanel name="device_key_light">
        <DeviceKeyButton name="k1" float="true" pos="10,10,30,30"/>
        <DeviceKeyButton name="k2" float="true" pos="100,10,120,30"/>
        <Button name="plain" float="true" pos="10,100,30,120"/>
        <Container name="nest" float="true" pos="200,200,260,260">
          <DeviceKeyButton name="nested"/>
        </Container>
    </SelectPanel></Window>)");
    // Looks each key up again on every use instead of holding pointers across the drags.
    auto key = [&](const char* name) { return window->FindAs<CDeviceKeyButtonUI>(name); };
    // The nested key starts selected so every drag can show that a key not directly under the
    // panel is left alone.
    key("nested")->SetKeySelected(true);
    // Drops the notes from loading and from the selection above, so each drag's notes are compared
    // alone.
    window->TakeNotes();

    // Each drag sets every direct key to whether the rectangle touches it, whichever corner it
    // starts from. The first covers only k1. The second runs backwards over both keys. The third
    // has zero height, so it touches nothing and both keys go dark. Each drag still ends with
    // exactly one click_select_end note.
    struct Drag {
        POINT from, to;
        bool k1, k2;
        Notes notes;
    } drags[] = {
        {{5, 5}, {50, 300}, true, false, {"click_select_end:device_key_light"}},
        {{300, 290}, {5, 5}, true, true, {"click_select_end:device_key_light"}},
        {{5, 20}, {300, 20}, false, false, {"click_select_end:device_key_light"}}, // a line: empty rectangle
    };
    for (const Drag& d : drags) {
        synthetic::Drag(window.get(), d.from, d.to, 3);
        EXPECT_EQ(key("k1")->IsKeySelected(), d.k1) << d.to.x;
        EXPECT_EQ(key("k2")->IsKeySelected(), d.k2) << d.to.x;
        EXPECT_TRUE(key("nested")->IsKeySelected()) << "only direct children are touched";
        Notes notes = window->TakeNotes();
        // Focus notes depend on where the press lands, so they are removed before the comparison.
        notes.erase(std::remove_if(notes.begin(), notes.end(), [](const std::string& n) { return n.find("focus") != std::string::npos; }),
                    notes.end());
        EXPECT_EQ(notes, d.notes);
    }
    // The last drag cleared k1, so it is selected again by hand to show that a click with no move
    // keeps it.
    key("k1")->SetKeySelected(true);
    synthetic::ClickAt(window.get(), POINT{300, 290});
    EXPECT_TRUE(key("k1")->IsKeySelected()) << "a press and release without a move changes nothing";
    Notes notes = window->TakeNotes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "click_select_end:device_key_light"), 0);
    window->DestroyWindow();
}

TEST_F(CustomControlsTest, CircleProgressRingFromEmptyToFull)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout>
        <CircleProgress name="ring" width="100" height="100" min="0" max="200" bkcolor="#FF202020" forecolor="#FF00FF00"/>
    </VerticalLayout></Window>)");
    auto* ring = window->FindAs<CCircleProgressUI>("ring");
    // SetAllDPI applies to every manager, so the DPI is set back to 96 at the end to keep later
    // tests unaffected. RunPending lets the work queued by the change run before painting.
    CPaintManagerUI::SetAllDPI(144);
    host.RunPending();
    struct Case {
        int value;
        float sweep;
    } cases[] = {{0, 0}, {50, 90}, {199, 358}, {200, 360}};
    for (const Case& c : cases) {
        ring->SetValue(c.value);
        auto calls = Paint(*window, ring);
        std::vector<CRecordingPainter::Call> pies, holes;
        for (const auto& call : calls) {
            if (call.op == Op::Pie)
                pies.push_back(call);
            if (call.op == Op::Ellipse)
                holes.push_back(call);
        }
        // Each paint holds exactly two pies, the full background disc and the value arc, plus one
        // white ellipse that cuts out the middle to leave a ring.
        ASSERT_EQ(pies.size(), 2u);
        EXPECT_EQ(pies[0].sweep, 360) << "background disc";
        EXPECT_EQ(pies[0].color, 0xFF202020u);
        EXPECT_EQ(pies[1].start, 90) << "the arc starts at the bottom";
        EXPECT_EQ(pies[1].sweep, c.sweep) << c.value;
        EXPECT_EQ(pies[1].color, 0xFF00FF00u);
        ASSERT_EQ(holes.size(), 1u);
        const RECT& rc = ring->GetPos();
        EXPECT_EQ(holes[0].rc, (RECT{rc.left + 10, rc.top + 10, rc.right - 10, rc.bottom - 10})) << "10 px at any DPI";
        EXPECT_EQ(holes[0].color, 0xFFFFFFFFu);
    }
    // With min raised to max the range is empty, and the test expects no sweep at all rather than
    // a division by zero.
    ring->SetMinValue(200);
    EXPECT_EQ(ring->SweepDegrees(), 0) << "an empty range draws no arc";
    CPaintManagerUI::SetAllDPI(96);
    window->DestroyWindow();
}

TEST_F(CustomControlsTest, AudioRecordBarsStandTwoPixelsApart)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout>
        <AudioRecord name="rec" width="10" height="100"/>
    </VerticalLayout></Window>)");
    auto* rec = window->FindAs<CAudioRecordUI>("rec");
    // Sample i is drawn one pixel wide at left + 2*i. 8192 fills the whole height down to
    // bottom-1, and 4096 starts halfway at top+50. The zero and negative samples add no black bar.
    const int32_t samples[] = {8192, 0, 4096, 0, -300};
    rec->SetSamples(samples, 5);
    auto calls = Paint(*window, rec);
    std::vector<RECT> bars;
    for (const auto& call : calls)
        if (call.op == Op::FillRect && call.color == 0xFF000000)
            bars.push_back(call.rc);
    ASSERT_FALSE(calls.empty());
    // The white background is the first call, so the black bars are drawn over it.
    EXPECT_EQ(calls[0].color, 0xFFFFFFFFu) << "white first";
    const RECT& rc = rec->GetPos();
    EXPECT_EQ(bars, (std::vector<RECT>{{rc.left, rc.top, rc.left + 1, rc.bottom - 1},
                                       {rc.left + 4, rc.top + 50, rc.left + 5, rc.bottom - 1}}));
    EXPECT_EQ(CAudioRecordUI().GetSample(255), 255);
    window->DestroyWindow();
}

TEST_F(CustomControlsTest, HandImageSelectButtonPansALargePictureOnly)
{
    // Only a PNG header is written, giving the picture sizes 300 by 100 and 40 by 20 that the
    // controls measure.
    WriteSkin("img/big.png", PngHeader(300, 100));
    WriteSkin("img/small.png", PngHeader(40, 20));
    auto window = OpenWindow(R"(<Window><VerticalLayout>
        <HandImgSelectButton name="big" width="100" height="50" handimage="img/big.png"/>
        <HandImgSelectButton name="small" width="100" height="50" handimage="img/small.png"/>
    </VerticalLayout></Window>)");
    auto* big = window->FindAs<CHandImgSelectButtonUI>("big");
    EXPECT_EQ(big->GetDrawString(), "file='img/big.png' source='0,0,100,50'");
    POINT c = synthetic::CenterOf(big);
    // Each drag moves the source window opposite to the mouse, starting from where the last step
    // left it. The offset is clamped to 0..200, because the picture is 300 wide and the window
    // 100. -30 gives 30. Then +50 gives -20, clamped to 0. Then -500 gives 500, clamped to 200.
    struct Step {
        int dx;
        RECT window;
    } steps[] = {
        {-30, {30, 0, 130, 50}},  // left: more of the right part
        {50, {0, 0, 100, 50}},    // right past the edge: stops at 0, width kept
        {-500, {200, 0, 300, 50}}, // far left: stops at the picture's right edge
    };
    for (const Step& s : steps) {
        synthetic::Drag(window.get(), c, POINT{c.x + s.dx, c.y}, 1);
        EXPECT_EQ(big->GetImageWindow(), s.window) << s.dx;
    }
    EXPECT_EQ(big->GetDrawString(), "file='img/big.png' source='200,0,300,50'");
    // The small picture is 40 by 20, within the 100 by 50 control, so its draw string is the bare
    // file name with no source rectangle.
    auto* small = window->FindAs<CHandImgSelectButtonUI>("small");
    EXPECT_EQ(small->GetDrawString(), "img/small.png") << "a small picture is shown whole";
    POINT s = synthetic::CenterOf(small);
    synthetic::Drag(window.get(), s, POINT{s.x - 40, s.y}, 1);
    EXPECT_EQ(small->GetImageWindow(), (RECT{0, 0, 100, 50})) << "no panning: the whole picture stays in view";
    window->DestroyWindow();
}

TEST_F(CustomControlsTest, KeyButtonLightsItsImageAndReportsDoubleClicks)
{
    WriteSkin("img/light.png", PngHeader(20, 20));
    WriteSkin("img/mark.png", PngHeader(8, 8));
    auto window = OpenWindow(R"(<Window><VerticalLayout>
        <DeviceKeyButton name="key_3" width="40" height="40" LightImage="img/light.png" keysetimage="img/mark.png" gmnametextcolor="#FF00FF00"/>
    </VerticalLayout></Window>)");
    auto* key = window->FindAs<CDeviceKeyButtonUI>("key_3");
    auto images = [&] {
        std::vector<CRecordingPainter::Call> found;
        for (const auto& call : Paint(*window, key))
            if (call.op == Op::Image)
                found.push_back(call);
        return found;
    };
    EXPECT_TRUE(images().empty()) << "dark and unmarked at first";
    // Lights the key in 0xFF8000 at level 128. The tint and level must come back unchanged in the
    // first image call.
    key->SetKeyLight(0xFF8000, 128, true);
    key->SetKeySetMarkHidden(false);
    auto lit = images();
    // The two images are the tinted light first, then the key-set mark.
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_TRUE(lit[0].image.bTinted);
    EXPECT_EQ(lit[0].image.dwTint, 0xFF8000u);
    EXPECT_EQ(lit[0].image.nTintLevel, 128);
    EXPECT_FALSE(lit[1].image.bTinted) << "the key-set mark is drawn as it is";

    // Clears earlier notes so exactly one dbclick is counted for the first double click.
    window->TakeNotes();
    synthetic::DoubleClick(key);
    Notes notes = window->TakeNotes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "dbclick:key_3"), 1);
    key->SetEnabled(false);
    synthetic::DoubleClick(key);
    notes = window->TakeNotes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "dbclick:key_3"), 0) << "nothing while disabled";
    window->DestroyWindow();
}

// Records which backdrops are drawn and whether each was to be painted again.
class LayerRecordingPainter : public CRecordingPainter {
public:
    // Runs the paint callback on this same painter, so the backdrop's draw calls are recorded
    // among the others and Of can find them.
    void DrawLayer(const void* owner, const RECT&, bool stale, const std::function<void(IPainter&)>& paint) override
    {
        layers.push_back({owner, stale});
        paint(*this);
    }
    std::vector<std::pair<const void*, bool>> layers;
};

TEST_F(CustomControlsTest, LightRepaintsCopyThePanelBackdropUntilSomethingUnderItChanges)
{
    WriteSkin("img/picture.png", PngHeader(200, 200));
    WriteSkin("img/light.png", PngHeader(20, 20));
    auto window = OpenWindow(R"(<Window><VerticalLayout name="card" bkcolor="#FF1E2128" inset="10,10,10,10">
        <SelectPanel name="panel" width="200" height="200" bkimage="img/picture.png">
          <DeviceKeyButton name="light" float="true" pos="20,20,40,40" mouse="false" lightimage="img/light.png"/>
          <DeviceKeyButton name="key" float="true" pos="30,30,60,60"/>
        </SelectPanel>
        <Control name="below" height="20"/>
        <Control name="cover" float="true" pos="0,0,60,60" bkcolor="#FF000000" visible="false"/>
    </VerticalLayout></Window>)");
    auto* panel = window->Find("panel");
    auto* light = window->FindAs<CDeviceKeyButtonUI>("light");
    CPaintManagerUI& manager = *panel->GetManager();
    // Each paint covers just the light's rectangle, so only the panel's backdrop and what lies
    // over it are involved.
    const RECT spot = light->GetPos();
    auto paint = [&](const RECT& area) {
        LayerRecordingPainter painter;
        manager.Paint(&painter, area);
        return painter;
    };

    // Nothing is kept yet, so the first paint must paint the panel's backdrop, stale, with the
    // panel's picture inside it.
    LayerRecordingPainter first = paint(spot);
    ASSERT_EQ(first.layers.size(), 1u);
    EXPECT_EQ(first.layers[0].first, panel);
    EXPECT_TRUE(first.layers[0].second) << "a new backdrop is painted";
    ASSERT_FALSE(first.Of(Op::Image).empty());
    EXPECT_EQ(first.Of(Op::Image).front().text, CPaintManagerUI::ResolvePath("img/picture.png")) << "the picture is in the backdrop";

    // Changing the light alone leaves the kept backdrop fresh, and the tinted light image comes
    // after it.
    light->SetKeyLight(0x00FF00, 255, true);
    light->Invalidate();
    LayerRecordingPainter lit = paint(spot);
    ASSERT_EQ(lit.layers.size(), 1u);
    EXPECT_FALSE(lit.layers[0].second) << "a light over the picture leaves the backdrop as it was";
    EXPECT_EQ(lit.Of(Op::Image).back().image.dwTint, 0x00FF00u) << "the light is painted over it";

    // Each change is paired with how many backdrops the next paint of the spot should hold, and
    // whether that one is stale. Only a change under the panel makes it stale. A visible control
    // over the panel leaves no backdrop at all.
    struct Change {
        const char* what;
        std::function<void()> make;
        size_t layers;
        bool stale;
    } changes[] = {
        {"the card under the panel", [&] { window->Find("card")->SetBkColor(0xFF303030); }, 1, true},
        {"a key of the panel", [&] { window->Find("key")->Invalidate(); }, 1, false},
        {"a control beside the panel", [&] { window->Find("below")->Invalidate(); }, 1, false},
        {"a control over the panel", [&] { window->Find("cover")->SetVisible(true); }, 0, false},
    };
    for (const Change& change : changes) {
        // A paint before each change leaves a fresh backdrop, so the staleness seen afterwards
        // comes from that change alone.
        paint(spot);
        change.make();
        LayerRecordingPainter after = paint(spot);
        ASSERT_EQ(after.layers.size(), change.layers) << change.what;
        if (change.layers)
            EXPECT_EQ(after.layers[0].second, change.stale) << change.what;
    }
    // The whole window is wider than the panel, and then no layer is drawn.
    EXPECT_TRUE(paint(RECT{0, 0, 400, 300}).layers.empty()) << "an area beyond the panel is painted as it is";
    window->DestroyWindow();
}

TEST_F(CustomControlsTest, HandImageButtonReportsHoverAndClicks)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout>
        <HandImgButton name="hand" width="40" height="40"/>
        <Control name="away"/>
    </VerticalLayout></Window>)");
    window->TakeNotes();
    CControlUI* hand = window->Find("hand");
    synthetic::Click(hand);
    // Moving to the other control is what brings the msleave note at the end of the sequence.
    synthetic::MoveTo(window.get(), synthetic::CenterOf(window->Find("away")));
    EXPECT_EQ(window->TakeNotes(), (Notes{"msenter:hand", "setfocus:hand", "click:hand", "msleave:hand"}));
    window->DestroyWindow();
}

TEST_F(CustomControlsTest, ComboEditRowsBuildTheirOwnContentAndAnswerEnter)
{
    // Each row is expected to build its labels and edit from this item file, so it is written
    // before the window opens.
    WriteSkin("XML/CustomControlXML/ComboEditElementItem.xml", R"(<HorizontalLayout>
        <Label name="text1"/><Label name="text2"/><Edit name="delay_edit"/>
    </HorizontalLayout>)");
    auto window = OpenWindow(R"(<Window><List name="macro_list" itemheight="30">
        <ComboEditContainerElement name="row0"/>
        <ComboEditContainerElement name="row1"/>
    </List></Window>)");
    auto* row0 = window->FindAs<CComboEditContainerElementUI>("row0");
    auto* row1 = window->FindAs<CComboEditContainerElementUI>("row1");
    ASSERT_NE(row0->GetText1(), nullptr);
    EXPECT_NE(row0->GetText1(), row1->GetText1()) << "each row keeps its own controls";
    // The edit sits in the item's horizontal layout, which sits in the row, hence two parent
    // steps.
    EXPECT_EQ(row1->GetDelayEdit()->GetParent()->GetParent(), row1);

    window->TakeNotes();
    synthetic::Click(row1);
    Notes notes = window->TakeNotes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "itemclick:row1"), notes.end());
    EXPECT_EQ(window->FindAs<CListUI>("macro_list")->GetCurSel(), 1);
    // Focus is put on the row itself, so Enter gives the list's itemactivate followed by the row's
    // return note.
    row1->SetFocus();
    window->TakeNotes();
    synthetic::PressKey(window.get(), VK_RETURN);
    EXPECT_EQ(window->TakeNotes(), (Notes{"itemactivate:row1", "return:row1"}));
    window->DestroyWindow();
}

} // namespace
