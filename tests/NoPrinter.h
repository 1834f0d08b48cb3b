#pragma once
// A machine without a printer, for a test's scope: CUPS pointed at a server that is not there,
// the home and configuration folders in `folder` (so that a save dialog starts there), no print
// file set. And the text of a PDF file, to see what a page held.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>
#include <optional>

class NoPrinter {
public:
    explicit NoPrinter(const QString& folder) : home_(QDir(folder).filePath(QStringLiteral("home")))
    {
        for (const char* name : {"VANTAMSG_PRINT_FILE", "CUPS_SERVER", "HOME", "XDG_CONFIG_HOME"})
            saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qunsetenv("VANTAMSG_PRINT_FILE");
        qputenv("CUPS_SERVER", QFile::encodeName(QDir(folder).filePath("no-cups.sock")));
        qputenv("HOME", QFile::encodeName(home_));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(folder).filePath("config")));
        QDir().mkpath(home_);
    }
    ~NoPrinter()
    {
        for (const Saved& s : saved_) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    NoPrinter(const NoPrinter&) = delete;
    NoPrinter& operator=(const NoPrinter&) = delete;

    const QString& home() const { return home_; }
    // False where the machine still has a default printer (the test then skips).
    static bool Holds() { return QPrinterInfo::defaultPrinter().isNull(); }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QString home_;
    QList<Saved> saved_;
};

// The text of a PDF file as pdftotext lays it out, each line trimmed; nullopt without pdftotext.
inline std::optional<QStringList> PdfText(const QString& pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        lines << line.trimmed();
    return lines;
}
