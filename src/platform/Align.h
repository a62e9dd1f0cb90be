// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// How a control follows its parent's size, as the class library does it: top and bottom
// controls take the full width and keep their height, left and right ones take the height
// that remains and keep their width, and a client control fills what is left.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Gives the control its alignment; from then on its parent re-arranges its aligned
// children whenever it changes size.
void SetAlign(QWidget *control, TAlign align);
TAlign GetAlign(const QWidget *control);

// Arranges the aligned children of parent inside its client area now.
void AlignControls(QWidget *parent);
