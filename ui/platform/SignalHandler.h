// Our handlers on Qt's signals. Qt's own code is built without unwinding
// clean-ups, so an error of a handler must never pass through a signal's
// emission: onSignal runs the handler through runHandler, which holds the
// error; it is raised again once control is back in our code and shown in
// one place, the application's error report.
#pragma once

#include "platform/Application.h"

#include <QObject>

#include <functional>
#include <utility>

namespace brevolin::ui {

// The signal's arguments are not handed on: a handler reads what it needs
// from the sender, which holds the new state by then.
template <typename Sender, typename Signal>
QMetaObject::Connection onSignal(Sender *sender, Signal signal, const QObject *context,
                                 std::function<void()> handler) {
    return QObject::connect(sender, signal, context,
                            [handler = std::move(handler)] { runHandler(handler); });
}

} // namespace brevolin::ui
