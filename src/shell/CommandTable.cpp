/*
 * Describes the application's commands as fixed data and answers questions about them by command
 * id. The rows are built once, on the first call of All(), and are then shared read-only; Find()
 * hands out pointers into them. A row keeps its menu text and prompt in a packed form, and the
 * CCommandInfo methods cut the wanted part out at each call. The default toolbar, the default keys
 * and the hidden commands are separate lists tied to the rows by id alone, so a new command may
 * need an entry in several places.
 */
#include "shell/CommandTable.h"

#include <QStringList>

namespace {

// These strings are set up with the program's other globals, in no fixed order relative to those
// of other source files. All() copies them into the rows, so it should first be called after
// start-up has reached main().
const QString kFile = QStringLiteral("File");
const QString kView = QStringLiteral("View");
const QString kWindow = QStringLiteral("Window");
const QString kHelp = QStringLiteral("Help");

// Each row follows the field order of CCommandInfo: id, menu text, prompt, icon flag, category.
// Menu text and prompt are both strings, so swapping them still compiles. In the menu text, a tab
// starts the shortcut part, which is only text here; the keys themselves come from
// DefaultShortcuts(), and the two must be kept in step by hand.
std::vector<CCommandInfo> MakeTable()
{
    using namespace cmd;
    // The rows are not sorted by id. An empty category marks a command without a menu in this
    // list, such as Save or the cursor moves, and an empty prompt leaves the status text empty.
    return {
        {kFileOpen, "&Open...\tCtrl+O", "Open an existing document\nOpen", true, kFile},
        {kFileClose, "&Close", "Close the active document\nClose", false, kFile},
        {kFileMru, "Recent File", "Open this document", false, kFile},
        {kFileArchive, "&Archive...", "Search an index of many records and open one\nArchive", false, kFile},
        {kAppExit, "E&xit", "Quit the application; prompts to save documents\nExit", false, kFile},
        {kFilePrintSetup, "P&rint Setup...", "Change the printer and printing options\nPrint Setup", false, kFile},
        {kFileSave, "&Save\tCtrl+S", "Save the active document\nSave", false, QString()},
        {kFileSaveAs, "Save &As...", "Save the active document with a new name\nSave As", false, QString()},
        {kExportPicture, "Export &Picture...", "Save the diagrams as the window shows them as a PNG, PDF or SVG file\nExport Picture", false, kFile},
        {kExportSamples, "Export Sa&mples...", "Save the samples between the cursors or of the whole record as a CSV file\nExport Samples", false, kFile},
        {kSaveRangeAs, "Save &Range As...", "Save the records between the two cursors as a new record\nSave Range As", false, kFile},
        {kFilePrint, "&Print...", "Print the active document\nPrint", false, kFile},
        {kFilePrintPreview, "Print Pre&view", "Display full pages\nPrint Preview", false, kFile},
        {kPaneVector, "Vector View", "Vector View", true, kView},
        {kPaneHarmonicList, "Harmonic List(%)", "Harmonic List(%)", true, kView},
        {kPaneHarmonicVal, "Harmonic List(Mag)", "Harmonic List(Mag && Phase)", true, kView},
        {kPaneAnalog, "Analog Value", "Analogl Value", true, kView},
        {kPaneHeader, "Inform. View", "Relay Inform.", true, kView},
        {kPaneCloseAll, "Close All Viewer", "Close All View", true, kView},
        {kFindChannel, "&Find Channel...\tCtrl+F", "Select and show the next row whose name holds a text\nFind Channel", false, kView},
        {kRecordCheck, "Record C&heck...", "Show how the record was read and the repairs made to read it\nRecord Check", false, kView},
        {kViewStatusBar, "&Status Bar", "Show or hide the status bar\nToggle StatusBar", false, kView},
        {kViewToolbar, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar", false, kView},
        {kCustomize, "&Customize...", QString(), false, kView},
        {kGroupMode, "One Signal Group per Diagram", "One Signal Group per Diagram\nOne Signal", true, kWindow},
        {kInstantaneous, "Instaneous Values", "Instaneous Values\nInst.", true, kWindow},
        {kRms, "R.M.S. Values", "R.M.S. Values\nRMS", true, kWindow},
        {kZoom, "&Zoom", "Zoom", true, kWindow},
        {kOptimize, "&Optimize \t Ctrl+Shift+O", "Optimize", true, kWindow},
        {kSampleAxis, "X axis-Sample", "X-axis Sample Number\nSample", true, kWindow},
        {kTimeAxis, "X axis-Time", "X-axis Time(msec)\nTime", true, kWindow},
        {kPrimary, "Primary", "Display Primary Value\nPrimary", true, kWindow},
        {kSecondary, "Secondary", "Display Secondary Value\nSecondary", true, kWindow},
        {kWindowList, "Window List", QString(), false, kWindow},
        {kWindowNew, "&New Window", "Open another window for the active document\nNew Window", false, kWindow},
        {kWindowCascade, "&Cascade", "Arrange windows so they overlap\nCascade Windows", false, kWindow},
        {kWindowTile, "&Tile", "Arrange windows as non-overlapping tiles\nTile Windows", false, kWindow},
        {kWindowArrange, "&Arrange Icons", "Arrange icons at the bottom of the window\nArrange Icons", false, kWindow},
        {kAppAbout, "&About Ondalis...", "Display program information, version number and copyright\nAbout", false, kHelp},
        {kEditCopy, "&Copy", "Copy the selection and put it on the Clipboard\nCopy", false, QString()},
        {kEditCut, "Cu&t", "Cut the selection and put it on the Clipboard\nCut", false, QString()},
        {kEditPaste, "&Paste", "Insert Clipboard contents\nPaste", false, QString()},
        {kEditUndo, "&Undo", "Undo the last action\nUndo", false, QString()},
        {kNextPane, "Next Pane", "Switch to the next window pane\nNext Pane", false, QString()},
        {kPrevPane, "Previous Pane", "Switch back to the previous window pane\nPrevious Pane", false, QString()},
        {kCursorPrevSample, "Cursor Left", "Move the last dragged cursor one sample left\nCursor Left", false,
         QString()},
        {kCursorNextSample, "Cursor Right", "Move the last dragged cursor one sample right\nCursor Right", false,
         QString()},
        {kCursorPrevCycle, "Cursor Cycle Left", "Move the last dragged cursor one cycle left\nCursor Cycle Left", false,
         QString()},
        {kCursorNextCycle, "Cursor Cycle Right", "Move the last dragged cursor one cycle right\nCursor Cycle Right",
         false, QString()},
        {kPanePowerSystem, "Power System", "Sequences, power, frequency, loops and fault place at the cursor\nPower System", true, kView},
        {kPhaseSets, "Phase &Sets...", "Change the phase sets, bays and line data of the record's recorder\nPhase Sets", false, kView},
        {kAddCalculatedRow, "Add &Calculated Row...", "Add or remove rows of sequence magnitudes, power, frequency and loop impedances\nAdd Calculated Row", false, kView},
        {kPaneSummary, "Summary", "What happened: inception, fault type, clearing, peaks, contacts and the sequence of events\nSummary", true, kView},
        {kGoToInception, "Go to &Inception", "Put cursor 1 on the fault's inception\nGo to Inception", false, kView},
        {kGoToClearing, "Go to C&learing", "Put cursor 2 on the fault's clearing\nGo to Clearing", false, kView},
        {kFaultReport, "Fault &Report...", "Preview and save a report of the fault as a PDF or HTML file\nFault Report", false, kFile},
        {kPaneImpedance, "Impedance", "The loops' impedances between the cursors on the R-X plane, with the line\nImpedance", true, kView},
        {kPhasorsBySet, "Phasors by Phase Set", "Draw each phase set's phases and sequence components in one vector diagram\nPhasors by Phase Set", false, kView},
    };
}

}  // namespace

// Takes what stands before the first line break, or the whole prompt if there is none.
QString CCommandInfo::StatusText() const
{
    // The status bar shows the prompt as plain text: a doubled ampersand is one.
    QString text = m_strPrompt.section(QLatin1Char('\n'), 0, 0);
    // "Harmonic List(Mag && Phase)" becomes "Harmonic List(Mag & Phase)".
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text;
}

// Takes everything after the first line break: the prompt of kGroupMode gives "One Signal", while
// that of kPaneVector has no break and gives "Vector View" whole.
QString CCommandInfo::ToolTip() const
{
    // A prompt without a line break has no tooltip part; its prompt stands in, as a toolbar needs one.
    QString tip = m_strPrompt.contains(QLatin1Char('\n')) ? m_strPrompt.section(QLatin1Char('\n'), 1) : m_strPrompt;
    // Reached with an empty prompt or with nothing after the break. kCustomize has no prompt, so
    // its tooltip is "Customize...", made from the menu text.
    if (tip.isEmpty())
        tip = PlainName();
    // Tooltips show a doubled ampersand as one, as the prompt strings expect.
    tip.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return tip;
}

QString CCommandInfo::PlainName() const
{
    // The cut comes before the trim, because blanks may stand next to the tab: "&Optimize \t
    // Ctrl+Shift+O" gives "&Optimize " and then "&Optimize".
    QString name = m_strMenuText.section(QLatin1Char('\t'), 0, 0).trimmed();
    // Doubled ampersands are parked as a control character while the single ones, the mnemonic
    // marks, are removed. Without this step the removal would take both halves of a pair, and "A
    // && B" would lose its ampersand. The order of the three replacements therefore matters, and a
    // menu text must not itself contain \x01.
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove(QLatin1Char('&'));
    name.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return name;
}

const std::vector<CCommandInfo>& CCommandTable::All()
{
    // A local static is built on the first call, even if several threads arrive together, and
    // lives until the program ends, so references and pointers to its rows stay valid.
    static const std::vector<CCommandInfo> table = MakeTable();
    return table;
}

// Scans the rows in order, so if an id were entered twice the first row would win. The result
// points into the shared table and must not be deleted.
const CCommandInfo* CCommandTable::Find(int id)
{
    for (const CCommandInfo& info : All())
        if (info.m_nId == id)
            return &info;
    // Null for an unknown id, and also for 0, the toolbar's separator, so callers going through
    // DefaultToolbar() must treat 0 before they use the result.
    return nullptr;
}

const std::vector<int>& CCommandTable::DefaultToolbar()
{
    using namespace cmd;
    // The 0 entries split the buttons into six groups, which works because no command has the id
    // 0. The commands listed here are exactly those whose icon flag is set in the table.
    static const std::vector<int> bar = {
        kFileOpen, 0, kGroupMode, kZoom, kOptimize, 0, kInstantaneous, kRms, 0, kPrimary, kSecondary, 0,
        kSampleAxis, kTimeAxis, 0, kPaneVector, kPaneAnalog, kPaneHarmonicList, kPaneHarmonicVal, kPaneHeader,
        kPaneCloseAll, kPanePowerSystem, kPaneSummary, kPaneImpedance,
    };
    return bar;
}

// The first key in a list is the main one and a second is an alternative, as with Ctrl+C and
// Ctrl+Ins. No key appears under two commands; keep it so, since Qt treats a key shared by two
// enabled actions in one window as ambiguous and triggers neither.
QStringList CCommandTable::DefaultShortcuts(int id)
{
    using namespace cmd;
    switch (id) {
    case kFileOpen:
        return {QStringLiteral("Ctrl+O")};
    case kFileSave:
        return {QStringLiteral("Ctrl+S")};
    case kEditCopy:
        return {QStringLiteral("Ctrl+C"), QStringLiteral("Ctrl+Ins")};
    case kEditCut:
        return {QStringLiteral("Ctrl+X"), QStringLiteral("Shift+Del")};
    case kEditPaste:
        return {QStringLiteral("Ctrl+V"), QStringLiteral("Shift+Ins")};
    case kEditUndo:
        return {QStringLiteral("Ctrl+Z"), QStringLiteral("Alt+Backspace")};
    case kNextPane:
        return {QStringLiteral("F6")};
    case kFindChannel:
        return {QStringLiteral("Ctrl+F")};
    case kPrevPane:
        return {QStringLiteral("Shift+F6")};
    case kOptimize:
        // The menu item names this key, so the key does what the menu says.
        return {QStringLiteral("Ctrl+Shift+O")};
    // Bare arrow keys also move within lists and text fields. CChildFrame's header states that the
    // cursor commands are enabled only while the waveform view has the focus.
    case kCursorPrevSample:
        return {QStringLiteral("Left")};
    case kCursorNextSample:
        return {QStringLiteral("Right")};
    case kCursorPrevCycle:
        return {QStringLiteral("Shift+Left")};
    case kCursorNextCycle:
        return {QStringLiteral("Shift+Right")};
    default:
        // An empty list, for commands without a default key and for unknown ids alike.
        return {};
    }
}

// Hidden commands keep their rows in the table, so Find() still returns them; an unknown id counts
// as not hidden.
bool CCommandTable::IsHiddenCommand(int id)
{
    return id == cmd::kWindowCascade || id == cmd::kFilePrint || id == cmd::kFilePrintPreview;
}
