// The floor for a command-line process: a program that links only QtCore, makes its
// application object and ends.
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
