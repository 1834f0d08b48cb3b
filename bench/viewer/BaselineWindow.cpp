// The floor for a process per note: a minimal Qt Widgets program that shows one window of the
// note's size and says "shown" once the window has been painted.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdio>

namespace {
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (said_)
            return;
        said_ = true;
        std::puts("shown");
        std::fflush(stdout);
    }

private:
    bool said_ = false;
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window w;
    w.resize(236, 258);
    // "text": a window that shows a line of text, which loads the fonts as every note must.
    if (argc > 1 && QByteArray(argv[1]) == "text")
        (new QLabel(QStringLiteral("Message"), &w))->move(10, 10);
    w.show();
    return app.exec();
}
