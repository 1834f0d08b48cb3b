#pragma once
// What a person with the keyboard or a screen reader meets in a form: the controls Tab reaches,
// in order, and the accessible name of every control, read through Qt's accessibility interface.
#include "WaitUntil.h"

#include "platform/ThreeD.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <gtest/gtest.h>

// Shows the form as the active window, so that focus and keys reach it.
inline bool ShowActive(QWidget* form)
{
    form->show();
    form->activateWindow();
    return WaitUntil([form] { return form->isActiveWindow(); }, 5000);
}

// A key pressed and released where the focus is.
inline void PressKey(int key, const QString& text = {})
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

inline QString FocusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("<none>");
}

// The controls that Tab visits from `first` on, until the focus comes back to `first`.
inline QStringList TabChain(QWidget* first)
{
    first->setFocus(Qt::TabFocusReason);
    QStringList chain{FocusName()};
    for (int i = 0; i < 40; ++i) {
        PressKey(Qt::Key_Tab);
        if (QApplication::focusWidget() == first || !QApplication::focusWidget())
            break;
        chain << FocusName();
    }
    return chain;
}

inline QString AccessibleName(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

inline QAccessible::Role AccessibleRole(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->role() : QAccessible::NoRole;
}

// The name a screen reader reads for each control a person sees in `form`: its caption, or the
// label that stands beside it. Checks that none is unnamed and that each named one reads as
// `expected` says (by object name, compared as a label reads: without "&" and the colon).
inline void ExpectEveryControlNamed(QWidget* form, const QMap<QString, QString>& expected)
{
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form) || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString caption;
        bool control = true;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            caption = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            caption = g->title(), control = !caption.isEmpty();
        else if (auto* p = qobject_cast<SSPanel*>(w))
            caption = p->caption(), control = !caption.trimmed().isEmpty() || expected.contains(w->objectName());
        else if (auto* l = qobject_cast<QLabel*>(w))
            caption = l->text(), control = !caption.isEmpty();
        else
            control = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
                      || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w);
        if (!control)
            continue;
        SCOPED_TRACE(w->objectName().toStdString());
        const QString name = LabelName(AccessibleName(w));
        EXPECT_FALSE(name.isEmpty());
        if (expected.contains(w->objectName()))
            EXPECT_EQ(name, expected[w->objectName()]);
        else if (!caption.isEmpty())
            EXPECT_EQ(name, LabelName(caption));
    }
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_NE(form->findChild<QWidget*>(it.key()), nullptr) << it.key().toStdString();
}

// A label's text fits its box in the label's own font: every line as wide and all lines as
// high as the box takes.
inline void ExpectTextFits(const QLabel* label)
{
    SCOPED_TRACE(label->objectName().toStdString());
    const QFontMetrics metrics(label->font());
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    const QRect room = label->contentsRect();
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), room.width()) << line.toStdString();
    EXPECT_LE(metrics.height() * lines.size(), room.height() + metrics.leading());
}
