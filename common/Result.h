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
// error().title the message's title where the routine's failures differ in it; error().beep
// whether its box comes after a beep, where the routine's failures differ in that.
// Routines never show or print a failure: the windows show it in their box, the command lines
// print it, each with the title and icon that message has. A routine that goes on after a
// failure (the client's fetch, the notes shown again) takes a FailureReport from its front and
// hands it each failure at the moment its box is due.
//
// There is deliberately no conversion to bool: `if (result)` would read as "if there is a
// result" for a Result<bool>.
#include <QString>

#include <cassert>
#include <functional>
#include <optional>
#include <utility>

// Whether a failure's box comes after a beep. A front gives its boxes one way (AsItsFront);
// where the old program beeped before some of one box's messages and not before others, the
// routine that fails says which.
enum class FailureBeep { AsItsFront, Yes, No };

struct Failure {
    QString text;
    int number = 0;  // the old program's error number; 0 where it fixes none
    // The message's title where one routine's failures carry different ones (a window's box
    // shows it as its caption); empty where the caller knows it.
    QString title = {};
    FailureBeep beep = FailureBeep::AsItsFront;
};

// Where a routine that goes on after a failure hands it, once nothing it holds (a record lock)
// would wait for the box: its front shows it.
using FailureReport = std::function<void(const Failure&)>;

// A routine whose failure says more than one message (the send's SendFailure), or more than its
// message (the history's HistoryFailure: whether the file is damaged), gives its own error type
// `E`; every other routine's is Failure.
template <class T, class E = Failure> class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(E error) : error_(std::move(error)) {}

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
    T value_or(T fallback) const { return ok() ? *value_ : std::move(fallback); }
    const E& error() const
    {
        assert(!ok());
        return error_;
    }

private:
    std::optional<T> value_;
    E error_;
};

template <class E> class [[nodiscard]] Result<void, E> {
public:
    Result() = default;  // success
    Result(E error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    const E& error() const
    {
        assert(!ok());
        return error_;
    }

private:
    E error_;
    bool failed_ = false;
};
