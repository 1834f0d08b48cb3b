#pragma once
// What a routine above platform/ returns: its value, or why it failed (a Failure). The one way
// to report a failure there, in the manner of std::expected: a routine returns `Result<T>` (or
// `Result<void>` when it has no value), the caller asks ok() and takes value() or error().
//
//     Result<QString> FindThing(...);          // return value; or return Failure{text, 53};
//     if (const auto found = FindThing(...); found.ok()) use(found.value());
//     else show(found.error().text);
//
// error().text is the message as the person reads it, complete; error().number is the old
// program's error number where it fixes one (a run-time error such as 53 or 75), 0 otherwise;
// error().title the message's title where the routine's failures differ in it.
// Routines never show or print a failure: the windows show it in their box, the command lines
// print it, each with the title and icon that message has.
//
// There is deliberately no conversion to bool: `if (result)` would read as "if there is a
// result" for a Result<bool>.
#include <QString>

#include <cassert>
#include <optional>
#include <utility>

struct Failure {
    QString text;
    int number = 0;  // the old program's error number; 0 where it fixes none
    // The message's title where one routine's failures carry different ones (a window's box
    // shows it as its caption); empty where the caller knows it.
    QString title = {};
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    const T& value() const&
    {
        assert(ok());
        return *value_;
    }
    T& value() &
    {
        assert(ok());
        return *value_;
    }
    T&& value() &&
    {
        assert(ok());
        return std::move(*value_);
    }
    const Failure& error() const
    {
        assert(!ok());
        return error_;
    }

private:
    std::optional<T> value_;
    Failure error_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;  // success
    Result(Failure error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    const Failure& error() const
    {
        assert(!ok());
        return error_;
    }

private:
    Failure error_;
    bool failed_ = false;
};
