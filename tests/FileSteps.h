#pragma once
// Records, in their order, this process's positioned writes, record unlocks and syncs to stable
// storage, each as "write", "unlock" or "sync" and the file's last name ("sync LUMETA.LMF"), so a
// test sees which data reached the disk before which other change.
//
//   FileSteps steps;
//   steps.atSync = [&](const QString& dosPath) { ...; return 0; };  // just before each sync;
//                                                                  // an errno fails that sync
//   ... ; EXPECT_EQ(steps.steps, QStringList({"write A.LMI", "sync A.LMI"}));
#include "platform/files/HostFile.h"

#include <QString>
#include <QStringList>
#include <functional>

class FileSteps {
public:
    FileSteps()
    {
        current() = this;
        platform::BeforeFileChangeForTests = [](const char* change, const QString& file) {
            current()->add(QLatin1String(change), file);
        };
        platform::BeforeSyncForTests = [](const QString& file) {
            const int failure = current()->atSync ? current()->atSync(file) : 0;
            current()->add(QLatin1String("sync"), file);
            return failure;
        };
    }
    ~FileSteps()
    {
        platform::BeforeFileChangeForTests = nullptr;
        platform::BeforeSyncForTests = nullptr;
        current() = nullptr;
    }
    FileSteps(const FileSteps&) = delete;
    FileSteps& operator=(const FileSteps&) = delete;

    // The steps on files whose last name is one of `names`, in their order.
    QStringList on(const QStringList& names) const
    {
        QStringList kept;
        for (const QString& s : steps)
            if (names.contains(s.section(QLatin1Char(' '), 1), Qt::CaseInsensitive))
                kept << s;
        return kept;
    }

    QStringList steps;
    std::function<int(const QString& dosPath)> atSync;

private:
    static FileSteps*& current()
    {
        static FileSteps* steps = nullptr;
        return steps;
    }
    void add(QLatin1String change, const QString& file)
    {
        steps << change + QLatin1Char(' ') + file.section(QLatin1Char('\\'), -1);
    }
};
