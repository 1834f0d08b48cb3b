#pragma once
// The 3-D control pack the forms use: buttons with captions or pictures, bevelled panels,
// frames, option buttons and a check box, with the names and properties the forms expect.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace platform {

// A field's name as its label shows it: "From : " names "From", "&Hour" names "Hour"; a label of
// several lines names its lines so, one a line.
QString LabelName(const QString& labelText);

class SSCommand : public QPushButton {
    Q_OBJECT
public:
    explicit SSCommand(QWidget* parent = nullptr);
    explicit SSCommand(const QString& caption, QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
};

// A panel with a raised or inset bevel; may carry a caption (centred text).
class SSPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(int bevelOuter READ bevelOuter WRITE setBevelOuter)
    Q_PROPERTY(int bevelWidth READ bevelWidth WRITE setBevelWidth)
public:
    enum Bevel { None = 0, Inset = 1, Raised = 2 };
    explicit SSPanel(QWidget* parent = nullptr);
    QString caption() const;
    void setCaption(const QString& caption);
    int bevelOuter() const;
    void setBevelOuter(int bevel);
    int bevelWidth() const;
    void setBevelWidth(int width);
    // The caption as painted, on one line: the whole caption when it fits, else cut at its end.
    QString shownCaption() const;
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString caption_;
    int bevelOuter_ = Raised;
    int bevelWidth_ = 1;
};

class SSFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit SSFrame(QWidget* parent = nullptr);
};

// Option button: Value is true when selected; Click is emitted when the user or the program
// selects it (as the old control did). The options of one parent form one group: a checked
// option stays checked when clicked again, and Tab enters the group at its checked option.
class SSOption : public QRadioButton {
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue)
public:
    explicit SSOption(QWidget* parent = nullptr);
    bool value() const;
    void setValue(bool v);  // true emits Click
signals:
    void Click();

protected:
    bool event(QEvent* e) override;
    void checkStateSet() override;
    void nextCheckState() override;
    void focusInEvent(QFocusEvent* e) override;
};

class SSCheck : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue)
public:
    explicit SSCheck(QWidget* parent = nullptr);
    bool value() const;
    void setValue(bool v);
signals:
    void Click();
};

}  // namespace platform
