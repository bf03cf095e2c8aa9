#pragma once

#include <automation/AutomationError.h>
#include <automation/Control.h>
#include <automation/PropertyBag.h>

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>
#include <optional>

// The container of one control: creates it through its registration, loads and saves
// its properties from a property-bag file, and runs commands against it by name or
// DISPID, printing every event, result and failure.
//
// Commands (one per line in a script, or a sequence of them on the command line):
//   get MEMBER                    read a property
//   put MEMBER VALUE              set a property
//   call MEMBER [ARG ...]         call a method; by-reference arguments are printed after
//   images | links                list the entries of URLImages or HLinks
//   save [FILE]                   save the properties into the bag file (or FILE)
//   typeinfo                      print the type library
//   pages                         show the property pages (General, Options)
// MEMBER is a name (any case) or a DISPID (decimal, or hex as 0x68030006). VALUE and
// ARG are literals: "text", 12, 12%, True, False, Empty; a word that is no literal is
// taken as text.
class ControlHost {
public:
    ControlHost(QTextStream &out, bool userMode);

    // quiet: events are not printed (for measurements); timing: each command's time too.
    void setQuiet(bool quiet) { m_quiet = quiet; }
    void setTiming(bool timing) { m_timing = timing; }
    ~ControlHost();

    // Creates the control by ProgID or "{CLSID}", loading the bag file when one is given
    // and exists; a failure is printed and returns false.
    bool create(const QString &progIdOrClsid, const QString &bagPath);
    // Runs one command; false when it failed (the failure is printed).
    bool run(const QStringList &command);

    // Splits a script line into words; double-quoted words keep their quotes and escapes.
    static QStringList splitLine(const QString &line);
    // Splits command-line words into commands at each command name.
    static QList<QStringList> splitCommands(const QStringList &words);

private:
    bool runCommand(const QStringList &command);
    platform::automation::DispId memberId(const QString &word) const;
    static platform::automation::Variant parseValue(const QString &word);
    void printEvent(platform::automation::DispId id, const QList<platform::automation::Variant> &args);
    void printFailure(const platform::automation::ErrorInfo &info);
    void listCollection(const char16_t *property, const char16_t *first, const char16_t *second);
    QString describe(const platform::automation::Variant &value) const;

    QTextStream &m_out;
    platform::automation::SimpleControlSite m_site;
    std::shared_ptr<platform::automation::Control> m_control;
    QString m_bagPath;
    bool m_quiet = false;
    bool m_timing = false;
};
