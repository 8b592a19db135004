#pragma once

#include <QString>

#include <vector>

// Command ids. They are the keys of the saved shortcuts and toolbar buttons, so they never change.
namespace cmd {
constexpr int kFileOpen = 57601;
constexpr int kFileClose = 57602;
constexpr int kFileSave = 57603;
constexpr int kFileSaveAs = 57604;
constexpr int kFilePrintSetup = 57606;
constexpr int kFilePrint = 57607;
constexpr int kFilePrintPreview = 57609;
constexpr int kFileMru = 57616;
constexpr int kEditCopy = 57634;
constexpr int kEditCut = 57635;
constexpr int kEditPaste = 57637;
constexpr int kEditUndo = 57643;
constexpr int kWindowNew = 57648;
constexpr int kWindowArrange = 57649;
constexpr int kWindowCascade = 57650;
constexpr int kWindowTile = 57651;
constexpr int kAppAbout = 57664;
constexpr int kAppExit = 57665;
constexpr int kNextPane = 57680;
constexpr int kPrevPane = 57681;
constexpr int kViewToolbar = 59392;
constexpr int kViewStatusBar = 59393;
constexpr int kWindowList = 35000;
constexpr int kCustomize = 35001;
// The cursor dragged last, moved by the keyboard: one sample, or one cycle.
constexpr int kCursorPrevSample = 35010;
constexpr int kCursorNextSample = 35011;
constexpr int kCursorPrevCycle = 35012;
constexpr int kCursorNextCycle = 35013;
// Saving what the user sees and the samples between the cursors.
constexpr int kExportPicture = 35020;
constexpr int kExportSamples = 35021;
constexpr int kSaveRangeAs = 35022;
// How the record was read: as written, or with repairs.
constexpr int kRecordCheck = 35030;
constexpr int kInstantaneous = 32773;
constexpr int kRms = 32774;
constexpr int kZoom = 32777;
constexpr int kOptimize = 32778;
constexpr int kGroupMode = 32779;
constexpr int kPrimary = 32783;
constexpr int kSecondary = 32784;
constexpr int kTimeAxis = 32791;
constexpr int kSampleAxis = 32792;
constexpr int kPaneHarmonicVal = 32796;
constexpr int kPaneHeader = 32797;
constexpr int kPaneVector = 32798;
constexpr int kPaneAnalog = 32799;
constexpr int kPaneHarmonicList = 32800;
constexpr int kPaneCloseAll = 32801;
// The power-system pane and its phase sets and bays.
constexpr int kPanePowerSystem = 32802;
constexpr int kPhaseSets = 35040;
// The summary pane, the cursors put on the fault, and the fault report.
constexpr int kPaneSummary = 32803;
constexpr int kGoToInception = 35050;
constexpr int kGoToClearing = 35051;
constexpr int kFaultReport = 35052;
// The Impedance pane, and the vector view's diagrams by phase set.
constexpr int kPaneImpedance = 32804;
constexpr int kPhasorsBySet = 35041;
// Rows computed from the phase sets and bays.
constexpr int kAddCalculatedRow = 35042;
// The index of many records.
constexpr int kFileArchive = 35060;
// The next row whose name holds a text.
constexpr int kFindChannel = 35070;
}  // namespace cmd

// One command as the menus, the toolbar, the status bar and the customisation dialog show it.
struct CCommandInfo {
    int m_nId = 0;
    QString m_strMenuText;  // as in the menus; after a tab, the shortcut the menu names
    QString m_strPrompt;    // status-bar prompt, then a line break and the tooltip
    bool m_bToolbarIcon = false;
    QString m_strCategory;  // the menu of the open-record menu bar that holds the command

    // The prompt and the tooltip as plain texts (a doubled ampersand shown as one).
    QString StatusText() const;
    QString ToolTip() const;
    // The menu text without its shortcut part and without mnemonics, for lists.
    QString PlainName() const;
};

// Every command the application knows, in the order of the open-record menus.
class CCommandTable {
public:
    static const std::vector<CCommandInfo>& All();
    static const CCommandInfo* Find(int id);
    // The default toolbar: command ids, 0 for a separator.
    static const std::vector<int>& DefaultToolbar();
    // The default key bindings of a command (portable text of QKeySequence), in order.
    static QStringList DefaultShortcuts(int id);
    // Commands shown in menus only when the user expands them.
    static bool IsHiddenCommand(int id);
};
