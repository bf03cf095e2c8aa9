#pragma once

#include "AddForm.h"
#include "ChecksumText.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>

class ChecksumCheck;
class DownloadList;
class DownloadListModel;
class QAction;
class QMimeData;
class QProgressDialog;
class QTableView;

// The Downloads window: the list of downloads as a table, and every command on it from the
// toolbar, the context menu and the keyboard: add (typed with a checksum, a speed limit,
// request headers and cookies, pasted, dropped or imported from a file), start, pause,
// stop, set a speed limit and a number of connections, verify a finished file's checksum, remove, move up and
// down, open the file and its folder. Downloads added here go into the folder folderOf() gives when they are
// added.
class DownloadsWindow : public QMainWindow {
    Q_OBJECT

public:
    enum class RemoveChoice { Cancel, KeepFile, DeleteFile };
    // Asks how to remove the entries named; a test answers it without a dialog.
    using RemoveQuestion = std::function<RemoveChoice(const QStringList &names)>;
    // Asks for addresses to add and what goes with them; none when the user cancelled.
    using AddQuestion = std::function<std::optional<AddRequest>()>;
    // Asks for a number for the selected entries (a speed limit in KiB a second, a number
    // of connections), proposing the first one's; none when the user cancelled.
    using NumberQuestion = std::function<std::optional<int>(int current)>;
    // Asks for the sum the finished file at path should have; none when the user cancelled.
    using SumQuestion = std::function<std::optional<Checksum>(const QString &path)>;

    DownloadsWindow(DownloadList &list, std::function<QString()> folderOf, QWidget *parent = nullptr);
    ~DownloadsWindow() override;

    void setRemoveQuestion(RemoveQuestion question) { m_askRemove = std::move(question); }
    void setAddQuestion(AddQuestion question) { m_askAdd = std::move(question); }
    void setLimitQuestion(NumberQuestion question) { m_askLimit = std::move(question); }
    void setConnectionsQuestion(NumberQuestion question) { m_askConnections = std::move(question); }
    void setSumQuestion(SumQuestion question) { m_askSum = std::move(question); }

    // Adds the request's addresses, each with its options. Returns how many were added.
    int add(const AddRequest &request);
    // Adds every address in text (one a line, blanks skipped); says which were refused.
    // Returns how many were added.
    int addText(const QString &text);
    // Adds the addresses of a text file, one a line.
    int importFile(const QString &path);
    // Adds what a drop or a paste carries: links, or text of one address a line.
    int addData(const QMimeData &data);

    QTableView *table() const { return m_table; }
    QAction *action(const QString &name) const;
    // The ids of the selected entries, in list order.
    QList<qint64> selectedIds() const;
    void selectId(qint64 id);

signals:
    // The user selected one entry: the main window shows it.
    void entrySelected(qint64 id);
    // Something the user must read: refused addresses, a file that cannot be read.
    void problem(const QString &text);
    // A check of a finished entry's file against the sum the user gave has ended.
    void checksumVerified(qint64 id, const checksumtext::Verdict &verdict);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildActions();
    void updateActions();
    void forSelected(const std::function<void(qint64)> &command);
    void askToAdd();
    void import();
    void setSpeedLimit();
    void setConnections();
    // The number question asks, or a dialog of title and label within min and max.
    std::optional<int> askNumber(const NumberQuestion &question, const QString &title, const QString &label,
        int current, int min, int max);
    void verifyChecksum();
    void showVerdict(const checksumtext::Verdict &verdict);
    void remove();
    void move(int places);
    void openFile();
    void openFolder();
    void paste();

    DownloadList &m_list;
    std::function<QString()> m_folderOf;
    DownloadListModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    RemoveQuestion m_askRemove;
    AddQuestion m_askAdd;
    NumberQuestion m_askLimit;
    NumberQuestion m_askConnections;
    SumQuestion m_askSum;
    ChecksumCheck *m_check = nullptr;
    qint64 m_checkedId = 0; // the entry whose file is being checked
    QPointer<QProgressDialog> m_checkProgress;
};
