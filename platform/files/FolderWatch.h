#pragma once
// A folder's changes as they happen: a file made, written, renamed or removed in it, from the
// kernel's change notices. Nothing runs while the folder stays as it is (no polling), so a
// watch costs an idle program no wakeups.
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace platform {

class FolderWatch : public QObject {
    Q_OBJECT
public:
    // Watches the folder of that DOS path (no link followed). Throws RunError: 53 or 76 for a
    // missing folder, 7 when the kernel gives no more watches.
    explicit FolderWatch(const QString& dosFolder, QObject* parent = nullptr);
    ~FolderWatch() override;

signals:
    // Once for the notices read together; the folder may have changed again since.
    void Changed();

private:
    void ReadNotices();
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform
