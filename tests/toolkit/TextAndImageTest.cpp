/*
 * Checks how toolkit controls resolve language keys in their texts and how labels, pictures and
 * list rows are drawn, on the ToolkitTest fixture that writes skin files and opens windows from
 * XML. The language tests load a table through the CResourceManager singleton, set texts in
 * several ways, and read the results back from controls found by name. The drawing tests lay a
 * window out with host.RunPending, paint it into a CRecordingPainter, and compare the recorded
 * text and image calls with the controls' positions. SetAllDPI is called on the class rather than
 * on one window, so each test that raises it sets it back to 96 before it ends, or later tests
 * would start scaled.
 */
#include "ToolkitFixture.h"

#include "toolkit/DrawInfo.h"
#include "toolkit/LabelUI.h"
#include "toolkit/ListLabelElementUI.h"
#include "toolkit/ListUI.h"
#include "toolkit/headless/RecordingPainter.h"

#include <cstdlib>

namespace {

using TextTest = ToolkitTest;
using ImageTest = ToolkitTest;

// Answers only the id "title"; every other id gets an empty string, and the second argument is
// ignored.
class EnglishOverride : public IQueryControlText {
public:
    CDuiString QueryControlText(const CDuiString& id, const CDuiString&) override
    {
        return id == "title" ? "From the window" : "";
    }
};

TEST_F(TextTest, KeysShowTheLoadedLanguageAndReloadSwitchesIt)
{
    // en.xml gives "title" a text but de.xml does not, so the check after the reload can tell a
    // replaced table from a merged one.
    WriteSkin("lang/en.xml", R"(<Language name="English"><Text id="hello" value="Hello"/><Text id="title" value="Title"/></Language>)");
    WriteSkin("lang/de.xml", R"(<Language name="Deutsch"><Text id="hello" value="Hallo"/></Language>)");
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <Label name="greeting" text="%[hello]" tooltip="%[hello]"/>
        <Label name="missing" text="%[nothing]"/>
        <Label name="plain" text="50% [off]"/>
        <Label name="title" text="%[title]"/>
    </VerticalLayout></Window>)");
    CResourceManager& resources = CResourceManager::GetInstance();
    // The backslash path is relative to the skin folder.
    ASSERT_TRUE(resources.LoadLanguage("lang\\en.xml"));
    EXPECT_EQ(resources.GetLanguage(), "English");
    EXPECT_EQ(window->Find("greeting")->GetText(), "Hello");
    EXPECT_EQ(window->Find("greeting")->GetToolTip(), "Hello");
    // The result is the bare key "nothing", without the "%[" and "]" around it.
    EXPECT_EQ(window->Find("missing")->GetText(), "nothing") << "a key without text shows the key";
    // The space between "%" and "[" keeps this from matching the key pattern, so the text is shown
    // unchanged.
    EXPECT_EQ(window->Find("plain")->GetText(), "50% [off]");

    EnglishOverride query;
    // With the query installed, "title" shows the query's answer even though en.xml also gives it
    // a text.
    resources.SetTextQueryInterface(&query);
    EXPECT_EQ(window->Find("title")->GetText(), "From the window");
    // The query is a local object, so it is removed before the test ends and no later lookup
    // reaches it.
    resources.SetTextQueryInterface(nullptr);

    ASSERT_TRUE(resources.LoadLanguage(skin / "lang/de.xml")) << "an absolute path works too";
    // A new table alone is not enough: ReloadText and the host's pending work come before the
    // controls are read again.
    resources.ReloadText();
    host.RunPending();
    EXPECT_EQ(window->Find("greeting")->GetText(), "Hallo");
    // The key shows bare because de.xml has no "title" entry and nothing from the English table is
    // left.
    EXPECT_EQ(window->Find("title")->GetText(), "title") << "the old language's texts are gone";
    // A load that fails returns false and leaves the German table in place.
    EXPECT_FALSE(resources.LoadLanguage("lang/none.xml"));
    EXPECT_EQ(window->Find("greeting")->GetText(), "Hallo") << "a failed load keeps the table";
    window->DestroyWindow();
}

// A name the user typed or a file gave shows as it is, however much it looks like a key; so does
// what an edit holds, whoever put it there.
TEST_F(TextTest, UserTextIsNeverTakenForALanguageKey)
{
    WriteSkin("lang/en.xml", R"(<Language name="English"><Text id="message_text_5" value="That name is taken."/></Language>)");
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <Label name="name"/>
        <Edit name="edit"/>
    </VerticalLayout></Window>)");
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage("lang/en.xml"));
    CControlUI* name = window->Find("name");
    // SetUserText and SetUserToolTip store the string as it is, so a name that looks like a key is
    // not looked up.
    name->SetUserText("%[message_text_5]");
    name->SetUserToolTip("%[message_text_5]");
    EXPECT_EQ(name->GetText(), "%[message_text_5]");
    EXPECT_EQ(name->GetToolTip(), "%[message_text_5]");
    // The same string through SetText and SetToolTip is taken as a key and resolves to the loaded
    // text.
    name->SetText("%[message_text_5]");
    name->SetToolTip("%[message_text_5]");
    EXPECT_EQ(name->GetText(), "That name is taken.") << "the program's own keys still resolve";
    EXPECT_EQ(name->GetToolTip(), "That name is taken.");

    CControlUI* edit = window->Find("edit");
    // For an Edit, SetText keeps the string as it is, unlike the label above.
    edit->SetText("%[message_text_5]");
    EXPECT_EQ(edit->GetText(), "%[message_text_5]");
    window->DestroyWindow();
}

// The row is 120 wide and its labels follow one another: title covers 0 to 100, cut 100 to 280,
// plain 280 to 460 and outside 460 to 640, counted from the row's left. Cut has the style and
// crosses the row's right edge, so its text box ends at 120. Plain has no style and draws in its
// full box. Outside lies wholly past 120, so it draws nothing and three text calls remain.
TEST_F(TextTest, EndEllipsisCutsTheTextWhereItsContainerEnds)
{
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <HorizontalLayout name="row" width="120" height="25">
            <Label name="title" width="100" text="Title"/>
            <Label name="cut" width="180" text="Left button" endellipsis="true"/>
            <Label name="plain" width="180" text="Right button"/>
            <Label name="outside" width="180" text="Back button" endellipsis="true"/>
        </HorizontalLayout>
    </VerticalLayout></Window>)");
    // Lays the window out, so GetPos returns real positions before painting.
    host.RunPending();
    CRecordingPainter painter;
    window->GetPaintManager().Paint(&painter, window->GetClientRect());
    const int rowRight = window->Find("row")->GetPos().right;
    std::vector<CRecordingPainter::Call> texts = painter.Of(CRecordingPainter::Op::Text);
    ASSERT_EQ(texts.size(), 3u) << "an ellipsis label wholly outside its container draws nothing";
    EXPECT_EQ(texts[1].text, "Left button");
    EXPECT_EQ(texts[1].rc.right, rowRight) << "the ellipsis is placed at the visible edge";
    EXPECT_EQ(texts[1].rc.left, window->Find("cut")->GetPos().left);
    EXPECT_EQ(texts[2].rc.right, window->Find("plain")->GetPos().right) << "without the style the label keeps its box";
    window->DestroyWindow();
}

TEST(DrawInfoTest, ParsesTheWholeGrammar)
{
    TDrawInfo plain;
    // A string with no key='value' pairs is taken whole as the file name, and no dest is marked as
    // set.
    plain.Parse("img\\button.png");
    EXPECT_EQ(plain.sImageName, "img\\button.png");
    EXPECT_FALSE(plain.bDestSet);

    TDrawInfo full;
    // The second argument is the modify string; its dest replaces the one given in the first
    // string.
    full.Parse("file='a.png' restype='PNG' dest='1,2,3,4' source='5,6,7,8' corner='1,1,2,2' mask='#FFFF00FF' "
               "fade='128' hole='true' xtiled='true' ytiled='false' hsl='true'",
               "dest='0,0,9,9'");
    EXPECT_EQ(full.sImageName, "a.png");
    EXPECT_EQ(full.sResType, "PNG");
    EXPECT_EQ(full.rcDest, (RECT{0, 0, 9, 9})) << "the modify string wins";
    EXPECT_EQ(full.rcSource, (RECT{5, 6, 7, 8}));
    EXPECT_EQ(full.rcCorner, (RECT{1, 1, 2, 2}));
    EXPECT_EQ(full.dwMask, 0xFFFF00FFu);
    EXPECT_EQ(full.uFade, 128);
    EXPECT_TRUE(full.bHole);
    EXPECT_TRUE(full.bTiledX);
    EXPECT_FALSE(full.bTiledY);
    EXPECT_TRUE(full.bHSL);

    TDrawInfo res;
    // res= names the image like file=, and fade above 255 is clamped to 255.
    res.Parse("res='b.svg' fade='999'");
    EXPECT_EQ(res.sImageName, "b.svg");
    EXPECT_EQ(res.uFade, 255) << "fade is clamped";
}

// The dest 10,10,400,30 is scaled by 144/96 = 1.5 to 15,15,600,45 relative to the control. Its
// right edge is then cut to the control's right, because the control is narrower than 600. The
// missing img/none.png draws nothing, and abs, with no dest, fills its control.
TEST_F(ImageTest, DrawStringsResolveBelowTheSkinOrAbsoluteAndScaleTheirDest)
{
    // PngHeader gives only the size the image reports; GetImageEx later reads back 40 by 20 from
    // it.
    WriteSkin("img/pic.png", PngHeader(40, 20));
    testsupport::TempFolder elsewhere;
    testsupport::WriteFileBytes(elsewhere / "abs.png", PngHeader(8, 8));
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <Control name="pic" height="50" bkimage="file='img\pic.png' dest='10,10,400,30' source='0,0,20,20' fade='100'"/>
        <Control name="abs" height="50"/>
        <Control name="none" height="50" bkimage="img/none.png"/>
    </VerticalLayout></Window>)");
    // An absolute path outside the skin folder is loaded as well.
    window->Find("abs")->SetBkImage(elsewhere / "abs.png");
    CPaintManagerUI::SetAllDPI(144);
    host.RunPending();
    CRecordingPainter painter;
    window->GetPaintManager().Paint(&painter, window->GetClientRect());
    auto images = painter.Of(CRecordingPainter::Op::Image);
    ASSERT_EQ(images.size(), 2u) << "a missing picture draws nothing";
    const RECT& pic = window->Find("pic")->GetPos();
    EXPECT_EQ(images[0].rc, (RECT{pic.left + 15, pic.top + 15, pic.right, pic.top + 45}))
        << "dest scaled to 144 DPI and clipped to the control";
    EXPECT_EQ(images[0].image.rcSource, (RECT{0, 0, 20, 20}));
    EXPECT_EQ(images[0].image.uFade, 100);
    EXPECT_EQ(images[1].rc, window->Find("abs")->GetPos());
    const TImageInfo* info = window->GetPaintManager().GetImageEx("img/pic.png");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->nX, 40);
    EXPECT_EQ(info->nY, 20);
    CPaintManagerUI::SetAllDPI(96);
    window->DestroyWindow();
}

// There are three rows: row 0 has a real icon, row 1 has none and row 2 names a missing file. The
// icon side is 20 * dpi / 96, which gives 20 at 96 DPI and 30 at 144. It is centred vertically
// within one pixel. Row 2's text starts where row 1's does, so a missing picture reserves no
// space.
TEST_F(ImageTest, ListRowsDrawTheirIconBeforeTheTextAtEveryScale)
{
    testsupport::TempFolder icons;
    testsupport::WriteFileBytes(icons / "app.png", PngHeader(48, 48));
    auto window = OpenWindow(R"(<Window><VerticalLayout name="root">
        <List name="list" itemheight="30" height="200"/>
    </VerticalLayout></Window>)");
    // GetInterface("List") returns the control as a list, which the static_cast relies on.
    auto* list = static_cast<CListUI*>(window->Find("list")->GetInterface("List"));
    CListLabelElementUI* rows[3];
    for (CListLabelElementUI*& row : rows) {
        row = new CListLabelElementUI;
        row->SetUserText("Game");
        row->SetFixedHeight(30);
        list->Add(row);
    }
    rows[0]->SetIcon(icons / "app.png");
    rows[2]->SetIcon(icons / "missing.png");
    // The checks run at both scales; after the loop the DPI goes back to 96 for later tests.
    for (int dpi : {96, 144}) {
        CPaintManagerUI::SetAllDPI(dpi);
        host.RunPending();
        CRecordingPainter painter;
        window->GetPaintManager().Paint(&painter, window->GetClientRect());
        const auto images = painter.Of(CRecordingPainter::Op::Image);
        const auto texts = painter.Of(CRecordingPainter::Op::Text);
        ASSERT_EQ(images.size(), 1u) << "only the row with a picture shows one, at " << dpi;
        ASSERT_EQ(texts.size(), 3u);
        const RECT row = rows[0]->GetPos();
        const RECT& icon = images[0].rc;
        EXPECT_EQ(icon.right - icon.left, 20 * dpi / 96) << "a 48-pixel picture drawn at the row's icon size";
        EXPECT_EQ(icon.bottom - icon.top, icon.right - icon.left);
        EXPECT_LE(std::abs((icon.top - row.top) - (row.bottom - icon.bottom)), 1) << "centred in the row";
        EXPECT_GT(texts[0].rc.left, icon.right) << "the text starts past the icon";
        EXPECT_EQ(texts[1].rc.left, texts[2].rc.left) << "a missing picture leaves the text where a row without one has it";
        EXPECT_LT(texts[1].rc.left, texts[0].rc.left);
    }
    CPaintManagerUI::SetAllDPI(96);
    window->DestroyWindow();
}

} // namespace
