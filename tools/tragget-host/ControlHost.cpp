/*
 * Hosts one automation control and drives it from text commands. create makes the control by
 * ProgID or CLSID, gives it the host's site and a sink that prints every event, loads it from a
 * property-bag file or initialises it, then adds a sink that prints property changes. run wraps
 * runCommand with an optional timer and turns an AutomationError into a printed failure line, so a
 * failing command returns false instead of throwing. runCommand resolves members with memberId and
 * arguments with parseValue, and every command needs the m_control that create set. splitLine and
 * splitCommands only turn text into the word lists that run takes.
 */
#include "ControlHost.h"

#include <automation/AutomationError.h>
#include <automation/EventSource.h>
#include <automation/ObjectCreation.h>
#include <automation/PropertyPage.h>
#include <automation/ui/PropertyPageFrame.h>

#include <QElapsedTimer>
#include <QFile>

using namespace platform::automation;

namespace {

// Verbs at which splitCommands starts a new command. Matching ignores case, so an argument word
// equal to a verb also starts one: "get Caption put Caption x" gives [get Caption] and [put
// Caption x].
const QStringList kCommands { "get", "put", "call", "images", "links", "save", "typeinfo", "pages" };

// Prints each changed DISPID as the member name from the given interface, or as the bare number
// when no member has that id.
class ChangePrinter : public PropertyNotifySink {
public:
    ChangePrinter(QTextStream &out, const InterfaceInfo &itf)
        : m_out(out)
        , m_itf(itf)
    {
    }
    void onChanged(DispId id) override
    {
        const MemberInfo *m = m_itf.findById(id);
        m_out << "changed " << (m ? m->name : QString::number(id)) << Qt::endl;
    }

private:
    QTextStream &m_out;
    const InterfaceInfo &m_itf;
};

} // namespace

ControlHost::ControlHost(QTextStream &out, bool userMode)
    : m_out(out)
    , m_site(userMode)
{
}

// The control is held by a shared pointer and can outlive the host, so its pointer to m_site,
// which dies with the host, is cleared first.
ControlHost::~ControlHost()
{
    if (m_control)
        m_control->setClientSite(nullptr);
}

// The site and the event sink are set before load or initNew, so events raised while loading are
// printed. The bag path is kept even when its file does not exist yet, so a later save without a
// file argument writes there.
bool ControlHost::create(const QString &progIdOrClsid, const QString &bagPath)
{
    try {
        m_control = createObjectAs<Control>(progIdOrClsid);
        m_control->setClientSite(&m_site);
        m_control->events().advise(std::make_shared<FunctionEventSink>(
            [this](DispId id, QList<Variant> &args) { printEvent(id, args); }));
        m_bagPath = bagPath;
        if (!bagPath.isEmpty() && QFile::exists(bagPath)) {
            FilePropertyBag bag(bagPath);
            bag.load();
            m_control->load(bag);
            m_out << "loaded " << bagPath << Qt::endl;
        } else {
            m_control->initNew();
        }
        // After loading: only the host's own changes are reported.
        m_control->propertyNotify().advise(std::make_shared<ChangePrinter>(m_out, m_control->typeInfo()));
        m_out << "created " << progIdOrClsid << Qt::endl;
        return true;
    } catch (const AutomationError &e) {
        printFailure(e.info());
        return false;
    }
}

// An empty command succeeds and prints nothing. The timer also covers failing commands, and
// nanoseconds become fractional milliseconds: 1500000 ns prints as 1.5 ms.
bool ControlHost::run(const QStringList &command)
{
    if (command.isEmpty())
        return true;
    QElapsedTimer timer;
    timer.start();
    bool succeeded = false;
    try {
        succeeded = runCommand(command);
    } catch (const AutomationError &e) {
        printFailure(e.info());
    }
    if (m_timing)
        m_out << "time " << command.join(QLatin1Char(' ')) << ": " << timer.nsecsElapsed() / 1000000.0
              << " ms" << Qt::endl;
    return succeeded;
}

// The verb ignores case and args holds the words after it. needs(n) throws ArgumentNotOptional
// when fewer than n args were given. Every verb, typeinfo included, fails with CannotCreateObject
// when there is no control.
bool ControlHost::runCommand(const QStringList &command)
{
    const QString verb = command.first().toLower();
    const QStringList args = command.mid(1);
    const auto needs = [&](int count) {
        if (args.size() < count)
            throw AutomationError(errors::ArgumentNotOptional, QStringLiteral("tragget-host"),
                QStringLiteral("%1 needs %2 argument(s)").arg(verb).arg(count));
    };
    if (!m_control && verb != QLatin1String("typeinfo"))
        throw AutomationError(errors::CannotCreateObject, QStringLiteral("tragget-host"),
            QStringLiteral("No control was created"));
    if (verb == QLatin1String("get")) {
        needs(1);
        m_out << "result " << describe(m_control->get(memberId(args[0]))) << Qt::endl;
    } else if (verb == QLatin1String("put")) {
        // The value is all remaining words joined by single spaces, so "put Caption hello world"
        // sets the text hello world. Runs of blanks between unquoted words do not survive.
        needs(2);
        m_control->put(memberId(args[0]), parseValue(args.mid(1).join(QLatin1Char(' '))));
        m_out << "done" << Qt::endl;
    } else if (verb == QLatin1String("call")) {
        needs(1);
        QList<Variant> values;
        for (const QString &word : args.mid(1))
            values << parseValue(word);
        const Variant result = m_control->call(memberId(args[0]), values);
        m_out << "result " << describe(result) << Qt::endl;
        const MemberInfo *member = m_control->typeInfo().findById(memberId(args[0]));
        // After the call, values are printed again for parameters marked by-reference, pairing
        // positions only up to the shorter list. Nothing is printed when the id has no member
        // info.
        for (qsizetype i = 0; member && i < values.size() && i < member->params.size(); ++i)
            if (member->params[i].isByRef())
                m_out << "  " << member->params[i].name << " = " << describe(values[i]) << Qt::endl;
    } else if (verb == QLatin1String("images")) {
        listCollection(u"URLImages", u"ImageURL", u"ImageName");
    } else if (verb == QLatin1String("links")) {
        listCollection(u"HLinks", u"HLinkURL", u"HLinkFilename");
    } else if (verb == QLatin1String("save")) {
        // Without a file argument the bag path from create is used. The control fills the bag, and
        // the bag is then written to the file.
        const QString path = args.value(0, m_bagPath);
        if (path.isEmpty())
            throw AutomationError(errors::ArgumentNotOptional, QStringLiteral("tragget-host"),
                QStringLiteral("save needs a file (or --bag)"));
        FilePropertyBag bag(path);
        m_control->save(bag);
        bag.save();
        m_out << "saved " << path << Qt::endl;
    } else if (verb == QLatin1String("typeinfo")) {
        if (!m_control)
            throw AutomationError(errors::CannotCreateObject, QStringLiteral("tragget-host"),
                QStringLiteral("No control was created"));
        m_out << formatTypeLibrary(m_control->typeLibrary()) << Qt::endl;
    } else if (verb == QLatin1String("pages")) {
        // Each page is created from a CLSID that the control lists and is shown in one frame whose
        // only object is the control. Page errors go to printFailure, and exec blocks until the
        // frame closes.
        QList<std::shared_ptr<PropertyPage>> pages;
        for (const Guid &clsid : m_control->propertyPages())
            pages << createObjectAs<PropertyPage>(clsid);
        PropertyPageFrame frame(QStringLiteral("ctlLumbro Properties"), pages, { m_control });
        frame.setErrorReporter([this](const ErrorInfo &info) { printFailure(info); });
        for (const auto &page : pages)
            m_out << "page " << page->caption() << Qt::endl;
        frame.exec();
    } else {
        throw AutomationError(errors::MemberNotFound, QStringLiteral("tragget-host"),
            QStringLiteral("Unknown command \"%1\"").arg(command.first()));
    }
    return true;
}

// A word counts as a number when it parses as decimal, or as hex after a 0x in any case. Only the
// low 32 bits are kept, as a signed id: 0x68030006 keeps its bit pattern and 4294967295 becomes
// -1. Any other word goes to idOfName.
DispId ControlHost::memberId(const QString &word) const
{
    bool ok = false;
    const qint64 number = word.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
        ? word.mid(2).toLongLong(&ok, 16)
        : word.toLongLong(&ok, 10);
    if (ok)
        return DispId(qint32(quint32(number)));
    return m_control->idOfName(word);
}

Variant ControlHost::parseValue(const QString &word)
{
    if (const std::optional<Variant> literal = Variant::fromLiteral(word))
        return *literal;
    return Variant(word);
}

// Objects exposing Dispatch print as "Object" and their type name. Every other value prints in
// literal form.
QString ControlHost::describe(const Variant &value) const
{
    if (value.type() == Variant::Type::Object) {
        if (auto object = std::dynamic_pointer_cast<Dispatch>(value.toObject()))
            return QStringLiteral("Object %1").arg(object->typeInfo().name);
    }
    return value.toLiteral();
}

void ControlHost::printEvent(DispId id, const QList<Variant> &args)
{
    if (m_quiet)
        return;
    const MemberInfo *event = m_control ? m_control->events().interfaceInfo().findById(id) : nullptr;
    QStringList texts;
    for (const Variant &arg : args)
        texts << arg.toLiteral();
    m_out << "event " << (event ? event->name : QString::number(id)) << '('
          << texts.join(QStringLiteral(", ")) << ')' << Qt::endl;
}

// The number is printed in decimal and as the upper-case hex of its 32-bit pattern, so -1 prints
// as -1 (0xFFFFFFFF).
void ControlHost::printFailure(const ErrorInfo &info)
{
    m_out << "failure " << info.number << " (0x" << QString::number(quint32(info.number), 16).toUpper()
          << ") source \"" << info.source << "\": " << info.description << Qt::endl;
}

// Items are fetched with Item(i) for i from 1 to Count. Each line gives the index and the two
// named properties as literals, and a Count of 0 prints only the count line.
void ControlHost::listCollection(const char16_t *property, const char16_t *first, const char16_t *second)
{
    auto collection = std::dynamic_pointer_cast<Dispatch>(m_control->get(property).toObject());
    const qint32 count = collection->get(u"Count").toInt32();
    m_out << "count " << count << Qt::endl;
    for (qint32 i = 1; i <= count; ++i) {
        QList<Variant> index { Variant(i) };
        auto item = std::dynamic_pointer_cast<Dispatch>(collection->call(u"Item", index).toObject());
        m_out << i << ' ' << item->get(first).toLiteral() << ' ' << item->get(second).toLiteral() << Qt::endl;
    }
}

// Blanks end a word only outside quotes. A double quote opens a span that runs to the next
// unescaped quote, or to the end of the line. Quotes and backslashes stay in the word, and a
// backslash copies the next character unchanged. For example, put Caption "a b" gives put, Caption
// and "a b".
QStringList ControlHost::splitLine(const QString &line)
{
    QStringList words;
    QString word;
    bool inQuotes = false;
    bool started = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuotes) {
            word += c;
            if (c == QLatin1Char('\\') && i + 1 < line.size())
                word += line[++i];
            else if (c == QLatin1Char('"'))
                inQuotes = false;
        } else if (c.isSpace()) {
            // started tells a word apart from a run of blanks, so repeated blanks make no empty
            // words, while an empty quoted word "" is kept.
            if (started)
                words << word;
            word.clear();
            started = false;
        } else {
            word += c;
            started = true;
            if (c == QLatin1Char('"'))
                inQuotes = true;
        }
    }
    if (started)
        words << word;
    return words;
}

QList<QStringList> ControlHost::splitCommands(const QStringList &words)
{
    QList<QStringList> commands;
    for (const QString &word : words) {
        if (commands.isEmpty() || kCommands.contains(word.toLower()))
            commands.append(QStringList { word });
        else
            commands.last().append(word);
    }
    return commands;
}
