#pragma once

#include <QString>

// The program's one shared log. The window keeps the text; writers only say what to add.
class EventLog {
public:
    virtual ~EventLog() = default;
    // Inserts the text where the log's insertion point stands (its selection, if any).
    virtual void addText(const QString &text) = 0;
    // Replaces the whole text.
    virtual void replaceAll(const QString &text) = 0;
};

// A log that keeps nothing: for downloads whose dialogue no window shows.
class NoEventLog : public EventLog {
public:
    void addText(const QString &) override { }
    void replaceAll(const QString &) override { }
};
