/*
 * Runs a dialog with pages for the toolbar, the keyboard shortcuts and the menu and toolbar
 * options. The constructor takes the current settings from the command bars, the pages edit the
 * dialog's own members, and Apply(), run on OK, hands them back; Cancel drops the edits. A toolbar
 * edit changes m_lstToolbar, a list of item strings, and then calls ShowToolbar(), which rebuilds
 * the visible list together with m_arrRows, the map from rows to items. Key edits change m_mapKeys
 * and redraw through ShowCurrentKeys(). ShowOptions() brings the check boxes in line with
 * m_options.
 */
#include "shell/CustomizeSheet.h"

#include "shell/CommandTable.h"
#include "shell/Icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

const QString CCustomizeSheet::kAllCommands = QStringLiteral("All Commands");
const QString CCustomizeSheet::kBuiltInMenus = QStringLiteral("Built-in Menus");
// Serves as the category label, as the entry shown under it and as the starting title of a new
// menu, which UniqueMenuTitle() may number.
const QString CCustomizeSheet::kNewMenu = QStringLiteral("New Menu");

namespace {

// The parent owns the button. The object name identifies it apart from its caption, which helps
// where captions are alike, as with RemoveButton and RemoveKeyButton.
QPushButton* Button(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// Follows the table order and includes the commands that menus hide, so those can be put on the
// toolbar or given a key as well.
QList<int> AllCommandIds()
{
    QList<int> ids;
    for (const CCommandInfo& info : CCommandTable::All())
        ids.append(info.m_nId);
    return ids;
}

}  // namespace

// The given categories are extended here by one that holds the whole command table, so the
// category list is never empty.
CCustomizeSheet::CCustomizeSheet(CCommandBars& bars, const QList<CCategory>& categories, const QStringList& builtInMenus,
                                 QWidget* parent)
    : QDialog(parent),
      m_bars(bars),
      m_lstCategories(categories),
      m_lstBuiltInMenus(builtInMenus),
      m_lstToolbar(bars.ToolbarItems()),
      m_mapKeys(bars.AllShortcuts()),
      m_options(bars.Options())
{
    setObjectName(QStringLiteral("CustomizeSheet"));
    setWindowTitle(QStringLiteral("Customize"));
    // This must come before the pages are made, as both the commands page and the keyboard page
    // fill their category lists from m_lstCategories.
    m_lstCategories.append({kAllCommands, AllCommandIds()});

    m_pTabs = new QTabWidget(this);
    m_pTabs->addTab(MakeCommandsPage(), QStringLiteral("&Commands"));
    m_pTabs->addTab(MakeKeyboardPage(), QStringLiteral("&Keyboard"));
    m_pTabs->addTab(MakeOptionsPage(), QStringLiteral("&Options"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The settings are written before accept() closes the dialog, so code that runs after the
    // dialog is accepted already finds the bars updated.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(buttons);
    resize(640, 440);
}

// Turns an item string into its label. The special forms are tested first, and what is left is
// taken as a command id in decimal.
QString CCustomizeSheet::ItemText(const QString& item) const
{
    if (item == CCommandBars::kSeparator)
        return QStringLiteral("----- Separator -----");
    if (item.startsWith(CCommandBars::kMenuPrefix))
        return item.mid(CCommandBars::kMenuPrefix.size()) + QStringLiteral(" (menu)");
    CCommandBars::CNewMenu menu;
    if (CCommandBars::ParseNewMenu(item, menu))
        return menu.m_strTitle + QStringLiteral(" (new menu)");
    // toInt() gives 0 for text that is not a number, and no command has id 0. An item that cannot
    // be resolved is therefore shown by its raw text and can still be selected and removed.
    const CCommandInfo* info = CCommandTable::Find(item.toInt());
    return info != nullptr ? info->PlainName() : item;
}

// Any row out of range gives {-1, -1}. Callers can pass currentRow() straight in, even when it is
// -1, and need to test only m_nItem.
CCustomizeSheet::CRow CCustomizeSheet::RowAt(int row) const
{
    return row >= 0 && row < static_cast<int>(m_arrRows.size()) ? m_arrRows[static_cast<size_t>(row)] : CRow{-1, -1};
}

// The reverse of RowAt(). Child -1 stands for the row of the item itself, and 0 upwards for the
// commands inside a user's own menu.
int CCustomizeSheet::RowOf(int item, int child) const
{
    for (size_t i = 0; i < m_arrRows.size(); ++i)
        if (m_arrRows[i].m_nItem == item && m_arrRows[i].m_nChild == child)
            return static_cast<int>(i);
    return -1;
}

// Numbers a title that is already in use, starting from 2: with "New Menu" and "New Menu 2" on the
// toolbar, the next one becomes "New Menu 3". Only the user's own menus are compared, not the
// built-in ones.
QString CCustomizeSheet::UniqueMenuTitle(const QString& title) const
{
    QStringList taken;
    for (const QString& item : m_lstToolbar) {
        CCommandBars::CNewMenu menu;
        if (CCommandBars::ParseNewMenu(item, menu))
            taken.append(menu.m_strTitle);
    }
    QString unique = title;
    for (int n = 2; taken.contains(unique); ++n)
        unique = QStringLiteral("%1 %2").arg(title).arg(n);
    return unique;
}

// Builds the page and then fills it through the same slots that serve the user's clicks, so the
// connections have to be made before the first selection.
QWidget* CCustomizeSheet::MakeCommandsPage()
{
    auto* page = new QWidget(this);
    m_pCategories = new QListWidget(page);
    m_pCategories->setObjectName(QStringLiteral("Categories"));
    for (const CCategory& category : m_lstCategories)
        m_pCategories->addItem(category.m_strName);
    // ShowCategory() tells these two entries from the categories by row number alone, so they must
    // stay last and in this order.
    m_pCategories->addItem(kBuiltInMenus);
    m_pCategories->addItem(kNewMenu);
    m_pCommands = new QListWidget(page);
    m_pCommands->setObjectName(QStringLiteral("Commands"));
    m_pToolbarItems = new QListWidget(page);
    m_pToolbarItems->setObjectName(QStringLiteral("ToolbarItems"));

    QPushButton* add = Button(QStringLiteral("&Add >"), QStringLiteral("AddButton"), page);
    QPushButton* remove = Button(QStringLiteral("< &Remove"), QStringLiteral("RemoveButton"), page);
    QPushButton* separator = Button(QStringLiteral("Add &Separator"), QStringLiteral("SeparatorButton"), page);
    QPushButton* up = Button(QStringLiteral("Move &Up"), QStringLiteral("UpButton"), page);
    QPushButton* down = Button(QStringLiteral("Move &Down"), QStringLiteral("DownButton"), page);
    QPushButton* rename = Button(QStringLiteral("Re&name..."), QStringLiteral("RenameMenuButton"), page);
    QPushButton* reset = Button(QStringLiteral("R&eset"), QStringLiteral("ResetToolbarButton"), page);

    connect(m_pCategories, &QListWidget::currentRowChanged, this, &CCustomizeSheet::ShowCategory);
    // New items go just below the selected row. Without a selection the result is -1, which
    // AddToolbarItem() takes as the end of the toolbar.
    auto insertRow = [this] {
        const int row = m_pToolbarItems->currentRow();
        return row < 0 ? -1 : row + 1;
    };
    connect(add, &QPushButton::clicked, this, [this, insertRow] {
        if (QListWidgetItem* item = m_pCommands->currentItem())
            AddToolbarItem(item->data(Qt::UserRole).toString(), insertRow());
    });
    connect(m_pCommands, &QListWidget::itemDoubleClicked, this, [this, insertRow](QListWidgetItem* item) {
        AddToolbarItem(item->data(Qt::UserRole).toString(), insertRow());
    });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveToolbarItem(m_pToolbarItems->currentRow()); });
    connect(separator, &QPushButton::clicked, this, [this, insertRow] { AddToolbarItem(CCommandBars::kSeparator, insertRow()); });
    connect(up, &QPushButton::clicked, this, [this] { MoveToolbarItem(m_pToolbarItems->currentRow(), -1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveToolbarItem(m_pToolbarItems->currentRow(), 1); });
    connect(rename, &QPushButton::clicked, this, [this] {
        const int row = m_pToolbarItems->currentRow();
        CCommandBars::CNewMenu menu;
        const CRow at = RowAt(row);
        // A row inside a user's own menu carries the index of that menu, so renaming works from
        // the menu's commands as well as from its heading. Parsing also supplies the present title
        // for the input box.
        if (at.m_nItem < 0 || !CCommandBars::ParseNewMenu(m_lstToolbar[at.m_nItem], menu))
            return;
        bool ok = false;
        const QString title = QInputDialog::getText(this, QStringLiteral("Rename Menu"), QStringLiteral("&Name:"),
                                                    QLineEdit::Normal, menu.m_strTitle, &ok);
        if (ok)
            RenameToolbarMenu(row, title);
    });
    // Only a menu of the user's own takes a new name.
    connect(m_pToolbarItems, &QListWidget::currentRowChanged, this, [this, rename](int row) {
        CCommandBars::CNewMenu menu;
        const CRow at = RowAt(row);
        rename->setEnabled(at.m_nItem >= 0 && CCommandBars::ParseNewMenu(m_lstToolbar[at.m_nItem], menu));
    });
    // No row has been selected yet, so currentRowChanged has not had a chance to set the state.
    rename->setEnabled(false);
    connect(reset, &QPushButton::clicked, this, &CCustomizeSheet::ResetToolbar);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add, remove, separator, up, down, rename, reset})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Categories:"), page), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Commands:"), page), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Toolbar \"Standard\":"), page), 0, 3);
    layout->addWidget(m_pCategories, 1, 0);
    layout->addWidget(m_pCommands, 1, 1);
    layout->addLayout(buttons, 1, 2);
    layout->addWidget(m_pToolbarItems, 1, 3);
    // Fires currentRowChanged, which makes ShowCategory() fill the command list for the first
    // time.
    m_pCategories->setCurrentRow(0);
    ShowToolbar(-1);
    return page;
}

// Fills the command list. Each entry carries in Qt::UserRole the item string that AddToolbarItem()
// expects, so the add handlers need not know which kind of entry was picked.
void CCustomizeSheet::ShowCategory(int row)
{
    m_pCommands->clear();
    if (row < 0)
        return;
    // Rows past the categories are the two extra entries. With six categories, rows 0 to 5 are
    // categories, row 6 lists the built-in menus and row 7 offers a new menu.
    if (row == m_lstCategories.size()) {
        for (const QString& menu : m_lstBuiltInMenus) {
            auto* item = new QListWidgetItem(menu, m_pCommands);
            item->setData(Qt::UserRole, CCommandBars::kMenuPrefix + menu);
        }
        return;
    }
    if (row > m_lstCategories.size()) {
        // An empty menu of the user's own; the commands put in below it on the toolbar fill it.
        auto* item = new QListWidgetItem(kNewMenu, m_pCommands);
        item->setData(Qt::UserRole, CCommandBars::NewMenuItem({kNewMenu, {}}));
        item->setToolTip(QStringLiteral("A menu of your own on the toolbar"));
        return;
    }
    for (int id : m_lstCategories[row].m_lstIds) {
        // Ids that the table does not know are left out, as there would be no name to show for
        // them.
        const CCommandInfo* info = CCommandTable::Find(id);
        if (info == nullptr)
            continue;
        auto* item = new QListWidgetItem(CIcons::Command(id), info->PlainName(), m_pCommands);
        item->setData(Qt::UserRole, QString::number(id));
        item->setToolTip(info->StatusText());
    }
}

// Rebuilds the list from m_lstToolbar and selects the row of the given item and child. Any change
// to m_lstToolbar has to be followed by this call, or the rows would point at the wrong items.
void CCustomizeSheet::ShowToolbar(int selectItem, int selectChild)
{
    m_pToolbarItems->clear();
    m_arrRows.clear();
    auto addRow = [this](const QIcon& icon, const QString& text, int item, int child) {
        auto* entry = new QListWidgetItem(icon, text, m_pToolbarItems);
        entry->setData(Qt::UserRole, m_lstToolbar[item]);
        // One entry is added per list row and in the same order, so a row number of the widget is
        // also an index into m_arrRows.
        m_arrRows.push_back({item, child});
    };
    for (int i = 0; i < m_lstToolbar.size(); ++i) {
        const QString& item = m_lstToolbar[i];
        // Declared inside the loop so that the commands of one menu cannot carry over to the next
        // item.
        CCommandBars::CNewMenu menu;
        const bool own = CCommandBars::ParseNewMenu(item, menu);
        const QIcon icon = item.startsWith(CCommandBars::kMenuPrefix) || item == CCommandBars::kSeparator || own
                               ? QIcon()
                               : CIcons::Command(item.toInt());
        addRow(icon, ItemText(item), i, -1);
        // The commands of a user's own menu follow its heading as indented rows. A toolbar of one
        // command, a menu with two commands and another command gives the rows {0,-1}, {1,-1},
        // {1,0}, {1,1}, {2,-1}.
        for (int j = 0; j < menu.m_lstIds.size(); ++j) {
            const int id = menu.m_lstIds[j];
            const CCommandInfo* info = CCommandTable::Find(id);
            const QString text = id == 0           ? ItemText(CCommandBars::kSeparator)
                                 : info != nullptr ? info->PlainName()
                                                   : QString();
            addRow(CIcons::Command(id), QStringLiteral("      ") + text, i, j);
        }
    }
    // An item of -1 matches no row, so nothing is selected then.
    const int select = RowOf(selectItem, selectChild);
    if (select >= 0)
        m_pToolbarItems->setCurrentRow(select);
}

// Adds an item so that it lands before the given row. The row above decides the target: a command
// or separator below a user's own menu, or below one of its commands, goes into that menu, and
// anything else goes on the toolbar itself.
void CCustomizeSheet::AddToolbarItem(const QString& item, int row)
{
    if (item.isEmpty())
        return;
    // No row: the end of the toolbar itself.
    const bool atEnd = row < 0 || row > static_cast<int>(m_arrRows.size());
    if (atEnd)
        row = static_cast<int>(m_arrRows.size());
    bool number = false;
    const int id = item.toInt(&number);
    // Built-in menus and new menus are not commands in this sense, so they are never put inside a
    // user's own menu.
    const bool command = item == CCommandBars::kSeparator || (number && CCommandTable::Find(id) != nullptr);

    // Just below a menu of the user's own, or one of its commands: into that menu.
    const CRow above = atEnd ? CRow{-1, -1} : RowAt(row - 1);
    CCommandBars::CNewMenu menu;
    if (command && above.m_nItem >= 0 && CCommandBars::ParseNewMenu(m_lstToolbar[above.m_nItem], menu)) {
        const int entry = item == CCommandBars::kSeparator ? 0 : id;
        // The heading has child -1, so adding below it gives position 0, the start of the menu.
        int at = above.m_nChild + 1;
        // A command is once in a menu; adding it again moves it.
        const int old = entry != 0 ? static_cast<int>(menu.m_lstIds.indexOf(entry)) : -1;
        if (old >= 0) {
            // Taking out an earlier entry shifts the later ones down by one, so the target shifts
            // too. In a menu of 10, 20, 30 with 30 selected, adding 10 starts with position 3;
            // after the removal it is 2, and the menu becomes 20, 30, 10. Separators have entry 0
            // and skip this, so they can repeat.
            menu.m_lstIds.removeAt(old);
            if (at > old)
                --at;
        }
        menu.m_lstIds.insert(at, entry);
        // The toolbar holds menus as strings, so a changed menu has to be packed again and stored
        // back.
        m_lstToolbar[above.m_nItem] = CCommandBars::NewMenuItem(menu);
        ShowToolbar(above.m_nItem, at);
        return;
    }

    // Elsewhere on the toolbar, before the item of that row (after a menu whose commands it falls among).
    int index = static_cast<int>(m_lstToolbar.size());
    // A row equal to the row count keeps the index at the end of the toolbar. Otherwise rows and
    // items can differ in number, since an own menu takes one row more than it has commands, so
    // the index comes from m_arrRows.
    if (row < static_cast<int>(m_arrRows.size())) {
        const CRow at = RowAt(row);
        index = at.m_nChild < 0 ? at.m_nItem : at.m_nItem + 1;
    }
    QString added = item;
    // A new menu gets a title not yet in use, so adding one twice makes two menus. The other
    // items, built-in menus included, are moved if they are already there, and separators are
    // simply added.
    if (CCommandBars::ParseNewMenu(item, menu)) {
        menu.m_strTitle = UniqueMenuTitle(menu.m_strTitle);
        added = CCommandBars::NewMenuItem(menu);
    } else if (item != CCommandBars::kSeparator) {
        // A command has one button; adding it again moves it.
        const int old = static_cast<int>(m_lstToolbar.indexOf(item));
        if (old >= 0) {
            // The same shift as inside a menu: with items a, b, c and c selected, adding a starts
            // with index 3 and inserts at 2, giving b, c, a.
            m_lstToolbar.removeAt(old);
            if (index > old)
                --index;
        }
    }
    m_lstToolbar.insert(index, added);
    ShowToolbar(index);
}

// On a command inside a user's own menu this takes out just that command; on a heading it removes
// the menu with its contents.
void CCustomizeSheet::RemoveToolbarItem(int row)
{
    const CRow at = RowAt(row);
    if (at.m_nItem < 0)
        return;
    CCommandBars::CNewMenu menu;
    if (at.m_nChild >= 0 && CCommandBars::ParseNewMenu(m_lstToolbar[at.m_nItem], menu)) {
        menu.m_lstIds.removeAt(at.m_nChild);
        m_lstToolbar[at.m_nItem] = CCommandBars::NewMenuItem(menu);
    } else {
        m_lstToolbar.removeAt(at.m_nItem);
    }
    ShowToolbar(-1);
    // Selects the row that moved up into the gap, so repeated clicks remove one entry after
    // another. After the last row is removed the one above it is taken, and on an empty list the
    // value is -1, which selects nothing.
    m_pToolbarItems->setCurrentRow(std::min(row, m_pToolbarItems->count() - 1));
}

// Delta is -1 for up and 1 for down. A command in a user's own menu stops at the ends of that menu
// and does not leave it.
void CCustomizeSheet::MoveToolbarItem(int row, int delta)
{
    const CRow at = RowAt(row);
    if (at.m_nItem < 0)
        return;
    CCommandBars::CNewMenu menu;
    if (at.m_nChild >= 0 && CCommandBars::ParseNewMenu(m_lstToolbar[at.m_nItem], menu)) {
        // A menu's command moves within its menu.
        const int to = at.m_nChild + delta;
        if (to < 0 || to >= menu.m_lstIds.size())
            return;
        menu.m_lstIds.move(at.m_nChild, to);
        m_lstToolbar[at.m_nItem] = CCommandBars::NewMenuItem(menu);
        ShowToolbar(at.m_nItem, to);
        return;
    }
    // Counted in items, not rows, so a menu moves together with its commands, and an item next to
    // a menu passes the whole menu in one step.
    const int to = at.m_nItem + delta;
    if (to < 0 || to >= m_lstToolbar.size())
        return;
    m_lstToolbar.move(at.m_nItem, to);
    ShowToolbar(to);
}

// Gives a user's own menu a new title. Rows that do not belong to such a menu are ignored.
void CCustomizeSheet::RenameToolbarMenu(int row, const QString& title)
{
    const CRow at = RowAt(row);
    CCommandBars::CNewMenu menu;
    if (at.m_nItem < 0 || !CCommandBars::ParseNewMenu(m_lstToolbar[at.m_nItem], menu))
        return;
    QString name = title;
    // The title becomes part of the item string, so the split mark is taken out of what the user
    // typed. Trimming comes after that, so a title made up only of marks and blanks ends up empty
    // and is turned down below.
    name.remove(CCommandBars::kNewMenuSplit);
    name = name.trimmed();
    // The unchanged title has to be caught here: the menu is still on the toolbar under it, so
    // UniqueMenuTitle() would count it as taken and add a number.
    if (name.isEmpty() || name == menu.m_strTitle)
        return;
    menu.m_strTitle = UniqueMenuTitle(name);
    m_lstToolbar[at.m_nItem] = CCommandBars::NewMenuItem(menu);
    ShowToolbar(at.m_nItem);
}

// Replaces the working list only; the bars themselves change on Apply(), so Cancel still undoes a
// reset.
void CCustomizeSheet::ResetToolbar()
{
    m_lstToolbar = CCommandBars::DefaultToolbarItems();
    ShowToolbar(-1);
}

QWidget* CCustomizeSheet::MakeKeyboardPage()
{
    auto* page = new QWidget(this);
    m_pKeyCategory = new QComboBox(page);
    m_pKeyCategory->setObjectName(QStringLiteral("KeyCategory"));
    for (const CCategory& category : m_lstCategories)
        m_pKeyCategory->addItem(category.m_strName);
    m_pKeyCommands = new QListWidget(page);
    m_pKeyCommands->setObjectName(QStringLiteral("KeyCommands"));
    m_pCurrentKeys = new QListWidget(page);
    m_pCurrentKeys->setObjectName(QStringLiteral("CurrentKeys"));
    m_pNewKey = new QKeySequenceEdit(page);
    m_pNewKey->setObjectName(QStringLiteral("NewKey"));
    m_pKeyOwner = new QLabel(page);
    m_pKeyOwner->setObjectName(QStringLiteral("KeyOwner"));
    m_pKeyDescription = new QLabel(page);
    m_pKeyDescription->setWordWrap(true);
    QPushButton* assign = Button(QStringLiteral("&Assign"), QStringLiteral("AssignButton"), page);
    QPushButton* remove = Button(QStringLiteral("&Remove"), QStringLiteral("RemoveKeyButton"), page);
    QPushButton* reset = Button(QStringLiteral("Reset A&ll"), QStringLiteral("ResetKeysButton"), page);

    connect(m_pKeyCategory, &QComboBox::currentIndexChanged, this, &CCustomizeSheet::ShowKeyCategory);
    connect(m_pKeyCommands, &QListWidget::currentRowChanged, this, &CCustomizeSheet::ShowCurrentKeys);
    // Setting the shortened sequence fires this signal again, this time with one key, so the
    // recursion ends after one step.
    connect(m_pNewKey, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& key) {
        // One key combination per shortcut: the first one pressed.
        if (key.count() > 1)
            m_pNewKey->setKeySequence(QKeySequence(key[0]));
        ShowKeyOwner();
    });
    connect(assign, &QPushButton::clicked, this, [this] {
        const int id = SelectedKeyCommand();
        // Assigning needs both a selected command and a key. Clearing the field afterwards also
        // clears the owner text, through keySequenceChanged.
        if (id != 0 && !m_pNewKey->keySequence().isEmpty()) {
            AssignKey(id, QKeySequence(m_pNewKey->keySequence()[0]));
            m_pNewKey->clear();
        }
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int id = SelectedKeyCommand();
        // The key is read back from the stored portable text, not from the visible label, which is
        // in the platform's native form.
        if (QListWidgetItem* item = m_pCurrentKeys->currentItem())
            RemoveKey(id, QKeySequence::fromString(item->data(Qt::UserRole).toString(), QKeySequence::PortableText));
    });
    connect(reset, &QPushButton::clicked, this, &CCustomizeSheet::ResetKeys);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Category:"), page));
    left->addWidget(m_pKeyCategory);
    left->addWidget(new QLabel(QStringLiteral("Commands:"), page));
    left->addWidget(m_pKeyCommands, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Current Keys:"), page));
    right->addWidget(m_pCurrentKeys, 1);
    right->addWidget(new QLabel(QStringLiteral("Press New Shortcut Key:"), page));
    right->addWidget(m_pNewKey);
    right->addWidget(m_pKeyOwner);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {assign, remove, reset})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    columns->addLayout(buttons);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(columns, 1);
    layout->addWidget(m_pKeyDescription);
    // The combo box selected its first entry while it was being filled, before the signal was
    // connected, so the first fill has to be asked for here.
    ShowKeyCategory(0);
    return page;
}

// Lists the commands of a category in the same way as ShowCategory(), but stores the id as a
// number, which SelectedKeyCommand() reads back.
void CCustomizeSheet::ShowKeyCategory(int index)
{
    m_pKeyCommands->clear();
    if (index < 0 || index >= m_lstCategories.size())
        return;
    for (int id : m_lstCategories[index].m_lstIds) {
        const CCommandInfo* info = CCommandTable::Find(id);
        if (info == nullptr)
            continue;
        auto* item = new QListWidgetItem(CIcons::Command(id), info->PlainName(), m_pKeyCommands);
        item->setData(Qt::UserRole, id);
    }
    if (m_pKeyCommands->count() > 0)
        m_pKeyCommands->setCurrentRow(0);
    // Needed when the category yields no commands: no row is selected then, and this call empties
    // the key list and the description.
    ShowCurrentKeys();
}

// Returns 0 when nothing is selected. That is no command's id, so callers can use it as "none".
int CCustomizeSheet::SelectedKeyCommand() const
{
    const QListWidgetItem* item = m_pKeyCommands->currentItem();
    return item != nullptr ? item->data(Qt::UserRole).toInt() : 0;
}

void CCustomizeSheet::ShowCurrentKeys()
{
    m_pCurrentKeys->clear();
    const int id = SelectedKeyCommand();
    const auto it = m_mapKeys.find(id);
    // A command without keys has no entry in the map, as AssignKey() and RemoveKey() drop lists
    // that become empty.
    if (it != m_mapKeys.end()) {
        for (const QKeySequence& key : it->second) {
            auto* item = new QListWidgetItem(key.toString(QKeySequence::NativeText), m_pCurrentKeys);
            item->setData(Qt::UserRole, key.toString(QKeySequence::PortableText));
        }
    }
    const CCommandInfo* info = CCommandTable::Find(id);
    m_pKeyDescription->setText(info != nullptr ? QStringLiteral("Description: %1").arg(info->StatusText()) : QString());
    // The owner text depends on m_mapKeys too, and this method runs after each edit of the map, so
    // it is brought up to date here.
    ShowKeyOwner();
}

// Tells the user which command would lose the typed key if it were assigned now. The text is empty
// when the field is empty or the key is free.
void CCustomizeSheet::ShowKeyOwner()
{
    const QKeySequence key = m_pNewKey->keySequence();
    QString text;
    if (!key.isEmpty()) {
        for (const auto& [id, keys] : m_mapKeys) {
            // Just the first combination is compared, the same part that the Assign button uses.
            if (keys.contains(QKeySequence(key[0]))) {
                const CCommandInfo* info = CCommandTable::Find(id);
                text = QStringLiteral("Currently assigned to: %1").arg(info != nullptr ? info->PlainName() : QString::number(id));
                break;
            }
        }
    }
    m_pKeyOwner->setText(text);
}

// Gives the key to one command and takes it from whichever had it before. Assigning Ctrl+X to
// another command leaves Cut with Shift+Del.
void CCustomizeSheet::AssignKey(int id, const QKeySequence& key)
{
    if (key.isEmpty() || CCommandTable::Find(id) == nullptr)
        return;
    // erase() returns the next valid iterator, so the loop advances by itself only when the entry
    // stays. The target command is searched too, so a key it already has is not doubled but moves
    // to the end of its list.
    for (auto it = m_mapKeys.begin(); it != m_mapKeys.end();) {
        it->second.removeAll(key);
        it = it->second.isEmpty() ? m_mapKeys.erase(it) : std::next(it);
    }
    // Creates the entry again if the command had no keys or the loop has just erased it.
    m_mapKeys[id].append(key);
    ShowCurrentKeys();
}

void CCustomizeSheet::RemoveKey(int id, const QKeySequence& key)
{
    const auto it = m_mapKeys.find(id);
    if (it == m_mapKeys.end())
        return;
    it->second.removeAll(key);
    // Dropping the empty list keeps the map in the same form as AssignKey() leaves it: no entry
    // for a command without keys.
    if (it->second.isEmpty())
        m_mapKeys.erase(it);
    ShowCurrentKeys();
}

// Resets the keys of every command, not just the selected one or the category on show.
void CCustomizeSheet::ResetKeys()
{
    m_mapKeys = CCommandBars::DefaultShortcuts();
    ShowCurrentKeys();
}

QWidget* CCustomizeSheet::MakeOptionsPage()
{
    auto* page = new QWidget(this);
    auto* menus = new QGroupBox(QStringLiteral("Personalized Menus"), page);
    m_pAlwaysFull = new QCheckBox(QStringLiteral("Always show &full menus"), menus);
    m_pAlwaysFull->setObjectName(QStringLiteral("AlwaysShowFullMenus"));
    m_pFullAfterDelay = new QCheckBox(QStringLiteral("Show full menus after a short &delay"), menus);
    m_pFullAfterDelay->setObjectName(QStringLiteral("ShowFullMenusAfterDelay"));
    auto* note = new QLabel(QStringLiteral("Menus leave out rarely used commands; the last entry of such a menu, "
                                           "\"Show All Commands\", brings them in."),
                            menus);
    note->setWordWrap(true);
    auto* menuLayout = new QVBoxLayout(menus);
    menuLayout->addWidget(m_pAlwaysFull);
    menuLayout->addWidget(m_pFullAfterDelay);
    menuLayout->addWidget(note);

    auto* other = new QGroupBox(QStringLiteral("Other"), page);
    m_pLargeIcons = new QCheckBox(QStringLiteral("&Large icons"), other);
    m_pLargeIcons->setObjectName(QStringLiteral("LargeIcons"));
    m_pToolTips = new QCheckBox(QStringLiteral("Show Screen&Tips on toolbars"), other);
    m_pToolTips->setObjectName(QStringLiteral("ToolTips"));
    m_pShortcutTips = new QCheckBox(QStringLiteral("Show s&hortcut keys in ScreenTips"), other);
    m_pShortcutTips->setObjectName(QStringLiteral("ShortcutsInToolTips"));
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(m_pLargeIcons);
    otherLayout->addWidget(m_pToolTips);
    otherLayout->addWidget(m_pShortcutTips);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(menus);
    layout->addWidget(other);
    layout->addStretch();

    // Runs before the boxes are connected, as it only copies the present options into them.
    ShowOptions();
    // One handler serves all the boxes: it reads every box back into m_options, whichever was
    // clicked, and then refreshes which boxes are enabled.
    auto edit = [this] {
        m_options.m_bAlwaysShowFullMenus = m_pAlwaysFull->isChecked();
        m_options.m_bShowFullMenusAfterDelay = m_pFullAfterDelay->isChecked();
        m_options.m_bLargeIcons = m_pLargeIcons->isChecked();
        m_options.m_bToolTips = m_pToolTips->isChecked();
        m_options.m_bShortcutsInToolTips = m_pShortcutTips->isChecked();
        ShowOptions();
    };
    for (QCheckBox* box : {m_pAlwaysFull, m_pFullAfterDelay, m_pLargeIcons, m_pToolTips, m_pShortcutTips})
        connect(box, &QCheckBox::toggled, this, edit);
    return page;
}

void CCustomizeSheet::ShowOptions()
{
    // Without the blockers, the first setChecked() that changes a box would run the edit handler,
    // which reads all the boxes. Those not yet updated would then overwrite their new values in
    // m_options with the old ones.
    const QSignalBlocker b1(m_pAlwaysFull), b2(m_pFullAfterDelay), b3(m_pLargeIcons), b4(m_pToolTips), b5(m_pShortcutTips);
    m_pAlwaysFull->setChecked(m_options.m_bAlwaysShowFullMenus);
    m_pFullAfterDelay->setChecked(m_options.m_bShowFullMenusAfterDelay);
    // The delay has no meaning when full menus are always shown. The box is greyed but keeps its
    // check mark, so the choice comes back when the other box is cleared.
    m_pFullAfterDelay->setEnabled(!m_options.m_bAlwaysShowFullMenus);
    m_pLargeIcons->setChecked(m_options.m_bLargeIcons);
    m_pToolTips->setChecked(m_options.m_bToolTips);
    m_pShortcutTips->setChecked(m_options.m_bShortcutsInToolTips);
    // Shortcut keys appear inside the tooltips, so this choice depends on tooltips being on.
    m_pShortcutTips->setEnabled(m_options.m_bToolTips);
}

// Replaces all the options at once and updates the boxes. Like a click on a box, it leaves the
// bars unchanged until Apply().
void CCustomizeSheet::SetOptions(const CCommandBarOptions& options)
{
    m_options = options;
    ShowOptions();
}

// Hands over the toolbar, the keys and the options as whole sets, whether or not the user changed
// them.
void CCustomizeSheet::Apply()
{
    m_bars.SetToolbarItems(m_lstToolbar);
    m_bars.SetAllShortcuts(m_mapKeys);
    m_bars.SetOptions(m_options);
}
