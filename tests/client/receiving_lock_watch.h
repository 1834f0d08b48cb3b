#pragma once
// A recording message-box service that notes, for each box, whether a record of the user list
// was still locked when the box appeared: boxes of a send or a fetch wait until it is free.
#include "platform/files/Files.h"
#include "platform/runtime/Ui.h"

#include <QList>
#include <QString>

class LockWatchingUi : public platform::RecordingUi {
public:
    LockWatchingUi(QString listPath, qint64 offset, qint64 length)
        : listPath_(std::move(listPath)), offset_(offset), length_(length)
    {
    }
    QList<bool> lockedAtBox;
    int MessageBox(const QString& text, int flags, const QString& title) override
    {
        lockedAtBox << platform::IsRangeLockedByOther(listPath_, offset_, length_);
        return platform::RecordingUi::MessageBox(text, flags, title);
    }

private:
    QString listPath_;
    qint64 offset_, length_;
};
