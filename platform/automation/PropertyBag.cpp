/*
 * Stores a control's saved properties as an ordered list of name/value pairs, found
 * case-insensitively by linear search. serialize writes one "Name = literal" line per entry, and
 * parse rebuilds the list from such text. FilePropertyBag reads that text with QFile and writes it
 * through QSaveFile. Failures surface as AutomationError with "PropertyBag" as the source.
 */
#include "PropertyBag.h"

#include "AutomationError.h"

#include <QFile>
#include <QSaveFile>

namespace platform::automation {

namespace {

const QString kSource = QStringLiteral("PropertyBag");

bool isSavableName(const QString &name)
{
    // Refuses names that parse could not read back: empty ones, ones padded with blanks (trimmed
    // on read), ones containing '=' or a line break, and ones that start like a comment.
    return !name.isEmpty() && name == name.trimmed() && !name.contains(u'=') && !name.contains(u'\n')
        && !name.contains(u'\r') && !name.startsWith(u'\'') && !name.startsWith(u'#');
}

} // namespace

Variant PropertyBag::read(const QString &name, const Variant &defaultValue) const
{
    const auto value = read(name);
    return value ? *value : defaultValue;
}

qsizetype MemoryPropertyBag::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // Since both write and parse merge names that differ only in case, at most one entry
        // matches.
        if (m_entries[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<Variant> MemoryPropertyBag::read(const QString &name) const
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return std::nullopt;
    return m_entries[index].second;
}

void MemoryPropertyBag::write(const QString &name, const Variant &value)
{
    const qsizetype index = indexOf(name);
    // Replacing keeps the name's first spelling and its position.
    if (index < 0)
        m_entries.append({ name, value });
    else
        m_entries[index].second = value;
}

bool MemoryPropertyBag::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

bool MemoryPropertyBag::remove(const QString &name)
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return false;
    m_entries.removeAt(index);
    return true;
}

QByteArray MemoryPropertyBag::serialize() const
{
    QString text;
    for (const auto &[name, value] : m_entries) {
        if (!isSavableName(name))
            throw AutomationError(errors::InvalidProcedureCall, kSource,
                QStringLiteral("The property name \"%1\" cannot be saved").arg(name));
        // Only a non-null object is refused; an Object variant holding null goes on to toLiteral.
        if (value.type() == Variant::Type::Object && value.toObject())
            throw AutomationError(errors::TypeMismatch, kSource,
                QStringLiteral("The object in property \"%1\" cannot be saved").arg(name));
        text += name + QLatin1String(" = ") + value.toLiteral() + u'\n';
    }
    // Every line ends in '\n', the last one included, and an empty bag gives an empty array.
    return text.toUtf8();
}

void MemoryPropertyBag::parse(const QByteArray &bytes)
{
    // The text is built into a local list and assigned only at the end, so a throw leaves
    // m_entries as it was.
    QList<QPair<QString, Variant>> entries;
    // Splitting on '\n' alone still reads CRLF text, because trimmed() removes the '\r'.
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        const QString line = lines[number].trimmed();
        if (line.isEmpty() || line.startsWith(u'\'') || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // equals > 0 rejects a line that has no '=' or starts with one; the value is everything
        // after the first '=', e.g. "Size = 3" gives equals 5 and name "Size".
        const QString name = equals > 0 ? line.left(equals).trimmed() : QString();
        const auto value
            = equals > 0 ? Variant::fromLiteral(QStringView(line).mid(equals + 1)) : std::nullopt;
        if (name.isEmpty() || !value)
            throw AutomationError(errors::TypeMismatch, kSource,
                QStringLiteral("Line %1 is no \"Name = value\" entry: %2").arg(number + 1).arg(line));
        // When a name repeats, the last value wins while the first spelling and position stay.
        const qsizetype existing = std::find_if(entries.cbegin(), entries.cend(), [&](const auto &entry) {
            return entry.first.compare(name, Qt::CaseInsensitive) == 0;
        }) - entries.cbegin();
        if (existing < entries.size())
            entries[existing].second = *value;
        else
            entries.append({ name, *value });
    }
    m_entries = std::move(entries);
}

FilePropertyBag::FilePropertyBag(QString path)
    : m_path(std::move(path))
{
}

bool FilePropertyBag::load()
{
    QFile file(m_path);
    if (!file.exists()) {
        // A missing file is a fresh state: any earlier entries are dropped.
        clear();
        return false;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw AutomationError(
            errors::PathFileAccessError, kSource, QStringLiteral("%1: %2").arg(m_path, file.errorString()));
    const QByteArray bytes = file.readAll();
    try {
        parse(bytes);
    } catch (const AutomationError &error) {
        // Keeps the error's number and prefixes the path to its description.
        throw AutomationError(error.number(), kSource, m_path + QLatin1String(": ") + error.description());
    }
    return true;
}

void FilePropertyBag::save() const
{
    const QByteArray bytes = serialize();
    QSaveFile file(m_path);
    // A short write also counts as failure; without a commit, QSaveFile leaves the existing file
    // as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AutomationError(
            errors::PathFileAccessError, kSource, QStringLiteral("%1: %2").arg(m_path, file.errorString()));
}

} // namespace platform::automation
