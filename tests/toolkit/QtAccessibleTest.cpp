/*
 * Checks the Qt accessibility bridge on the toolkit's controls. The fixture starts a Qt host,
 * writes kSkin to a temporary resource folder, opens it in a recording window and lays it out.
 * Each test then fetches a named control's interface through CQtAccessible::InterfaceOf. The tests
 * cover roles, names, states and values, and the tree under the window's widget. They also check
 * that actions, values and text set through Qt reach the controls as a user's input would, and
 * that the right events are posted when controls change. RecordingAccessible overrides Post to
 * capture those events with each control's name.
 */
#include "ToolkitFixture.h"

#include "toolkit/ContainerUI.h"
#include "toolkit/EditUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/SliderUI.h"
#include "toolkit/qt/QtAccessible.h"
#include "toolkit/qt/QtHost.h"
#include "toolkit/qt/QtWindow.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QWidget>

namespace {

// Names come from different attributes. The slider's accessiblename wins over its text. The icon
// button, with no text, is named by its tooltip. The button with text keeps its tooltip as the
// description. The hidden layout holds a button so the invisible state can be checked.
const char* const kSkin = R"(<Window><VerticalLayout name="root">
    <Label name="label" text="Hello" height="20"/>
    <Button name="button" text="Apply" tooltip="Stores the settings" height="20"/>
    <Button name="icon_button" tooltip="Close" height="20"/>
    <CheckBox name="check" text="Enabled" selected="true" height="20"/>
    <Option name="option_a" group="g" text="A" selected="true" height="20"/>
    <Option name="option_b" group="g" text="B" enabled="false" height="20"/>
    <Slider name="slider" accessiblename="DPI stage 1" text="not a name" min="0" max="519" value="100" height="20"/>
    <Progress name="progress" tooltip="Battery" min="0" max="100" value="40" height="20"/>
    <Edit name="edit" tooltip="DPI" text="800" height="20"/>
    <Combo name="combo" tooltip="Language" height="20">
      <ListLabelElement name="english" text="English" selected="true"/>
      <ListLabelElement name="deutsch" text="Deutsch"/>
    </Combo>
    <List name="list" height="40"><ListLabelElement name="row" text="Row 1"/></List>
    <HorizontalLayout name="hidden" visible="false" height="20"><Button name="inside_hidden" text="Hidden"/></HorizontalLayout>
  </VerticalLayout></Window>)";

// Writes down the events that would go to Qt: each with the name of its control.
class RecordingAccessible : public CQtAccessible {
public:
    // Marks accessibility active on construction, so events reach this instance from its creation.
    RecordingAccessible() { accessibilityActiveChanged(true); }
    std::vector<std::pair<QAccessible::Event, std::string>> events;

protected:
    void Post(QAccessibleEvent& event) override
    {
        QAccessibleInterface* iface = event.accessibleInterface();
        // An event with no interface is recorded with an empty name.
        events.emplace_back(event.type(), iface ? iface->text(QAccessible::Name).toStdString() : "");
    }
};

// The toolkit's controls seen through Qt's accessibility on the offscreen platform.
class QtAccessibleTest : public ::testing::Test {
protected:
    QtAccessibleTest() : host(argc, argv)
    {
        // The resource path is set before the skin is written and loaded, so the window finds
        // a11y.xml in the temporary folder.
        CPaintManagerUI::SetResourcePath(skin.Path());
        testsupport::WriteFileBytes(skin / "a11y.xml", kSkin);
        window = std::make_unique<RecordingWindow>("a11y.xml");
        window->Create(nullptr, "accessible", WS_POPUP, 0, 0, 0, 300, 400);
        window->ShowWindow(true);
        // Lays the controls out before any test asks for rectangles or hit tests.
        window->GetPaintManager().UpdateLayout();
        // Drops the notes from creation, so tests only see notes caused by their own steps.
        window->TakeNotes();
    }
    ~QtAccessibleTest() override { window->DestroyWindow(); }

    QAccessibleInterface* WindowInterface()
    {
        // The window's own interface is taken from the native Qt widget behind it, not from a
        // control.
        return QAccessible::queryAccessibleInterface(static_cast<CQtWindow*>(window->GetNativeWindow())->Widget());
    }
    QAccessibleInterface* Find(const char* name) { return CQtAccessible::InterfaceOf(*window->Find(name)); }

    // argc, name and argv are declared before host, so they are initialised before the initializer
    // list passes them to host's constructor. Moving them below host would pass it uninitialised
    // values.
    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    testsupport::TempFolder skin;
    CQtHost host;
    std::unique_ptr<RecordingWindow> window;
};

TEST_F(QtAccessibleTest, ControlsShowTheirRoleNameStatesAndValue)
{
    struct Case {
        const char* control;
        QAccessible::Role role;
        const char* name;
        const char* value;
        bool focusable, checked, disabled, invisible;
    };
    const Case cases[] = {
        {"root", QAccessible::Pane, "", "", false, false, false, false},
        {"label", QAccessible::StaticText, "Hello", "", false, false, false, false},
        {"button", QAccessible::Button, "Apply", "", true, false, false, false},
        {"icon_button", QAccessible::Button, "Close", "", true, false, false, false},
        {"check", QAccessible::CheckBox, "Enabled", "", true, true, false, false},
        {"option_a", QAccessible::RadioButton, "A", "", true, true, false, false},
        {"option_b", QAccessible::RadioButton, "B", "", true, false, true, false},
        {"slider", QAccessible::Slider, "DPI stage 1", "100", true, false, false, false},
        {"progress", QAccessible::ProgressBar, "Battery", "40", false, false, false, false},
        {"edit", QAccessible::EditableText, "DPI", "800", true, false, false, false},
        {"combo", QAccessible::ComboBox, "Language", "English", true, false, false, false},
        {"list", QAccessible::List, "", "", false, false, false, false},
        {"row", QAccessible::ListItem, "Row 1", "", false, false, false, false},
        {"inside_hidden", QAccessible::Button, "Hidden", "", true, false, false, true},
    };
    // Each control is checked for role, name, value and state. The rectangle must be empty exactly
    // when the control is invisible, as the button inside the hidden layout is.
    for (const Case& c : cases) {
        QAccessibleInterface* iface = Find(c.control);
        ASSERT_TRUE(iface && iface->isValid()) << c.control;
        QAccessible::State state = iface->state();
        EXPECT_EQ(iface->role(), c.role) << c.control;
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.name) << c.control;
        EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), c.value) << c.control;
        EXPECT_EQ(bool(state.focusable), c.focusable) << c.control;
        EXPECT_EQ(bool(state.checked), c.checked) << c.control;
        EXPECT_EQ(bool(state.disabled), c.disabled) << c.control;
        EXPECT_EQ(bool(state.invisible), c.invisible) << c.control;
        EXPECT_EQ(iface->rect().isEmpty(), c.invisible) << c.control;
    }
    EXPECT_EQ(Find("button")->text(QAccessible::Description).toStdString(), "Stores the settings");
    // The combo's items are reachable as list items even though the combo is closed, and selection
    // follows the skin.
    EXPECT_EQ(Find("english")->role(), QAccessible::ListItem);
    EXPECT_TRUE(Find("english")->state().selected);
    EXPECT_FALSE(Find("deutsch")->state().selected);

    QAccessibleValueInterface* value = Find("slider")->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 519);
    // A label exposes no value interface, unlike the slider.
    EXPECT_EQ(Find("label")->valueInterface(), nullptr);
}

TEST_F(QtAccessibleTest, TheWindowHoldsTheControlTree)
{
    QAccessibleInterface* top = WindowInterface();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->childCount(), 1);
    QAccessibleInterface* root = top->child(0);
    EXPECT_EQ(root, Find("root"));
    EXPECT_EQ(root->parent(), top);
    // Twelve is the number of direct children of the root in the skin, the hidden layout included.
    EXPECT_EQ(root->childCount(), 12);
    QAccessibleInterface* slider = Find("slider");
    EXPECT_EQ(slider->parent(), root);
    EXPECT_EQ(root->child(root->indexOfChild(slider)), slider);
    EXPECT_EQ(Find("combo")->childCount(), 2);
    QRect box = slider->rect();
    // Hit testing at the centre of the slider's rectangle must return the slider itself.
    EXPECT_EQ(root->childAt(box.center().x(), box.center().y()), slider);

    window->Find("edit")->SetFocus();
    EXPECT_EQ(top->focusChild(), Find("edit"));
    EXPECT_TRUE(Find("edit")->state().focused);

    // A control that goes away takes its interface with it.
    QAccessible::Id id = QAccessible::uniqueId(Find("row"));
    // The list is reached through its Container interface to remove its only row. The interface id
    // taken before must then resolve to nothing.
    auto* list = static_cast<CContainerUI*>(window->Find("list")->GetInterface("Container"));
    list->RemoveAt(0);
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

TEST_F(QtAccessibleTest, ValuesAndActionsActAsTheUserWould)
{
    QAccessibleValueInterface* value = Find("slider")->valueInterface();
    // 300.4 is stored as 300, and 9999 as the maximum 519. Each set sends a valuechanged note, as
    // dragging would.
    value->setCurrentValue(300.4);
    EXPECT_EQ(value->currentValue().toInt(), 300);
    value->setCurrentValue(9999);
    EXPECT_EQ(value->currentValue().toInt(), 519) << "clamped into the range";
    EXPECT_EQ(window->TakeNotes(), (std::vector<std::string>{"valuechanged:slider", "valuechanged:slider"}));

    // Once the slider is disabled, and for the read-only progress bar, setting a value changes
    // nothing and sends no note.
    window->Find("slider")->SetEnabled(false);
    value->setCurrentValue(10);
    EXPECT_EQ(value->currentValue().toInt(), 519) << "a disabled slider keeps its value";
    Find("progress")->valueInterface()->setCurrentValue(10);
    EXPECT_EQ(Find("progress")->valueInterface()->currentValue().toInt(), 40) << "progress is read only";
    EXPECT_TRUE(window->TakeNotes().empty());

    QAccessibleActionInterface* button = Find("button")->actionInterface();
    ASSERT_TRUE(button->actionNames().contains(QAccessibleActionInterface::pressAction()));
    button->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window->TakeNotes(), (std::vector<std::string>{"click:button"}));

    QAccessibleActionInterface* check = Find("check")->actionInterface();
    ASSERT_TRUE(check->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    check->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(Find("check")->state().checked);

    Find("deutsch")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(Find("deutsch")->state().selected);
    EXPECT_EQ(Find("combo")->text(QAccessible::Value).toStdString(), "Deutsch");

    // The disabled option ignores the press and stays unchecked.
    Find("option_b")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(Find("option_b")->state().checked) << "a disabled option stays as it is";
    window->TakeNotes();
    Find("edit")->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(window->GetPaintManager().GetFocus(), window->Find("edit"));

    // A field is read, and its caret and selection moved, through the text interface.
    QAccessibleTextInterface* field = Find("edit")->textInterface();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(0, field->characterCount()).toStdString(), "800");
    // Asks for characters 1 to 9 of the three-character text "800". The selection is clamped to
    // 1..3, and the caret goes to its end.
    field->setSelection(0, 1, 9);
    int first = -1, last = -1;
    field->selection(0, &first, &last);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 3)) << "clamped to the text";
    EXPECT_EQ(field->cursorPosition(), 3);
    // In password mode both the text interface and the value hide the text.
    static_cast<CEditUI*>(window->Find("edit"))->SetPasswordMode(true);
    EXPECT_EQ(field->characterCount(), 0) << "a password is not read out";
    EXPECT_EQ(Find("edit")->text(QAccessible::Value).toStdString(), "");
    EXPECT_EQ(Find("label")->textInterface(), nullptr);
}

TEST_F(QtAccessibleTest, ChangesReachAssistiveTechnologyAsEvents)
{
    RecordingAccessible accessible; // hears the toolkit's changes in place of the host's
    // Requesting these interfaces first lets their controls post events. The check box is never
    // requested, so its text change below posts nothing.
    for (const char* seen : {"slider", "option_a", "option_b", "label", "edit", "hidden", "button"})
        Find(seen);

    static_cast<CSliderUI*>(window->Find("slider"))->SetValue(200);
    window->Find("label")->SetText("Bye");
    window->Find("edit")->SetText("1600");
    window->Find("option_b")->SetEnabled(true);
    // Selecting B in its group unchecks A, so A's event falls between B's enabled event and B's
    // checked event.
    static_cast<COptionUI*>(window->Find("option_b"))->Selected(true, false);
    window->Find("hidden")->SetVisible(true);
    window->Find("button")->SetFocus();
    window->Find("check")->SetText("not seen by any client: no event");

    using E = QAccessible::Event;
    EXPECT_EQ(accessible.events, (std::vector<std::pair<E, std::string>>{
                            {QAccessible::ValueChanged, "DPI stage 1"},
                            {QAccessible::NameChanged, "Bye"},
                            {QAccessible::TextUpdated, "DPI"},
                            {QAccessible::StateChanged, "B"},
                            {QAccessible::StateChanged, "A"}, // unchecked by the group
                            {QAccessible::StateChanged, "B"},
                            {QAccessible::ObjectShow, ""},
                            {QAccessible::Focus, "Apply"},
                        }));
}

} // namespace
