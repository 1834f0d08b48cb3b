#pragma once
// Reading what a running note viewer shows: its controls are DDE items of its topic.
#include "common/MessageRecord.h"
#include "platform/bus/Dde.h"

#include <QString>
#include <gtest/gtest.h>

inline QString RequestNoteItem(const QString& topic, const QString& item)
{
    platform::DdeLink link;
    link.LinkTopic = QStringLiteral("Lumeta|") + topic;
    link.LinkItem = item;
    link.SetLinkMode(1);
    return link.LinkRequest();
}

// The note on `topic` shows every field of `f` exactly, under `caption` and `heading`.
inline void ExpectNoteShows(const QString& topic, const QString& caption, const QString& heading,
                            const MessageFields& f)
{
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("vesk")), caption);
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("HeaderLabel")), heading);
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("ToField")), f.to);
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("FromField")), f.from);
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("InTel")), f.telephone);
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("inext")), f.extension);
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("DateField")), f.date);
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("TimeField")), f.time);
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("TakenField")), f.takenBy);
    EXPECT_EQ(RequestNoteItem(topic, QStringLiteral("messbox")), f.text);  // line breaks kept
}
