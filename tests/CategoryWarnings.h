/*
 * Replaces Qt's message handler while the object lives and collects matching warnings in static
 * members, since the handler is a plain function without an object. Objects therefore share one
 * list, which stays readable until the next construction empties it.
 */
#pragma once
// The warnings one logging category gives while this object lives, as the log's lines would
// carry them.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

class CategoryWarnings {
public:
    explicit CategoryWarnings(const char* category)
    {
        // Only the pointer is kept, so the string must outlive the object.
        category_ = category;
        lines_.clear();
        previous_ = qInstallMessageHandler(&CategoryWarnings::handle);
    }
    ~CategoryWarnings() { qInstallMessageHandler(previous_); }
    CategoryWarnings(const CategoryWarnings&) = delete;
    CategoryWarnings& operator=(const CategoryWarnings&) = delete;
    static const QStringList& lines() { return lines_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Other messages are dropped, not passed on to the previous handler.
        if (type == QtWarningMsg && context.category
            && std::strcmp(context.category, category_) == 0)
            lines_ << text;
    }
    static inline const char* category_ = "";
    static inline QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};
