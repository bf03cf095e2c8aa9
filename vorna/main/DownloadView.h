#pragma once

#include <QString>

// What the transfer logic shows. The main window implements it with widgets, vorna-get
// with the terminal, tests with recorders.
class DownloadView {
public:
    enum class Label { SavingTo, Received, Size, Speed, Remaining, Elapsed };

    virtual ~DownloadView() = default;

    // Toolbar buttons by key: "Run", "Download", "Pause", "Stop".
    virtual void setButtonEnabled(const QString &key, bool enabled) = 0;
    // The "Pause" button's look: the resume picture and tooltip while paused.
    virtual void setPauseButtonPaused(bool paused) = 0;
    // Status bar panel 1.
    virtual void setStatusBarText(const QString &text) = 0;
    // Hides the bar and shows the status label with the text in its place.
    virtual void showStatusLabel(const QString &text) = 0;
    // Hides the status label and shows the bar.
    virtual void showProgressBar() = 0;
    virtual void setLabelText(Label label, const QString &text) = 0;
    virtual void drawProgressBar(qint16 percent) = 0;
    // Raises and activates the window at its own place and size.
    virtual void bringToFront() = 0;
    // The URL box.
    virtual QString urlText() const = 0;
    virtual void setUrlText(const QString &text) = 0;
    virtual void setBusyCursor(bool busy) = 0;
};
