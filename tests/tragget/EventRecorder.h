/*
 * Subscribes a FunctionEventSink to a control's events and appends one text line per event, naming
 * it through the __ctlLumbro interface of the type library. Tests compare lines whole or query
 * them with statuses() and count(), and may act inside an event through onEvent.
 */
#pragma once

#include "TraggetTypeLibrary.h"

#include <automation/Control.h>
#include <automation/EventSource.h>

#include <QStringList>

#include <functional>
#include <memory>

// Connects to a control's events and keeps each as one line: "ReadURLStarted",
// "Status(Ready)", "ReadURLProgress(10,20)", "Error(12007,The server ...)".
class EventRecorder {
public:
    explicit EventRecorder(platform::automation::Control &control)
    {
        auto sink = std::make_shared<platform::automation::FunctionEventSink>(
            [this](platform::automation::DispId id, QList<platform::automation::Variant> &args) {
                // Recording comes first, so a handler in onEvent already finds its own event in
                // lines.
                record(id, args);
                if (onEvent)
                    onEvent(id, args);
            });
        control.events().advise(sink);
    }

    QStringList lines;
    // Called after recording, for tests that act inside a handler.
    std::function<void(platform::automation::DispId, QList<platform::automation::Variant> &)> onEvent;

    // mid(7, size - 8) drops "Status(" and the closing parenthesis: "Status(Ready)" gives "Ready".
    QStringList statuses() const
    {
        QStringList result;
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String("Status(")))
                result << line.mid(7, line.size() - 8);
        return result;
    }
    // Counts lines that start with prefix, so "ReadURLProgress" counts every progress event
    // whatever its arguments.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : lines)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    void record(platform::automation::DispId id, const QList<platform::automation::Variant> &args)
    {
        // Looks the DispId up among the members of __ctlLumbro; an id not found is written as "?".
        const auto *member = tragget::typelib::library().findInterface(u"__ctlLumbro")->findById(id);
        QString line = member ? member->name : QStringLiteral("?");
        // An event without arguments is its bare name, with no parentheses; argument texts are
        // joined by commas.
        if (!args.isEmpty()) {
            QStringList texts;
            for (const auto &arg : args)
                texts << arg.toText();
            line += QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        lines << line;
    }
};
