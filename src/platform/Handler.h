// SPDX-License-Identifier: MIT
#pragma once

#include "TApplication.h"

#include <QObject>

// Wires a control's signal to a handler method of its form, through the application's
// RunHandler, so that an error the handler raises is shown and the program goes on.
template <class Sender, class Signal, class Form>
QMetaObject::Connection ConnectHandler(Sender *sender, Signal signal, Form *form,
                                       void (Form::*handler)())
{
    return QObject::connect(sender, signal, form, [form, handler] {
        Application->RunHandler([form, handler] { (form->*handler)(); });
    });
}
