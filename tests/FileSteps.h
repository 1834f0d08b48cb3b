#pragma once
// Records, in their order, this process's positioned writes, record unlocks and syncs to stable
// storage, each as "write", "unlock" or "sync" and the file's last name ("sync LUMETA.LMF"), so a
// test sees which data reached the disk before which other change.
//
//   FileSteps steps;
//   steps.atSync = [&](const QString& dosPath) { ...; return 0; };  // just before each sync;
//                                                                  // an errno fails that sync
//   ... ; EXPECT_EQ(steps.steps, QStringList({"write A.LMI", "sync A.LMI"}));
#include "platform/runtime/Seams.h"

#include <QString>
#include <QStringList>
#include <functional>

class FileSteps {
public:
    FileSteps()
        : seams_([this](platform::Seams& seams) {
              seams.beforeFileChange = [this](const char* change, const QString& file) {
                  add(QLatin1String(change), file);
              };
              seams.beforeSync = [this](const QString& file) {
                  const int failure = atSync ? atSync(file) : 0;
                  add(QLatin1String("sync"), file);
                  return failure;
              };
          })
    {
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
    void add(QLatin1String change, const QString& file)
    {
        steps << change + QLatin1Char(' ') + file.section(QLatin1Char('\\'), -1);
    }
    platform::SeamChange seams_;
};
