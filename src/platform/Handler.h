// SPDX-License-Identifier: MIT
#pragma once

#include "TApplication.h"

#include <QObject>
#include <exception>

// Every event handler runs through here. Qt's event loop must never see an exception, so
// whatever leaves a handler is caught at this one place and shown by the error display;
// the handler is abandoned at the failing step and the loop goes on.
template <class Body>
void RunHandler(Body &&body) noexcept
{
    try {
        body();
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}

// Wires a control's signal to a handler method of its form, through RunHandler.
template <class Sender, class Signal, class Form>
QMetaObject::Connection ConnectHandler(Sender *sender, Signal signal, Form *form,
                                       void (Form::*handler)())
{
    return QObject::connect(sender, signal, form,
                            [form, handler] { RunHandler([&] { (form->*handler)(); }); });
}
