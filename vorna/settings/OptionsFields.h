#pragma once

#include <QList>
#include <QString>

#include <optional>

class SettingsStore;

// What the settings window edits, without its widgets: which control holds which setting,
// the window's own default for it, the order of loading and saving, and the save itself.
namespace options {

enum class Kind { CheckBox, TextBox };

struct Field {
    QString control; // the control's name in the window
    QString setting; // the value's name in the settings key
    Kind kind;
    QString windowDefault; // what the window shows when the value is absent
};

// "Proxy IP", "Proxy Port", "Proxy Use", "Proxy FTP", "Proxy Type", "Proxy User": loaded
// and saved in this order. The proxy's password is no setting: the secret store keeps it.
const QList<Field> &ProxyFields();
// The other values in their order of loading and saving: the window's seven, then those of
// the transfers ("HTTP Timeout", "Verify Resume", "Auto Resume", "CA File") and of the list
// ("Max Downloads", "Download Folder").
const QList<Field> &OtherFields();

// The stored text of a field, or the window's default.
QString LoadText(const SettingsStore &store, const Field &field);
// A check box's state from its stored text: any number but 0 checks it, 0 leaves it
// unchecked, and text that is no number reads as the window's default.
bool LoadChecked(const SettingsStore &store, const Field &field);
// A box state as it is stored.
QString StoredState(bool checked);

struct SaveFailure {
    QString setting; // the first value that could not be written
    QString file;
    QString reason;
};

// Writes every value given, in order, and stops at the first that cannot be written.
std::optional<SaveFailure> Save(const QList<std::pair<QString, QString>> &values);
// The user's message for a failed save: which file, and why.
QString SaveFailureMessage(const SaveFailure &failure);

} // namespace options
