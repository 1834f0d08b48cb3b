#pragma once
// What a person with the keyboard or a screen reader meets in a form: the controls Tab reaches,
// in order, and the accessible name of every control, read through Qt's accessibility interface.
#include "WaitUntil.h"

#include "platform/gui/FormAccessibility.h"
#include "platform/gui/ThreeD.h"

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
#include <QMenu>
#include <QPlainTextEdit>
#include <QSize>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The letter after the item's '&' is no other item's mnemonic in its menu.
inline void ExpectOwnMnemonic(const QMenu* menu, const QAction* item)
{
    ASSERT_TRUE(menu->actions().contains(item));
    const qsizetype amp = item->text().indexOf(QLatin1Char('&'));
    ASSERT_GE(amp, 0) << item->text().toStdString() << " has no mnemonic";
    const QString mnemonic = item->text().mid(amp, 2);
    for (const QAction* other : menu->actions()) {
        if (other != item && !other->isSeparator()) {
            EXPECT_FALSE(other->text().contains(mnemonic, Qt::CaseInsensitive))
                << other->text().toStdString();
        }
    }
}

// Shows the form as the active window, so that focus and keys reach it.
inline bool ShowActive(QWidget* form)
{
    form->show();
    form->activateWindow();
    return WaitUntil([form] { return form->isActiveWindow(); });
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
    if (!a)
        return {};
    // On this desktop a drop-down list reads its choice as its name and is labelled through
    // the relation to its label (or, without one, by its own accessible name).
    if (a->role() == QAccessible::ComboBox) {
        for (const auto& [label, relation] : a->relations(QAccessible::Label))
            return label->text(QAccessible::Name);
        return w->accessibleName();
    }
    return a->text(QAccessible::Name);
}

inline QAccessible::Role AccessibleRole(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->role() : QAccessible::NoRole;
}

// The name a screen reader reads for each control a person sees in `form`: its caption's words
// (without the padding, "&" and the colon), or the label that stands beside it. Checks that
// none is unnamed, that each named one reads as `expected` says (by object name), and that no
// two entries share a name.
inline void ExpectEveryControlNamed(QWidget* form, const QMap<QString, QString>& expected)
{
    QMap<QString, QString> entries;  // name: the entry's object name
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form) || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString caption;
        bool control = true;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            caption = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            caption = g->title(), control = !caption.isEmpty();
        else if (auto* p = qobject_cast<platform::SSPanel*>(w))
            caption = p->caption(),
            control = !caption.trimmed().isEmpty() || expected.contains(w->objectName());
        else if (auto* l = qobject_cast<QLabel*>(w))
            caption = l->text(), control = !caption.isEmpty();
        else
            control = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
                      || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w);
        if (!control)
            continue;
        SCOPED_TRACE(w->objectName().toStdString());
        const QString name = AccessibleName(w);
        EXPECT_FALSE(name.isEmpty());
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
            EXPECT_FALSE(entries.contains(name))
                << name.toStdString() << " also names " << entries[name].toStdString();
            entries[name] = w->objectName();
        }
        if (expected.contains(w->objectName())) {
            EXPECT_EQ(name, expected[w->objectName()]);
        } else if (!caption.isEmpty()) {
            EXPECT_EQ(name, platform::LabelName(caption));
        }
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

// One window in a table of forms: the controls Tab reaches from the first one on, and the names
// expected where a control's name is not its own caption.
struct FormCase {
    const char* form;
    std::function<std::unique_ptr<QWidget>()> make;  // nullptr, or returning it: `main` itself
    QStringList tabs;
    QMap<QString, QString> names;
    QString title = {};                 // empty: not checked
    QMap<QString, QString> texts = {};  // what each control shows, by object name
    QSize size = {};                    // the window's fixed size in pixels; empty: not checked
};

// The text a person reads on a control: a button's or label's text, a frame's title, a panel's
// caption, an entry's contents.
inline QString ShownText(const QWidget* w)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    if (auto* p = qobject_cast<const platform::SSPanel*>(w))
        return p->caption();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    return QStringLiteral("<no text>");
}

inline void ExpectFormShows(const QWidget* form, const QString& title,
                            const QMap<QString, QString>& texts, QSize size = {})
{
    if (!title.isEmpty()) {
        EXPECT_EQ(form->windowTitle().toStdString(), title.toStdString());
    }
    if (size.isValid()) {
        EXPECT_EQ(form->size(), size);
    }
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        const QWidget* w = form->findChild<QWidget*>(it.key());
        EXPECT_NE(w, nullptr) << it.key().toStdString();
        if (w) {
            EXPECT_EQ(ShownText(w).toStdString(), it.value().toStdString())
                << it.key().toStdString();
        }
    }
}

// Runs the keyboard, name and text checks over each form, shown over `main`. When
// VANTAMSG_FORM_SHOTS names a directory, each form is saved there as a picture to look at.
inline void ExpectKeyboardAndNames(QWidget* main, const std::vector<FormCase>& cases)
{
    platform::InstallFormAccessibility();  // as the window programs' start does
    const QString shots = qEnvironmentVariable("VANTAMSG_FORM_SHOTS");
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.form);
        std::unique_ptr<QWidget> dialog = c.make ? c.make() : nullptr;
        QWidget* form = dialog ? dialog.get() : main;
        ASSERT_TRUE(ShowActive(form));
        EXPECT_EQ(TabChain(form->findChild<QWidget*>(c.tabs.first())), c.tabs);
        ExpectEveryControlNamed(form, c.names);
        ExpectFormShows(form, c.title, c.texts, c.size);
        if (!shots.isEmpty())
            form->grab().save(shots + QLatin1Char('/') + QLatin1String(c.form)
                              + QStringLiteral(".png"));
    }
}
