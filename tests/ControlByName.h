#pragma once
// A window's control found by its object name, as a person or a screen reader finds it by its
// name: tests reach controls so, never through a window's form.
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

// The child of `window` named `name` with type T; throws (a test failure) when there is none.
template <class T> T* ControlByName(const QObject* window, const char* name)
{
    T* control = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!control)
        throw std::runtime_error(std::string("no control named ") + name);
    return control;
}
