// The channel properties dialog: filling from the selection in both group modes, Apply, OK and
// Cancel, the height range, look-up by name and the layout after an applied change.
#include "ShellTestSupport.h"

#include "diagram/Obj.h"
#include "diagram/ObjGroup.h"
#include "record/ComtradeAssay.h"
#include "shell/DlgChProperty.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "support/ConfigText.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the channel properties dialog in two settings: on its own, with a record read from
// generated configuration text, and together with a document and its waveform view. A test loads a
// record, sets selection flags, opens the dialog, and then types, clicks or calls Apply. Results
// are read from both sides, the dialog's fields and the record's objects, while a counter in the
// layout callback shows how often a change went through. The record and its selection must be
// ready before the dialog opens, because opening fills the list and the fields from them.
struct Analog {
    const char* name;
    const char* unit;
};

// A revision 1991 configuration with the given analog channels and status channel names.
std::string ConfigWith(const std::vector<Analog>& analog, const std::vector<std::string>& digital)
{
    // The second line holds the total and its split, so three analog and two status channels give
    // 5,3A,2D.
    std::vector<std::string> lines = {"S,D",
                                      std::to_string(analog.size() + digital.size()) + "," +
                                          std::to_string(analog.size()) + "A," + std::to_string(digital.size()) + "D"};
    int n = 1;
    for (const Analog& a : analog)
        lines.push_back(std::to_string(n++) + "," + a.name + ",A,," + a.unit + ",1,0,0,-100,100");
    // Status channels are numbered from 1 again, apart from the analog ones.
    n = 1;
    for (const std::string& d : digital)
        lines.push_back(std::to_string(n++) + "," + d + ",,,0");
    // The fixed end of the file: line frequency, one sampling rate, that rate with its last sample
    // number, the start and trigger times, and the data format.
    for (const char* tail : {"60", "1", "1000,10", "01/01/2000,00:00:00", "01/01/2000,00:00:00", "ASCII"})
        lines.push_back(tail);
    return JoinLines(lines);
}

// Both bounds are inclusive: 5 and 1000 are accepted, 4 and 1001 bring up this message.
const QString kRangeMessage = QStringLiteral("Please enter an integer between 5 and 1000.");

class ChannelDialog : public ::testing::Test {
protected:
    void Load(const std::vector<Analog>& analog, const std::vector<std::string>& digital, int groupMode = 0)
    {
        // This destroys the former record, so a channel or group pointer fetched before a Load()
        // must not be used after it.
        m_pRecord = std::make_unique<CComtradeAssay>();
        ASSERT_EQ(LoadConfigText(*m_pRecord, ConfigWith(analog, digital)), 0);
        // Open() is given the record and a callback but no mode, so the mode has to be in the
        // record beforehand.
        m_pRecord->m_nGroupMode = groupMode;
    }
    // Three analog channels of three kinds in three groups, and two status channels.
    void LoadMixed(int groupMode = 0)
    {
        // The groups of these channels are named VA(Voltage), IA(Current) and F(Frequency); both
        // status channels are in Digital Status.
        Load({{"VA-1", "kV"}, {"IA-1", "A"}, {"F-1", "Hz"}}, {"TRIP", "52A"}, groupMode);
    }
    CComtradeAssay& Record() { return *m_pRecord; }

    // The nth channel (from 0) of that name in group order.
    CObj* Channel(const std::string& name, int nth = 0)
    {
        // The && lowers nth on a name match only. With nth 1, the first match takes it to 0 and
        // the second match is returned.
        for (CObjGroup* group : Record().Groups())
            for (CObj* object : group->m_lstObjects)
                if (object->GetName() == name && nth-- == 0)
                    return object;
        // ADD_FAILURE marks the test as failed without leaving it; an ASSERT_ macro would not
        // compile in a function that returns a value.
        ADD_FAILURE() << "no channel " << name;
        return nullptr;
    }
    CObjGroup* Group(const std::string& name)
    {
        for (CObjGroup* group : Record().Groups())
            if (group->GetName() == name)
                return group;
        ADD_FAILURE() << "no group " << name;
        return nullptr;
    }
    // Sets the selection flag of every channel and group of one of these names.
    void Select(const std::vector<std::string>& names)
    {
        auto named = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
        for (CObjGroup* group : Record().Groups()) {
            // The flag is assigned either way, so a name missing from the list is deselected and
            // Select({}) clears the whole record.
            group->m_bSelected = named(group->GetName());
            for (CObj* object : group->m_lstObjects)
                object->m_bSelected = named(object->GetName());
        }
    }

    void OpenDialog()
    {
        // The callback only counts here, because this fixture has no view to lay out. show()
        // returns at once, unlike the modal Run(), so the test can go on to drive the dialog.
        m_dlg->Open(Record(), [this] { ++m_nRelayouts; });
        m_dlg->show();
    }
    // A fresh dialog, as the first run in a new view.
    void NewDialog() { m_dlg = std::make_unique<CDlgChProperty>(); }
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < m_dlg->List()->count(); ++i)
            items.append(m_dlg->List()->item(i)->text());
        return items;
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // A click on a list item, as the user selects it.
    void ClickItem(int row)
    {
        QListWidget* list = m_dlg->List();
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr);
        // The item must be in view first: visualItemRect() gives viewport coordinates, and a click
        // outside the visible part would miss it.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    }
    QString Name() const { return m_dlg->NameEdit()->text(); }
    QString Height() const { return m_dlg->HeightEdit()->text(); }

    // Declared before the dialog and therefore destroyed after it, so the dialog does not outlive
    // the record it was last opened on.
    std::unique_ptr<CComtradeAssay> m_pRecord;
    std::unique_ptr<CDlgChProperty> m_dlg = std::make_unique<CDlgChProperty>();
    // Calls of the layout callback so far. Tests that run several cases in one fixture set it back
    // to 0 for each case.
    int m_nRelayouts = 0;
};

TEST_F(ChannelDialog, HasItsCaptionLabelsAndButtons)
{
    // The dialog is built but not opened here, so everything checked in this test is in place
    // without a record.
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("Channel Properties"));
    QStringList labels;
    for (const QLabel* label : m_dlg->findChildren<QLabel*>())
        labels.append(label->text());
    for (const char* text : {"Channel", "Name :", "Channel Height :", "mm", "Display :"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(m_dlg->LegendBox()->text(), QStringLiteral("Legend"));
    EXPECT_FALSE(m_dlg->LegendBox()->isEnabled());
    // The button texts are Korean for OK, Cancel and Apply.
    EXPECT_EQ(m_dlg->OkButton()->text(), QStringLiteral("확인"));
    EXPECT_EQ(m_dlg->CancelButton()->text(), QStringLiteral("취소"));
    EXPECT_EQ(m_dlg->ApplyButton()->text(), QStringLiteral("적용"));
    EXPECT_TRUE(m_dlg->OkButton()->isDefault());
    // Rows keep the order in which groups and channels are walked; the row numbers in the tests
    // below rely on it.
    EXPECT_FALSE(m_dlg->List()->isSortingEnabled());
}

TEST_F(ChannelDialog, OpensOnTheLastSelectedObjectOfTheWalk)
{
    const QStringList channels = {"Trigger Window", "VA-1", "IA-1", "F-1", "TRIP", "52A"};
    // In group mode an analog group takes one row in place of its channels, while status channels
    // are still listed one by one and Digital Status itself has no row.
    const QStringList groups = {"Trigger Window", "VA(Voltage)", "IA(Current)", "F(Frequency)", "TRIP", "52A"};
    struct Case {
        const char* what;
        int groupMode;
        std::vector<std::string> selected;
        QStringList items;
        int row;
        const char* name;
        const char* height;
        bool legend;
    };
    // Row -1 means that no listed object is selected. The fields then show what a new dialog
    // starts with, an empty name and the height 0.
    const Case cases[] = {
        {"current channel: its legend flag is shown", 0, {"IA-1"}, channels, 2, "IA-1", "320", true},
        {"voltage channel: the box stays unchecked", 0, {"VA-1"}, channels, 1, "VA-1", "310", false},
        {"frequency channel", 0, {"F-1"}, channels, 3, "F-1", "330", true},
        {"status channel", 0, {"TRIP"}, channels, 4, "TRIP", "41", false},
        {"trigger window", 0, {"Trigger Window"}, channels, 0, "Trigger Window", "200", false},
        {"two selected: the later one", 0, {"VA-1", "F-1"}, channels, 3, "F-1", "330", true},
        {"nothing selected", 0, {}, channels, -1, "", "0", false},
        {"group mode: a group with its legend flag", 1, {"IA(Current)"}, groups, 2, "IA(Current)", "420", true},
        {"group mode: a status channel of the selected status group", 1, {"Digital Status", "52A"}, groups, 5, "52A", "42",
         false},
        {"group mode: a status channel of an unselected group", 1, {"52A"}, groups, -1, "", "0", false},
        {"group mode: a channel of a shared diagram is not listed", 1, {"IA-1"}, groups, -1, "", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadMixed(c.groupMode);
        // Every object its own height and a set legend flag, so that what is shown names its source.
        const std::pair<const char*, int> heights[] = {{"VA-1", 310}, {"IA-1", 320}, {"F-1", 330}, {"TRIP", 41}, {"52A", 42}};
        for (const auto& [name, height] : heights)
            Channel(name)->SetHeight(height);
        // Setting a group's height directly leaves its channels alone: IA-1 is still expected to
        // show 320 after its group got 420. Passing the height on to the channels is left to
        // Apply.
        const std::pair<const char*, int> groupHeights[] = {{"VA(Voltage)", 410}, {"IA(Current)", 420}, {"F(Frequency)", 430}};
        for (const auto& [name, height] : groupHeights)
            Group(name)->SetHeight(height);
        for (CObjGroup* group : Record().Groups()) {
            group->SetLegend(true);
            for (CObj* object : group->m_lstObjects)
                object->SetLegend(true);
        }
        Select(c.selected);
        // A dialog keeps its name and height from one run to the next, so a reused one would show
        // the former case's values where nothing is selected.
        NewDialog();
        OpenDialog();

        EXPECT_EQ(Items(), c.items);
        EXPECT_EQ(m_dlg->List()->currentRow(), c.row);
        EXPECT_EQ(Name(), QString::fromUtf8(c.name));
        EXPECT_EQ(Height(), QString::fromUtf8(c.height));
        // Every object had its flag set above, so an unchecked box comes from the dialog's choice
        // of which kinds show their flag, not from the data.
        EXPECT_EQ(m_dlg->LegendBox()->isChecked(), c.legend);
        EXPECT_FALSE(m_dlg->ApplyButton()->isEnabled());
        EXPECT_FALSE(m_dlg->LegendBox()->isEnabled());
        m_dlg->reject();
    }
}

TEST_F(ChannelDialog, EditsEnableApplyAndTheHeightTakesDigitsOnly)
{
    LoadMixed();
    Select({"IA-1"});
    struct Case {
        const char* what;
        // A pointer to the getter lets the same loop type into either field.
        QLineEdit* (CDlgChProperty::*edit)() const;
        const char* typed;
        QString expected;
    };
    // The height field starts at 300 and drops the letter of 1a2, which leaves 30012. That is
    // beyond the allowed range, but the range is checked on Apply and not while typing.
    const Case cases[] = {
        {"name", &CDlgChProperty::NameEdit, "x", QStringLiteral("IA-1x")},
        {"height", &CDlgChProperty::HeightEdit, "1a2", QStringLiteral("30012")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDialog();
        // The second case reopens the dialog after a cancelled edit, so opening must also switch
        // Apply off again.
        ASSERT_FALSE(m_dlg->ApplyButton()->isEnabled());
        QLineEdit* edit = (m_dlg.get()->*c.edit)();
        edit->setFocus();
        // Moves the cursor to the end without selecting, so that the keys are appended and do not
        // replace the text.
        edit->end(false);
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), c.expected);
        EXPECT_TRUE(m_dlg->ApplyButton()->isEnabled());
        m_dlg->reject();
    }
}

TEST_F(ChannelDialog, OkAppliesPendingEditsAndCancelKeepsWhatWasApplied)
{
    struct Case {
        const char* what;
        bool edit;
        bool apply;
        QPushButton* (CDlgChProperty::*finish)() const;
        const char* name;
        int height;
        int relayouts;
        int result;
    };
    const Case cases[] = {
        {"OK without Apply applies the edit", true, false, &CDlgChProperty::OkButton, "IA-NEW", 350, 1, QDialog::Accepted},
        {"Apply then Cancel keeps the change", true, true, &CDlgChProperty::CancelButton, "IA-NEW", 350, 1, QDialog::Rejected},
        {"Apply then OK applies once", true, true, &CDlgChProperty::OkButton, "IA-NEW", 350, 1, QDialog::Accepted},
        {"Cancel without Apply changes nothing", true, false, &CDlgChProperty::CancelButton, "IA-1", 300, 0,
         QDialog::Rejected},
        {"OK without an edit applies nothing", false, false, &CDlgChProperty::OkButton, "IA-1", 300, 0, QDialog::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadMixed();
        Select({"IA-1"});
        // Held by pointer, because after a rename the channel can no longer be found as IA-1.
        CObj* channel = Channel("IA-1");
        m_nRelayouts = 0;
        OpenDialog();
        if (c.edit) {
            m_dlg->NameEdit()->setText(QStringLiteral("IA-NEW"));
            m_dlg->HeightEdit()->setText(QStringLiteral("350"));
            // setText() emits textChanged but not textEdited, and Apply must come on for it all
            // the same.
            EXPECT_TRUE(m_dlg->ApplyButton()->isEnabled());
        }
        if (c.apply) {
            Click(m_dlg->ApplyButton());
            EXPECT_FALSE(m_dlg->ApplyButton()->isEnabled());
            // Row 2 is IA-1, after the trigger window and VA-1.
            EXPECT_EQ(m_dlg->List()->item(2)->text(), QStringLiteral("IA-NEW"));
            EXPECT_TRUE(m_dlg->isVisible());
        }
        Click((m_dlg.get()->*c.finish)());
        EXPECT_FALSE(m_dlg->isVisible());
        EXPECT_EQ(m_dlg->result(), c.result);
        EXPECT_EQ(channel->GetName(), c.name);
        EXPECT_EQ(channel->GetHeight(), c.height);
        // OK applies only edits that are still pending: after Apply there are none left, so the
        // count stays at 1 and does not reach 2.
        EXPECT_EQ(m_nRelayouts, c.relayouts);
        // The other rows are left alone.
        EXPECT_EQ(Channel("VA-1")->GetHeight(), 300);
        EXPECT_EQ(Channel("F-1")->GetHeight(), 300);
    }
}

TEST_F(ChannelDialog, ApplyStoresTheLegendBoxIntoTheChannel)
{
    struct Case {
        const char* channel;
        bool before;
        bool after;
    };
    // Only current and frequency channels show their flag; any other starts unchecked, also after a
    // run of the same dialog that had it checked.
    const Case cases[] = {{"IA-1", true, true}, {"VA-1", true, false}, {"F-1", true, true}, {"TRIP", true, false},
                          {"IA-1", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        LoadMixed();
        Select({c.channel});
        Channel(c.channel)->SetLegend(c.before);
        OpenDialog();
        // The legend box is disabled, so the height serves as the edit and the state of the box is
        // stored along with it.
        m_dlg->HeightEdit()->setText(QStringLiteral("280"));
        ASSERT_TRUE(m_dlg->Apply());
        // Apply writes the box as it stands. VA-1 goes in with its flag set, shows an unchecked
        // box, and so comes out with the flag cleared.
        EXPECT_EQ(Channel(c.channel)->GetLegend(), c.after);
        EXPECT_EQ(Channel(c.channel)->GetHeight(), 280);
        m_dlg->reject();
    }
}

TEST_F(ChannelDialog, HeightOutsideTheRangeShowsTheRangeAndChangesNothing)
{
    struct Case {
        const char* text;
        QPushButton* (CDlgChProperty::*button)() const;
        QString message;  // empty: accepted
    };
    // The last two rows are the limits themselves and must pass. An empty text is no number at all
    // and has a message of its own.
    const Case cases[] = {
        {"4", &CDlgChProperty::ApplyButton, kRangeMessage},
        {"1001", &CDlgChProperty::ApplyButton, kRangeMessage},
        {"4", &CDlgChProperty::OkButton, kRangeMessage},
        {"1001", &CDlgChProperty::OkButton, kRangeMessage},
        {"0", &CDlgChProperty::OkButton, kRangeMessage},
        {"", &CDlgChProperty::ApplyButton, QStringLiteral("Please enter a positive integer.")},
        {"5", &CDlgChProperty::ApplyButton, QString()},
        {"1000", &CDlgChProperty::OkButton, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.button == &CDlgChProperty::OkButton ? " with OK" : " with Apply"));
        LoadMixed();
        Select({"IA-1"});
        m_nRelayouts = 0;
        OpenDialog();
        m_dlg->NameEdit()->setText(QStringLiteral("IA-NEW"));
        m_dlg->HeightEdit()->setText(QString::fromUtf8(c.text));

        // Set up before the click, so that it is already in place when the message box appears.
        CMessageBoxCatcher catcher;
        Click((m_dlg.get()->*c.button)());
        if (!c.message.isEmpty()) {
            ASSERT_TRUE(catcher.WaitForCount(1));
            EXPECT_EQ(catcher.Texts(), QStringList{c.message});
            // A refused height keeps the dialog open after OK as well, with the edits still
            // pending.
            EXPECT_TRUE(m_dlg->isVisible());
            EXPECT_TRUE(m_dlg->ApplyButton()->isEnabled());
            // The new name was valid, yet it is not stored either: name and height are taken
            // together or not at all.
            EXPECT_EQ(m_dlg->List()->item(2)->text(), QStringLiteral("IA-1"));
            EXPECT_EQ(m_dlg->GetChannelName(), "IA-1");
            EXPECT_EQ(m_dlg->GetChannelHeight(), 300u);
            EXPECT_EQ(m_nRelayouts, 0);
            EXPECT_EQ(Channel("IA-1")->GetHeight(), 300);
        } else {
            // Runs the event loop for 50 ms, so that an unwanted message box would have time to
            // appear and be caught.
            QTest::qWait(50);
            EXPECT_TRUE(catcher.Texts().isEmpty());
            EXPECT_EQ(m_nRelayouts, 1);
            const CObj* renamed = Channel("IA-NEW");
            ASSERT_NE(renamed, nullptr);
            // std::stoi would throw on the empty text, but that case expects a message and takes
            // the other branch.
            EXPECT_EQ(renamed->GetHeight(), std::stoi(c.text));
        }
        m_dlg->reject();
    }
}

TEST_F(ChannelDialog, ApplyAfterAFailedOneStillFindsTheObjectByItsOldName)
{
    LoadMixed();
    Select({"IA-1"});
    OpenDialog();
    m_dlg->NameEdit()->setText(QStringLiteral("IA-NEW"));
    m_dlg->HeightEdit()->setText(QStringLiteral("4"));
    {
        CMessageBoxCatcher catcher;
        EXPECT_FALSE(m_dlg->Apply());
        EXPECT_EQ(catcher.Texts(), QStringList{kRangeMessage});
    }
    m_dlg->HeightEdit()->setText(QStringLiteral("50"));
    // The object is looked up by the name last taken over, IA-1, and not by the name field, which
    // has read IA-NEW since before the refused try. Had the refusal stored the new name, no object
    // would be found here.
    EXPECT_TRUE(m_dlg->Apply());
    const CObj* renamed = Channel("IA-NEW");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->GetHeight(), 50);
    EXPECT_EQ(m_nRelayouts, 1);
    EXPECT_EQ(Items(), (QStringList{"Trigger Window", "VA-1", "IA-NEW", "F-1", "TRIP", "52A"}));
}

TEST_F(ChannelDialog, GroupModeEditsGroupsAndStatusChannels)
{
    // Three current channels share one group, so that a height set on the group can be seen to
    // reach several channels.
    Load({{"I-A", "A"}, {"I-B", "A"}, {"I-C", "A"}, {"V-A", "kV"}}, {"TRIP", "52A"}, 1);
    Select({"I(Current)"});
    CObjGroup* current = Group("I(Current)");
    CObjGroup* digital = Group("Digital Status");
    current->SetLegend(true);
    OpenDialog();
    EXPECT_EQ(Items(), (QStringList{"Trigger Window", "I(Current)", "V(Voltage)", "TRIP", "52A"}));
    EXPECT_EQ(Name(), QStringLiteral("I(Current)"));
    EXPECT_EQ(Height(), QStringLiteral("400"));

    // A group's height goes to each of its channels; the channels keep their names.
    m_dlg->NameEdit()->setText(QStringLiteral("Feeder"));
    m_dlg->HeightEdit()->setText(QStringLiteral("250"));
    Click(m_dlg->ApplyButton());
    EXPECT_EQ(current->GetName(), "Feeder");
    EXPECT_EQ(current->GetHeight(), 250);
    // A current group shows its flag when opened, so the box was checked and Apply stored it back
    // as set.
    EXPECT_TRUE(current->GetLegend());
    for (const char* name : {"I-A", "I-B", "I-C"})
        EXPECT_EQ(Channel(name)->GetHeight(), 250) << name;
    EXPECT_EQ(Channel("I-A")->GetName(), "I-A");
    // Neither the other group nor its channel may move; the two start from different heights, 400
    // and 300.
    EXPECT_EQ(Group("V(Voltage)")->GetHeight(), 400);
    EXPECT_EQ(Channel("V-A")->GetHeight(), 300);
    EXPECT_EQ(Items(), (QStringList{"Trigger Window", "Feeder", "V(Voltage)", "TRIP", "52A"}));
    EXPECT_EQ(m_nRelayouts, 1);

    // A status channel takes the height only; its group is not touched.
    const int digitalHeight = digital->GetHeight();
    // Row 3 is TRIP, after the trigger window and the two analog groups.
    ClickItem(3);
    EXPECT_EQ(Name(), QStringLiteral("TRIP"));
    EXPECT_EQ(Height(), QStringLiteral("40"));
    m_dlg->NameEdit()->setText(QStringLiteral("X"));
    m_dlg->HeightEdit()->setText(QStringLiteral("60"));
    Click(m_dlg->ApplyButton());
    // The channel is still found under its old name, so the X typed above was not stored.
    EXPECT_EQ(Channel("TRIP")->GetHeight(), 60);
    EXPECT_EQ(Channel("52A")->GetHeight(), 40);
    EXPECT_EQ(digital->GetHeight(), digitalHeight);
    EXPECT_EQ(digital->GetName(), "Digital Status");
    EXPECT_EQ(m_nRelayouts, 2);

    // Selecting a group shows the group.
    ClickItem(1);
    EXPECT_EQ(Name(), QStringLiteral("Feeder"));
    EXPECT_EQ(Height(), QStringLiteral("250"));
    EXPECT_TRUE(m_dlg->LegendBox()->isChecked());
}

TEST_F(ChannelDialog, ChannelsNamedAlikeShowAndEditTheFirst)
{
    // Rows 1 and 3 of the list carry the same name; the second channel is the selected one.
    for (const int row : {1, 3}) {
        SCOPED_TRACE(row);
        Load({{"IA-1", "A"}, {"VA-1", "kV"}, {"IA-1", "A"}}, {}, 0);
        Channel("IA-1", 1)->SetHeight(700);
        Select({});
        // Set by hand, because Select() goes by name and would flag both channels.
        Channel("IA-1", 1)->m_bSelected = true;
        m_nRelayouts = 0;
        NewDialog();
        OpenDialog();
        ASSERT_EQ(Items(), (QStringList{"Trigger Window", "IA-1", "VA-1", "IA-1"}));
        // Opened on the selected one's values, with the list on the first item of that name.
        EXPECT_EQ(Height(), QStringLiteral("700"));
        EXPECT_EQ(m_dlg->List()->currentRow(), 1);

        // Row 1 is already current when the dialog opens. Going by way of row 2 makes the next
        // click a real change of row, which fills the fields anew.
        ClickItem(2);
        ClickItem(row);
        ASSERT_EQ(m_dlg->List()->currentRow(), row);
        EXPECT_EQ(Name(), QStringLiteral("IA-1"));
        // Both rows lead to the first channel of that name, hence its 300 and not the 700 of the
        // second.
        EXPECT_EQ(Height(), QStringLiteral("300"));

        m_dlg->NameEdit()->setText(QStringLiteral("IA-9"));
        m_dlg->HeightEdit()->setText(QStringLiteral("555"));
        Click(m_dlg->ApplyButton());
        EXPECT_EQ(Channel("IA-9")->GetHeight(), 555);
        // The first channel is now IA-9, so the look-up for IA-1 reaches the second one, which
        // kept its 700.
        EXPECT_EQ(Channel("IA-1")->GetHeight(), 700);
        // Group 0 is the trigger window; the head of group 1 is the channel that came first in the
        // file.
        EXPECT_EQ(Record().Groups().GetAt(1)->m_lstObjects.GetHead()->GetName(), "IA-9");
        // The new text goes to the clicked row, also when that is row 3.
        EXPECT_EQ(m_dlg->List()->item(row)->text(), QStringLiteral("IA-9"));
        EXPECT_EQ(m_nRelayouts, 1);
        m_dlg->reject();
    }
}

TEST_F(ChannelDialog, TheListIgnoresLetterCaseButTheLookUpDoesNot)
{
    // The rows are the trigger window, ia-1 and IA-1. The selected channel is in row 2, but a
    // search that ignores case stops at row 1.
    Load({{"ia-1", "A"}, {"IA-1", "A"}}, {}, 0);
    Select({"IA-1"});
    Channel("IA-1")->SetHeight(600);
    OpenDialog();
    // The first item spelt alike is current; the values are the selected channel's.
    EXPECT_EQ(m_dlg->List()->currentRow(), 1);
    EXPECT_EQ(Name(), QStringLiteral("IA-1"));
    EXPECT_EQ(Height(), QStringLiteral("600"));

    // Apply looks for the exact name IA-1 taken over on opening, so the current row, which is
    // ia-1, does not decide which channel changes.
    m_dlg->HeightEdit()->setText(QStringLiteral("650"));
    ASSERT_TRUE(m_dlg->Apply());
    EXPECT_EQ(Channel("IA-1")->GetHeight(), 650);
    EXPECT_EQ(Channel("ia-1")->GetHeight(), 300);
}

TEST_F(ChannelDialog, NameAndHeightCarryOverToTheNextRun)
{
    LoadMixed();
    Select({"IA-1"});
    OpenDialog();
    m_dlg->NameEdit()->setText(QStringLiteral("IA-X"));
    m_dlg->HeightEdit()->setText(QStringLiteral("450"));
    Click(m_dlg->OkButton());
    ASSERT_EQ(Channel("IA-X")->GetHeight(), 450);

    // A new record with nothing selected: the last applied values are shown, and no item is current.
    LoadMixed();
    Select({});
    m_nRelayouts = 0;
    // The same dialog object on purpose, without NewDialog(): the carried-over values live in it.
    OpenDialog();
    EXPECT_EQ(Name(), QStringLiteral("IA-X"));
    EXPECT_EQ(Height(), QStringLiteral("450"));
    EXPECT_EQ(m_dlg->List()->currentRow(), -1);
    EXPECT_FALSE(m_dlg->ApplyButton()->isEnabled());

    // Edits that are cancelled do not carry over; an Apply that finds no object changes nothing.
    m_dlg->NameEdit()->setText(QStringLiteral("IA-Y"));
    m_dlg->HeightEdit()->setText(QStringLiteral("470"));
    // The new record has no IA-X. The height is in range, so Apply still returns true and keeps
    // the typed values, but with no object changed there is no new layout and the button stays on.
    EXPECT_TRUE(m_dlg->Apply());
    EXPECT_EQ(m_nRelayouts, 0);
    EXPECT_TRUE(m_dlg->ApplyButton()->isEnabled());
    EXPECT_EQ(Channel("IA-1")->GetHeight(), 300);
    m_dlg->NameEdit()->setText(QStringLiteral("IA-Z"));
    Click(m_dlg->CancelButton());
    OpenDialog();
    // IA-Y was kept by the Apply that found no object; IA-Z was typed after it and was dropped by
    // Cancel.
    EXPECT_EQ(Name(), QStringLiteral("IA-Y"));
    EXPECT_EQ(Height(), QStringLiteral("470"));
    m_dlg->reject();
}

// With the waveform view: Apply lays the rows out again.
class ChannelDialogView : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        m_pDoc = Open(MakeRecord(QStringLiteral("dlg"), 3, 2));
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use both
        // pointers without checking them.
        ASSERT_NE(m_pDoc, nullptr);
        m_pView = ActiveView();
        ASSERT_NE(m_pView, nullptr);
    }
    CComtradeAssay& Record() { return m_pDoc->Record(); }
    // Group 0 is the trigger window, so channels are counted from group 1.
    CObj* Row(int group) { return Record().Groups().GetAt(group)->m_lstObjects.GetHead(); }
    std::function<void()> Relayout()
    {
        // Counts like the callback of the other fixture, but also has the view compute the label
        // rectangles that the tests compare.
        return [this] {
            ++m_nRelayouts;
            m_pView->Relayout(0, true);
        };
    }

    COndalisDoc* m_pDoc = nullptr;
    COndalisView* m_pView = nullptr;
    CDlgChProperty m_dlg;
    int m_nRelayouts = 0;
};

TEST_F(ChannelDialogView, ApplyLaysTheRowsOutWithTheNewHeight)
{
    CObj* first = Row(1);
    CObj* second = Row(2);
    ASSERT_EQ(first->GetHeight(), 300);
    // Copied before the change, because the new layout moves the rectangles.
    const CRect label = first->GetLabelRect();
    CObj* last = Record().Groups().GetTail()->m_lstObjects.GetTail();
    const int lastBottom = last->GetLabelRect().bottom;
    first->m_bSelected = true;

    m_dlg.Open(Record(), Relayout());
    EXPECT_EQ(m_dlg.NameEdit()->text(), QString::fromStdString(first->GetName()));
    m_dlg.HeightEdit()->setText(QStringLiteral("500"));
    ASSERT_TRUE(m_dlg.Apply());
    EXPECT_EQ(m_nRelayouts, 1);
    // Logical y falls towards the bottom of the page, so a height of 500 puts the bottom edge at
    // top - 500.
    EXPECT_EQ(first->GetLabelRect(), (CRect{label.left, label.top, label.right, label.top - 500}));
    EXPECT_EQ(second->GetLabelRect().top, label.top - 500);
    // The row grew from 300 to 500, and everything below it moves down by the difference of 200.
    EXPECT_EQ(last->GetLabelRect().bottom, lastBottom - 200);
}

TEST_F(ChannelDialogView, RunIsModalAndReturnClosesWithOk)
{
    CObj* first = Row(1);
    first->m_bSelected = true;
    const std::string oldName = first->GetName();
    QString shownName;
    // Run() blocks until the dialog closes, so the steps are queued beforehand and run inside its
    // own event loop.
    QTimer::singleShot(0, &m_dlg, [&] {
        shownName = m_dlg.NameEdit()->text();
        m_dlg.NameEdit()->setText(QStringLiteral("Renamed"));
        // Return in the name field triggers the default button, OK, which applies the pending name
        // before it closes the dialog.
        QTest::keyClick(m_dlg.NameEdit(), Qt::Key_Return);
    });
    // Nothing may hang the test should the dialog not close.
    QTimer::singleShot(5000, &m_dlg, &QDialog::reject);
    EXPECT_EQ(m_dlg.Run(Record(), Relayout()), QDialog::Accepted);
    EXPECT_EQ(shownName, QString::fromStdString(oldName));
    EXPECT_EQ(first->GetName(), "Renamed");
    EXPECT_EQ(m_nRelayouts, 1);
    EXPECT_EQ(m_dlg.GetChannelName(), "Renamed");
}

}  // namespace
