/*
 * Builds the Downloads window around a table over DownloadListModel, turning a fixed list of
 * commands into actions that sit on the menus, the toolbar and the table's context menu and are
 * found again by object name. updateActions enables each command from the states of the selected
 * entries whenever the selection, an entry's data or the rows change. Every command that asks the
 * user something calls an injected question first and shows a dialog only when none is set.
 * Addresses from any source end in add(), which gives each one to the list with the folder
 * m_folderOf returns at that moment. A checksum check runs in ChecksumCheck behind a cancellable
 * progress dialog, and showVerdict closes that dialog and reports the result.
 */
#include "DownloadsWindow.h"

#include "AddDownloadsDialog.h"
#include "ChecksumCheck.h"
#include "DownloadList.h"
#include "DownloadListModel.h"
#include "OpenOrSay.h"
#include "PieceBar.h"
#include "PiecePlan.h"
#include "Settings.h"
#include "ShowInFolder.h"
#include "VerifyChecksumDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <limits>

namespace {

// The progress column as a bar, cut into its pieces while several connections fetch the file.
class ProgressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The selection colour is painted first so that either bar is drawn over it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        const QString percent = QStringLiteral("%1 %").arg(index.data().toInt());
        // Without a plan of more than one piece, whether the text is empty or describes a single
        // stream, the cell falls through to the style's ordinary progress bar.
        const std::optional<PiecePlan> plan
            = PiecePlan::fromText(index.data(DownloadListModel::PiecesRole).toString());
        if (plan && plan->count() > 1) {
            QList<PieceSpan> spans;
            // Each piece becomes a span of start, end and done, drawn against the plan's total
            // size.
            for (const PiecePlan::Piece &piece : plan->pieces())
                spans.append({ piece.start, piece.end, piece.done });
            drawPieceBar(
                *painter, option.rect.adjusted(2, 2, -2, -2), option.palette, plan->size(), spans, percent);
            return;
        }
        QStyleOptionProgressBar bar;
        bar.initFrom(option.widget);
        // The bar keeps a 2-pixel margin inside the cell on every side, which the row height set
        // in the window's constructor leaves room for.
        bar.rect = option.rect.adjusted(2, 2, -2, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = index.data().toInt();
        bar.text = percent;
        bar.textVisible = true;
        bar.textAlignment = Qt::AlignCenter;
        // A bar drawn without it stands upright.
        bar.state |= QStyle::State_Horizontal;
        // The view's own style draws the bar when there is a widget; otherwise the application's
        // style does.
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    }
};

// The property each action carries with the command's bare name, such as "Start", beside its
// object name "actStart".
const char *const kNameProperty = "commandName";

} // namespace

DownloadsWindow::DownloadsWindow(DownloadList &list, std::function<QString()> folderOf, QWidget *parent)
    : QMainWindow(parent, Qt::Window)
    , m_list(list)
    , m_folderOf(std::move(folderOf))
{
    setObjectName(QStringLiteral("frmDownloads"));
    setWindowTitle(QStringLiteral("Downloads"));
    setAcceptDrops(true);
    resize(760, 380);

    m_check = new ChecksumCheck(this);
    connect(m_check, &ChecksumCheck::finished, this, &DownloadsWindow::showVerdict);
    m_model = new DownloadListModel(list, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tblDownloads"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is parented to the table, so it is deleted with it, and only the Progress
    // column uses it.
    m_table->setItemDelegateForColumn(DownloadListModel::Progress, new ProgressDelegate(m_table));
    m_table->verticalHeader()->hide();
    // Rows are the font's height plus 8 pixels, enough for the bar's 2-pixel margins top and
    // bottom.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->horizontalHeader()->setSectionResizeMode(DownloadListModel::Name, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(DownloadListModel::State, QHeaderView::Interactive);
    m_table->setColumnWidth(DownloadListModel::State, 180);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_table->setAcceptDrops(false); // the window takes drops
    setCentralWidget(m_table);

    buildActions();
    // entrySelected is sent only when exactly one entry is selected; selecting several, or
    // clearing the selection, sends nothing.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        updateActions();
        const QList<qint64> ids = selectedIds();
        if (ids.size() == 1)
            emit entrySelected(ids.first());
    });
    // A state change or a removed row can change which commands apply while the selection stays
    // the same, so these also re-enable the actions.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DownloadsWindow::updateActions);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DownloadsWindow::updateActions);
    connect(m_table, &QAbstractItemView::activated, this, &DownloadsWindow::openFile);
    // Run once at the start, with nothing selected, so the commands that need a selection begin
    // disabled.
    updateActions();
}

DownloadsWindow::~DownloadsWindow() = default;

void DownloadsWindow::buildActions()
{
    QToolBar *toolbar = addToolBar(QStringLiteral("Commands"));
    toolbar->setObjectName(QStringLiteral("tbrDownloads"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Download"));

    // One command's text, tip, key and handler, which menu it goes on, and whether it is also on
    // the toolbar and in the table's context menu.
    struct Command {
        const char *name;
        QString text;
        QString tip;
        QKeySequence key;
        std::function<void()> run;
        QMenu *menu;
        bool onToolbar;
        bool onSelection; // in the table's context menu
    };
    const QList<Command> commands = {
        { "Add", QStringLiteral("&Add..."), QStringLiteral("Add addresses to the list"),
            QKeySequence(Qt::Key_Insert), [this] { askToAdd(); }, file, true, false },
        { "Import", QStringLiteral("&Import..."),
            QStringLiteral("Add the addresses of a text file, one a line"),
            QKeySequence(Qt::CTRL | Qt::Key_I), [this] { import(); }, file, false, false },
        { "Paste", QStringLiteral("&Paste Addresses"), QStringLiteral("Add the addresses on the clipboard"),
            QKeySequence::Paste, [this] { paste(); }, file, false, false },
        { "Close", QStringLiteral("&Close"), QString(), QKeySequence(Qt::Key_Escape), [this] { close(); },
            file, false, false },
        { "Start", QStringLiteral("&Start"), QStringLiteral("Start or resume the selected downloads"),
            QKeySequence(Qt::CTRL | Qt::Key_S),
            [this] { forSelected([this](qint64 id) { m_list.start(id); }); }, edit, true, true },
        { "Pause", QStringLiteral("&Pause"), QStringLiteral("Pause the selected downloads"),
            QKeySequence(Qt::CTRL | Qt::Key_P),
            [this] { forSelected([this](qint64 id) { m_list.pause(id); }); }, edit, true, true },
        { "Stop", QStringLiteral("S&top"), QStringLiteral("Stop the selected downloads"),
            QKeySequence(Qt::CTRL | Qt::Key_T),
            [this] { forSelected([this](qint64 id) { m_list.stop(id); }); }, edit, true, true },
        { "SpeedLimit", QStringLiteral("Speed &Limit…"),
            QStringLiteral("Set the selected downloads' own speed limit"), QKeySequence(Qt::CTRL | Qt::Key_L),
            [this] { setSpeedLimit(); }, edit, false, true },
        { "Connections", QStringLiteral("Co&nnections…"),
            QStringLiteral("Set how many connections the selected downloads use"),
            QKeySequence(Qt::CTRL | Qt::Key_N), [this] { setConnections(); }, edit, false, true },
        { "VerifyChecksum", QStringLiteral("&Verify Checksum…"),
            QStringLiteral("Check the finished file against a sum"), QKeySequence(Qt::CTRL | Qt::Key_K),
            [this] { verifyChecksum(); }, edit, false, true },
        { "Remove", QStringLiteral("&Remove..."),
            QStringLiteral("Remove the selected downloads from the list"), QKeySequence::Delete,
            [this] { remove(); }, edit, true, true },
        { "Up", QStringLiteral("Move &Up"), QStringLiteral("Move the selected download up the list"),
            QKeySequence(Qt::ALT | Qt::Key_Up), [this] { move(-1); }, edit, true, true },
        { "Down", QStringLiteral("Move Do&wn"), QStringLiteral("Move the selected download down the list"),
            QKeySequence(Qt::ALT | Qt::Key_Down), [this] { move(1); }, edit, true, true },
        { "Open", QStringLiteral("&Open File"), QStringLiteral("Open the downloaded file"),
            QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { openFile(); }, edit, true, true },
        { "OpenFolder", QStringLiteral("Open &Folder"), QStringLiteral("Open the folder the file is in"),
            QKeySequence(Qt::CTRL | Qt::Key_E), [this] { openFolder(); }, edit, true, true },
    };
    // Each action is named "act" plus the command name, which is how action() finds it later; a
    // command without a tip shows its text as the tooltip.
    for (const Command &command : commands) {
        auto *action = new QAction(command.text, this);
        action->setObjectName(QStringLiteral("act") + QLatin1String(command.name));
        action->setProperty(kNameProperty, QLatin1String(command.name));
        action->setToolTip(command.tip.isEmpty() ? command.text : command.tip);
        action->setShortcut(command.key);
        // WindowShortcut makes a key work anywhere in this window, not only while the table has
        // focus.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, command.run);
        command.menu->addAction(action);
        if (command.onToolbar)
            toolbar->addAction(action);
        if (command.onSelection)
            m_table->addAction(action);
    }
}

QAction *DownloadsWindow::action(const QString &name) const
{
    // Returns null for a name no command has; updateActions calls the result without checking, so
    // its names must match the command list.
    return findChild<QAction *>(QStringLiteral("act") + name);
}

QList<qint64> DownloadsWindow::selectedIds() const
{
    // selectedRows() follows the order rows were selected in; sorting the rows gives list order,
    // since the model's rows follow the list.
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<qint64> ids;
    for (const int row : rows)
        ids.append(m_model->idAt(row));
    return ids;
}

void DownloadsWindow::selectId(qint64 id)
{
    const int row = m_model->rowOf(id);
    // That entry alone, whatever keys are held: selectRow() would add to the selection while
    // Ctrl is down.
    if (row >= 0)
        m_table->selectionModel()->setCurrentIndex(
            m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DownloadsWindow::updateActions()
{
    const QList<qint64> ids = selectedIds();
    // True when some selected id still has an entry and that entry passes test; ids without an
    // entry never count.
    const auto any = [&](auto test) {
        return std::any_of(ids.cbegin(), ids.cend(), [&](qint64 id) {
            const ListEntry *entry = m_list.entry(id);
            return entry && test(*entry);
        });
    };
    // Builds a test that passes when the entry's state is one of those given, for use with any().
    const auto stateIs = [](std::initializer_list<EntryState> states) {
        return [states](const ListEntry &entry) {
            return std::find(states.begin(), states.end(), entry.state) != states.end();
        };
    };
    // Start applies to paused, stopped and failed entries, Pause to running and waiting ones, Stop
    // to all three of running, waiting and paused.
    action(QStringLiteral("Start"))
        ->setEnabled(any(stateIs({ EntryState::Paused, EntryState::Stopped, EntryState::Failed })));
    action(QStringLiteral("Pause"))->setEnabled(any(stateIs({ EntryState::Running, EntryState::Waiting })));
    action(QStringLiteral("Stop"))
        ->setEnabled(any(stateIs({ EntryState::Running, EntryState::Waiting, EntryState::Paused })));
    action(QStringLiteral("Remove"))->setEnabled(!ids.isEmpty());
    // Moving needs exactly one selected entry that is not already at that end: with 5 entries, row
    // 0 disables Up and row 4 disables Down.
    action(QStringLiteral("Up"))->setEnabled(ids.size() == 1 && m_list.rowOf(ids.first()) > 0);
    action(QStringLiteral("Down"))
        ->setEnabled(ids.size() == 1 && m_list.rowOf(ids.first()) < m_list.entries().size() - 1);
    action(QStringLiteral("Open"))->setEnabled(ids.size() == 1 && any([](const ListEntry &entry) {
        return entry.state == EntryState::Done;
    }));
    action(QStringLiteral("OpenFolder"))->setEnabled(ids.size() == 1);
    // A speed limit or a number of connections can be set while at least one selected entry is not
    // done.
    const bool anyUnfinished = any([](const ListEntry &entry) { return entry.state != EntryState::Done; });
    action(QStringLiteral("SpeedLimit"))->setEnabled(anyUnfinished);
    action(QStringLiteral("Connections"))->setEnabled(anyUnfinished);
    // Disabled while a check runs, since the window keeps a single checked id and a single
    // progress dialog.
    action(QStringLiteral("VerifyChecksum"))
        ->setEnabled(ids.size() == 1 && !m_check->isRunning()
            && any([](const ListEntry &entry) { return entry.state == EntryState::Done; }));
}

void DownloadsWindow::forSelected(const std::function<void(qint64)> &command)
{
    // The command runs once for each selected id in list order, and the actions are then
    // re-enabled for the states it may have changed.
    for (const qint64 id : selectedIds())
        command(id);
    updateActions();
}

int DownloadsWindow::addText(const QString &text)
{
    // addressLines splits the text into addresses; they are added with default options.
    return add({ addressLines(text), {} });
}

int DownloadsWindow::add(const AddRequest &request)
{
    int added = 0;
    QStringList refused;
    qint64 last = 0;
    for (const QString &line : request.addresses) {
        const DownloadList::Added result = m_list.addToFolder(line, m_folderOf(), request.options);
        // An id of 0 means the list refused the address; its error is kept to be shown with the
        // address.
        if (result.id == 0) {
            refused.append(QStringLiteral("%1: %2").arg(line, result.error));
            continue;
        }
        last = result.id;
        ++added;
    }
    // Only the last added entry ends up selected, and nothing is selected when every address was
    // refused.
    if (last != 0)
        selectId(last);
    if (!refused.isEmpty())
        emit problem(QStringLiteral("These addresses were not added:\n\n") + refused.join(QLatin1Char('\n')));
    return added;
}

int DownloadsWindow::importFile(const QString &path)
{
    QFile file(path);
    // Text mode turns Windows line ends into plain ones before the lines are split.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit problem(QStringLiteral("\"%1\" cannot be read: %2").arg(path, file.errorString()));
        return 0;
    }
    return addText(QString::fromUtf8(file.readAll()));
}

void DownloadsWindow::askToAdd()
{
    std::optional<AddRequest> request;
    // An injected question replaces the dialog entirely; cancelling either way adds nothing.
    if (m_askAdd) {
        request = m_askAdd();
    } else {
        AddDownloadsDialog dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            request = dialog.request();
    }
    if (request)
        add(*request);
}

void DownloadsWindow::setSpeedLimit()
{
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty())
        return;
    // The limit is kept in bytes a second and shown in KiB a second, capped at int's largest
    // value: 1536000 shows as 1500.
    const int current = int(std::min<qint64>(
        m_list.entry(ids.first())->options.rateLimit / 1024, std::numeric_limits<int>::max()));
    const std::optional<int> kib = askNumber(m_askLimit, QStringLiteral("Speed Limit"),
        QStringLiteral("Speed limit of the selected downloads in KiB/s (0 = none):"), current, 0,
        std::numeric_limits<int>::max());
    if (!kib)
        return;
    // The answer goes back in bytes, widened to qint64 before multiplying so a large value does
    // not overflow int.
    for (const qint64 id : ids)
        m_list.setRateLimit(id, qint64(*kib) * 1024);
}

void DownloadsWindow::setConnections()
{
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty())
        return;
    // The first selected entry's connection count is proposed, bounded by 0 and
    // settings::kMostConnections.
    const std::optional<int> count = askNumber(m_askConnections, QStringLiteral("Connections"),
        QStringLiteral(
            "Connections of the selected downloads, from their next start (0 = as in the settings):"),
        m_list.entry(ids.first())->options.connections, 0, settings::kMostConnections);
    if (!count)
        return;
    for (const qint64 id : ids)
        m_list.setConnections(id, *count);
}

std::optional<int> DownloadsWindow::askNumber(
    const NumberQuestion &question, const QString &title, const QString &label, int current, int min, int max)
{
    // An injected question gets only the proposed number; min and max bound only the dialog.
    if (question)
        return question(current);
    bool ok = false;
    const int given = QInputDialog::getInt(this, title, label, current, min, max, 1, &ok);
    return ok ? std::optional<int>(given) : std::nullopt;
}

void DownloadsWindow::verifyChecksum()
{
    const QList<qint64> ids = selectedIds();
    // The same conditions as the action's enabling, checked again against the current selection
    // and entry.
    if (ids.size() != 1 || m_check->isRunning())
        return;
    const ListEntry *entry = m_list.entry(ids.first());
    if (!entry || entry->state != EntryState::Done)
        return;
    const QString path = entry->targetFile;
    std::optional<Checksum> sum;
    if (m_askSum) {
        sum = m_askSum(path);
    } else {
        VerifyChecksumDialog dialog(this, path);
        if (dialog.exec() == QDialog::Accepted)
            sum = dialog.sum();
    }
    if (!sum)
        return;
    // The id is kept until the verdict arrives, so checksumVerified can name the entry the check
    // was for.
    m_checkedId = ids.first();
    m_check->start(path, *sum);
    updateActions();
    // Reading a large file takes a while: the window goes on meanwhile, and the check can be
    // cancelled.
    m_checkProgress = new QProgressDialog(QStringLiteral("Reading \"%1\"...").arg(QFileInfo(path).fileName()),
        QStringLiteral("Cancel"), 0, 0, this);
    m_checkProgress->setWindowTitle(QStringLiteral("Verify Checksum"));
    m_checkProgress->setAttribute(Qt::WA_DeleteOnClose);
    m_checkProgress->setMinimumDuration(500);
    // Pressing Cancel stops the check, whose finished signal then brings a Cancelled verdict to
    // showVerdict.
    connect(m_checkProgress, &QProgressDialog::canceled, m_check, &ChecksumCheck::cancel);
}

void DownloadsWindow::showVerdict(const checksumtext::Verdict &verdict)
{
    if (m_checkProgress) {
        // Closed without a cancel: the check has ended already.
        disconnect(m_checkProgress, nullptr, m_check, nullptr);
        m_checkProgress->close();
    }
    updateActions();
    // std::exchange hands out the checked id and clears it to 0 before any other code runs.
    emit checksumVerified(std::exchange(m_checkedId, 0), verdict);
    // A cancelled check is reported through the signal but shows no message box.
    if (verdict.kind == checksumtext::Verdict::Kind::Cancelled)
        return;
    const bool match = verdict.kind == checksumtext::Verdict::Kind::Match;
    const QString title = match                                 ? QStringLiteral("Checksum Matches")
        : verdict.kind == checksumtext::Verdict::Kind::Mismatch ? QStringLiteral("Checksum mismatch")
                                                                : QStringLiteral("Verify Checksum");
    // The box opens without blocking and deletes itself when closed; Windows line ends in the
    // message are reduced to plain ones.
    auto *box = new QMessageBox(match ? QMessageBox::Information : QMessageBox::Warning, title,
        QString(verdict.message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok,
        this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void DownloadsWindow::import()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Addresses"), QString(),
        QStringLiteral("Text files (*.txt);;All files (*)"));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        importFile(path);
}

void DownloadsWindow::paste()
{
    // The clipboard can have no data at all, in which case nothing is added.
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        addData(*data);
}

void DownloadsWindow::remove()
{
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty())
        return;
    QStringList names;
    // The names are gathered before anything is removed, so the question lists every selected
    // entry.
    for (const qint64 id : ids)
        names.append(m_list.entry(id)->fileName());
    RemoveChoice choice = RemoveChoice::Cancel;
    if (m_askRemove) {
        choice = m_askRemove(names);
    } else {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Remove Downloads"),
            QStringLiteral("Remove from the list:\n\n%1\n\nKeep the files on disk, or delete them?")
                .arg(names.join(QLatin1Char('\n'))),
            QMessageBox::NoButton, this);
        QPushButton *keep = box.addButton(QStringLiteral("&Keep Files"), QMessageBox::AcceptRole);
        QPushButton *erase = box.addButton(QStringLiteral("&Delete Files"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(keep);
        box.exec();
        // Closing the box or pressing Cancel leaves no keep or delete button clicked, which counts
        // as Cancel.
        choice = box.clickedButton() == keep ? RemoveChoice::KeepFile
            : box.clickedButton() == erase   ? RemoveChoice::DeleteFile
                                             : RemoveChoice::Cancel;
    }
    if (choice == RemoveChoice::Cancel)
        return;
    // Each entry is removed, with its file deleted only when DeleteFile was chosen.
    for (const qint64 id : ids)
        m_list.remove(id, choice == RemoveChoice::DeleteFile);
}

void DownloadsWindow::move(int places)
{
    const QList<qint64> ids = selectedIds();
    if (ids.size() != 1)
        return;
    // The entry is selected again after the move, which changes its row, and Up and Down are
    // re-enabled for its new place.
    m_list.move(ids.first(), places);
    selectId(ids.first());
    updateActions();
}

void DownloadsWindow::openFile()
{
    const QList<qint64> ids = selectedIds();
    // Also reached by activating a row, which does not pass through the action's enabling, so the
    // Done state is checked here.
    if (ids.size() == 1 && m_list.entry(ids.first())->state == EntryState::Done)
        OpenOrSay(this, m_list.entry(ids.first())->targetFile);
}

void DownloadsWindow::openFolder()
{
    const QList<qint64> ids = selectedIds();
    if (ids.size() == 1)
        ShowInFolder(this, m_list.entry(ids.first())->targetFile);
}

void DownloadsWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag carrying links or text is accepted on entering; whether the drop is taken depends
    // on what it adds.
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText())
        event->acceptProposedAction();
}

void DownloadsWindow::dropEvent(QDropEvent *event)
{
    // The drop is accepted only when at least one address was added.
    if (addData(*event->mimeData()) > 0)
        event->acceptProposedAction();
}

int DownloadsWindow::addData(const QMimeData &data)
{
    // Links take precedence over text; each link is put on its own line so addText treats it as
    // one address.
    if (!data.hasUrls())
        return addText(data.text());
    QString text;
    for (const QUrl &url : data.urls())
        text += url.toString() + QLatin1Char('\n');
    return addText(text);
}
