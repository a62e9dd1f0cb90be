// SPDX-License-Identifier: MIT
#pragma once

// Qt's AT-SPI bridge serves every accessible object of the program on the accessibility bus,
// where any process may call it. It reads a call's arguments by position without counting
// them, so a call with too few ends the program; and it answers the extents of a text range
// by asking the rectangle of every offset in it, one by one, so a range to INT_MAX never ends
// and a long field's whole text takes seconds. Once the bridge is up, this stands in front of
// it: a call whose arguments do not fit what its member takes, as the bridge itself describes
// its members, or that is for an interface the object does not offer, is answered with the
// standard D-Bus error; the extents of a range are found from the offsets on screen; and
// everything else goes on to the bridge as before.
//
// It relies on how Qt 6's bridge registers itself (a connection named "a11y", one virtual
// object at the accessible objects' path), read in Qt 6.4. Where a Qt differs, the guard stays
// out, AtSpiBridgeGuarded() says so and the guard's test fails.
//
// Call it once a widget exists; it sees to the bridge coming up later as well.
void GuardAtSpiBridge();

// Whether the guard stands in front of the bridge now.
bool AtSpiBridgeGuarded();
