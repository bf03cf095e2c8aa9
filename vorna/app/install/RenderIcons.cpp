// Writes the program's icon as PNG files into a hicolor icon tree:
// OUTPUT/<size>x<size>/apps/vorna.png for each size given.

#include "ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

// Exit status 2 marks bad usage and 1 a failed write; 0 needs every size written.
int main(int argc, char *argv[])
{
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable is set above, before this line, because QGuiApplication picks its
    // platform plugin when it is constructed.
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: vorna-render-icons OUTPUT SIZE...\n");
        return 2;
    }
    for (const QString &sizeText : arguments.mid(2)) {
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        // A size outside 8 to 1024, or text such as "48px", stops the run; the sizes already
        // written stay.
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "vorna-render-icons: not a size: %s\n", qPrintable(sizeText));
            return 2;
        }
        // %2 appears twice and the second arg fills both: OUTPUT "icons" and size 48 give
        // "icons/48x48/apps".
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(1)).arg(size);
        const QString path = folder + QStringLiteral("/vorna.png");
        if (!QDir().mkpath(folder) || !ProgramIconImage(size).save(path, "PNG")) {
            std::fprintf(stderr, "vorna-render-icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
