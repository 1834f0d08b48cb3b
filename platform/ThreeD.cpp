/*
 * Qt widgets for a button, a bevelled panel, a group box, a radio button and a check box. SSPanel
 * keeps its caption and bevel in fields; its setters store a value and ask for a repaint, and
 * paintEvent draws from the fields. SSOption and SSCheck pass Qt's clicked signal on as Click, and
 * since setChecked does not emit clicked, their setters emit Click themselves.
 */
#include "platform/ThreeD.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <qdrawutil.h>

// ---- SSCommand

SSCommand::SSCommand(QWidget* parent) : QPushButton(parent) {}

SSCommand::SSCommand(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void SSCommand::setPicture(const QPixmap& picture)
{
    setIcon(QIcon(picture));
    // Without this the icon would be limited to the style's default icon size.
    setIconSize(picture.size());
}

// ---- SSPanel

SSPanel::SSPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);   // the bevel is painted here
}

QString SSPanel::caption() const { return caption_; }

void SSPanel::setCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    update();
}

int SSPanel::bevelOuter() const { return bevelOuter_; }

void SSPanel::setBevelOuter(int bevel)
{
    bevelOuter_ = bevel;
    update();
}

int SSPanel::bevelWidth() const { return bevelWidth_; }

void SSPanel::setBevelWidth(int width)
{
    bevelWidth_ = qMax(0, width);
    // Keeps a layout inside the panel clear of the bevel.
    setContentsMargins(bevelWidth_, bevelWidth_, bevelWidth_, bevelWidth_);
    update();
}

void SSPanel::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    // Any value other than None and Inset draws a raised edge.
    if (bevelOuter_ != None && bevelWidth_ > 0)
        qDrawShadePanel(&p, rect(), palette(), bevelOuter_ == Inset, bevelWidth_);
    if (!caption_.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_),
                   Qt::AlignCenter | Qt::TextWordWrap, caption_);
    }
}

// ---- SSFrame

SSFrame::SSFrame(QWidget* parent) : QGroupBox(parent) {}

// ---- SSOption

SSOption::SSOption(QWidget* parent) : QRadioButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &SSOption::Click);
}

bool SSOption::value() const { return isChecked(); }

void SSOption::setValue(bool v)
{
    // Click is emitted even when the button was already checked, unlike in SSCheck::setValue.
    if (v) {
        setChecked(true);
        emit Click();
        return;
    }
    // An exclusive radio button cannot be unchecked directly.
    const bool exclusive = autoExclusive();
    // The earlier setting is put back afterwards, so the button is exclusive again if it was. This
    // path emits no Click.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(exclusive);
}

// ---- SSCheck

SSCheck::SSCheck(QWidget* parent) : QCheckBox(parent)
{
    connect(this, &QAbstractButton::clicked, this, &SSCheck::Click);
}

bool SSCheck::value() const { return isChecked(); }

void SSCheck::setValue(bool v)
{
    // Also stops a Click handler that sets the same value again from calling itself forever.
    if (v == isChecked())
        return;
    setChecked(v);
    emit Click();   // the old check box reported every change of its value
}
