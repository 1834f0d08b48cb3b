#pragma once
// A child process that takes a lock (or an exclusive open) through the platform and holds it
// until released; the kernel drops it when the child exits. With
// FirstRetry the holder lets go once the code under test has been refused and is about to try
// again, so a test of waiting for a lock depends on no one's pace.
//
//   LockHolder holder([] { static RandomFile f; f.Open(list, UserRecordSize); f.Lock(2); });
//   FirstRetry released([&] { holder.release(); });
#include <QLoggingCategory>
#include <QString>

#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <vector>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class LockHolder {
public:
    explicit LockHolder(const std::function<void()>& take)
    {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            char state = 'R';
            try {
                take();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "LockHolder: %s\n", e.what());
                state = 'E';
            }
            (void)!write(ready[1], &state, 1);
            pollfd p{release[0], POLLIN, 0};
            poll(&p, 1, -1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseFd_ = release[1];
        char state = 0;
        ok_ = pid_ > 0 && read(ready[0], &state, 1) == 1 && state == 'R';
        close(ready[0]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool ok() const { return ok_; }
    // kill -9, as a program that crashes: it gets no chance to clean up.
    void crash()
    {
        if (pid_ > 0)
            kill(pid_, SIGKILL);
        release();
    }
    // Ends the child (it lets go of what it holds) and waits for it.
    void release()
    {
        if (releaseFd_ >= 0) {
            close(releaseFd_);
            releaseFd_ = -1;
        }
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool ok_ = false;
};

// Several holders at once. Each child keeps the release pipes of the holders started before it
// open, so they are let go of last first.
class LockHolders {
public:
    ~LockHolders()
    {
        while (!holders_.empty())
            holders_.pop_back();
    }
    LockHolder& add(const std::function<void()>& take)
    {
        holders_.push_back(std::make_unique<LockHolder>(take));
        return *holders_.back();
    }

private:
    std::vector<std::unique_ptr<LockHolder>> holders_;
};

// Calls `onRetry` when the first failed step is about to be tried again (the retry rules
// say so in the lock log at debug level), in the thread that retries.
class FirstRetry {
public:
    explicit FirstRetry(std::function<void()> onRetry)
    {
        onRetry_ = std::move(onRetry);
        seen_ = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("vantamsg.lock.debug=true"));
        previous_ = qInstallMessageHandler(&FirstRetry::handle);
    }
    ~FirstRetry()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        onRetry_ = nullptr;
    }
    static int seen() { return seen_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString&)
    {
        if (type != QtDebugMsg || qstrcmp(context.category, "vantamsg.lock") != 0)
            return;
        if (seen_++ == 0 && onRetry_)
            onRetry_();
    }
    static inline std::function<void()> onRetry_;
    static inline int seen_ = 0;
    QtMessageHandler previous_ = nullptr;
};
