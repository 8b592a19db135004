/*
 * Runs a dialog that shows an index file as a sortable, filterable table and can build such an
 * index in the background. Rows go from the model through the proxy to the table, so a row number
 * taken from the table has to be mapped back before it means anything to the model. A build runs
 * on a thread that reaches the widgets by queued calls and ends in OnBuilt, which joins the thread
 * and loads the result. A non-null m_pThread is what marks a build as running, and the cancel flag
 * is shared by both sides.
 */
#include "shell/ArchiveWindow.h"

#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveError.h"
#include "archive/ArchiveIndexer.h"
#include "shell/ArchiveTableModel.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

CArchiveWindow::CArchiveWindow(OpenRecordFn openRecord, QWidget* parent)
    : QDialog(parent), m_fnOpenRecord(std::move(openRecord)), m_pModel(new CArchiveTableModel(this)),
      m_pProxy(new QSortFilterProxyModel(this)), m_pTable(new QTableView(this)), m_pFilter(new QLineEdit(this)),
      m_pStatus(new QLabel(this)), m_pProgress(new QProgressBar(this)),
      m_pCancel(new QPushButton(tr("Cancel"), this)), m_pOpenIndex(new QPushButton(tr("Open &Index..."), this)),
      m_pIndexFolder(new QPushButton(tr("Index &Folder..."), this))
{
    setWindowTitle(tr("Archive"));
    setObjectName(QStringLiteral("ArchiveWindow"));
    m_pProxy->setSourceModel(m_pModel);
    // Every column is searched, in any letter case.
    m_pProxy->setFilterKeyColumn(-1);
    m_pProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // The proxy compares the model's values for this role, not the displayed text: as numbers 9
    // sorts before 10, as text it would come after.
    m_pProxy->setSortRole(Qt::EditRole);
    m_pTable->setModel(m_pProxy);
    m_pTable->setSortingEnabled(true);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->horizontalHeader()->setSectionsMovable(true);
    m_pFilter->setPlaceholderText(tr("Filter: station, date, fault type, any text of a row"));
    m_pFilter->setClearButtonEnabled(true);
    m_pProgress->setVisible(false);
    m_pCancel->setVisible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pOpenIndex);
    buttons->addWidget(m_pIndexFolder);
    buttons->addWidget(m_pFilter, 1);
    auto* progress = new QHBoxLayout;
    progress->addWidget(m_pStatus, 1);
    progress->addWidget(m_pProgress);
    progress->addWidget(m_pCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_pTable, 1);
    layout->addLayout(progress);
    resize(1000, 600);

    // The filter runs at each change of the text and takes it literally, so a dot or an asterisk
    // matches only itself.
    connect(m_pFilter, &QLineEdit::textChanged, m_pProxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_pTable, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { OpenRow(index.row()); });
    connect(m_pCancel, &QPushButton::clicked, this, &CArchiveWindow::CancelBuild);
    connect(m_pOpenIndex, &QPushButton::clicked, this, &CArchiveWindow::AskOpenIndex);
    connect(m_pIndexFolder, &QPushButton::clicked, this, &CArchiveWindow::AskIndexFolder);
}

// The running build calls through this, so it must end before the dialog's members go. The flag
// takes effect when the indexer next reports progress, and closing the window can block until
// then.
CArchiveWindow::~CArchiveWindow()
{
    if (m_pThread) {
        m_pCancelFlag->store(true);
        m_pThread->wait();
    }
}

bool CArchiveWindow::OpenIndex(const QString& dbPath)
{
    QString error;
    if (!m_pModel->Load(dbPath, error)) {
        m_pStatus->setText(error);
        return false;
    }
    // Each opening sorts by the latest start first; Column gives -1 for an index without that
    // column, and the table then keeps the sort it had.
    const int start = m_pModel->Column(QStringLiteral("start"));
    if (start >= 0)
        m_pTable->sortByColumn(start, Qt::DescendingOrder);
    m_pStatus->setText(tr("%1: %2 records").arg(QDir::toNativeSeparators(dbPath)).arg(m_pModel->rowCount()));
    return true;
}

void CArchiveWindow::BuildIndex(const QString& folder, const QString& dbPath)
{
    // One build at a time: a call while another runs returns with no message and no signal.
    if (m_pThread)
        return;
    // Each build gets a fresh flag, so an earlier Cancel cannot stop it, and the thread holds its
    // own share of it.
    m_pCancelFlag = std::make_shared<std::atomic<bool>>(false);
    auto cancel = m_pCancelFlag;
    // A range of 0 to 0 shows the bar as busy until the first report brings a total.
    m_pProgress->setRange(0, 0);
    m_pProgress->setVisible(true);
    m_pCancel->setVisible(true);
    m_pOpenIndex->setEnabled(false);
    m_pIndexFolder->setEnabled(false);
    m_pStatus->setText(tr("Indexing %1...").arg(QDir::toNativeSeparators(folder)));
    const std::string folderPath = QFile::encodeName(folder).toStdString();
    const std::string db = QFile::encodeName(dbPath).toStdString();
    m_pThread = QThread::create([this, folderPath, db, cancel, dbPath] {
        QString summary;
        bool failed = false;
        bool cancelled = false;
        try {
            // The database object is destroyed at the end of the try block, before OnBuilt is
            // posted, so this writer is gone when the window reads the same file.
            CArchiveDatabase database(db, CArchiveDatabase::EMode::Write);
            const CArchiveIndexer::SCounts counts =
                CArchiveIndexer(database, 0).Run({folderPath}, [this, cancel](std::size_t done, std::size_t total) {
                    // The callback must not touch the widgets itself: it posts the numbers to the
                    // dialog's thread, and its return value of false asks the indexer to stop.
                    QMetaObject::invokeMethod(this, [this, done, total] {
                        OnProgress(static_cast<qint64>(done), static_cast<qint64>(total));
                    }, Qt::QueuedConnection);
                    return !cancel->load();
                });
            cancelled = counts.cancelled;
            summary = tr("%1 indexed, %2 unchanged, %3 removed, %4 unreadable")
                          .arg(counts.indexed)
                          .arg(counts.unchanged)
                          .arg(counts.removed)
                          .arg(counts.failed);
        } catch (const CArchiveError& error) {
            summary = QString::fromStdString(error.what());
            failed = true;
        }
        QMetaObject::invokeMethod(this, [this, dbPath, summary, cancelled, failed] {
            OnBuilt(dbPath, summary, cancelled, failed);
        }, Qt::QueuedConnection);
    });
    m_pThread->start();
}

void CArchiveWindow::CancelBuild()
{
    if (m_pCancelFlag)
        m_pCancelFlag->store(true);
}

void CArchiveWindow::OnProgress(qint64 done, qint64 total)
{
    m_pProgress->setRange(0, static_cast<int>(total));
    m_pProgress->setValue(static_cast<int>(done));
}

void CArchiveWindow::OnBuilt(const QString& dbPath, const QString& summary, bool cancelled, bool failed)
{
    // The thread posts this call as its last step but may still be returning from it, and a
    // QThread must not be deleted while it runs.
    m_pThread->wait();
    delete m_pThread;
    m_pThread = nullptr;
    m_pProgress->setVisible(false);
    m_pCancel->setVisible(false);
    m_pOpenIndex->setEnabled(true);
    m_pIndexFolder->setEnabled(true);
    // A cancelled build is loaded as well, for the rows it finished. OpenIndex writes its own text
    // to the status line, so the summary has to be set after it.
    if (!failed)
        OpenIndex(dbPath);
    m_pStatus->setText((cancelled ? tr("Cancelled: ") : QString()) + summary);
    emit Finished(cancelled);
}

void CArchiveWindow::OpenRow(int row)
{
    // With five rows shown in reverse order, row 0 of the table is row 4 of the model. A row out
    // of range gives an invalid index and opens nothing.
    const QModelIndex source = m_pProxy->mapToSource(m_pProxy->index(row, 0));
    if (!source.isValid() || !m_fnOpenRecord)
        return;
    m_fnOpenRecord(QFile::decodeName(QByteArray::fromStdString(m_pModel->PathBytes(source.row()))));
}

void CArchiveWindow::AskOpenIndex()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Index"), QString(),
                                                      tr("Record indexes (*.sqlite *.db);;All files (*)"));
    if (!path.isEmpty())
        OpenIndex(path);
}

void CArchiveWindow::AskIndexFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Index Folder"));
    if (folder.isEmpty())
        return;
    // An existing index may be chosen, and the build then reports unchanged and removed records,
    // so no overwrite question is asked.
    const QString db = QFileDialog::getSaveFileName(this, tr("Index File"), QDir(folder).filePath("records.sqlite"),
                                                    tr("Record indexes (*.sqlite *.db)"), nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
    if (!db.isEmpty())
        BuildIndex(folder, db);
}
