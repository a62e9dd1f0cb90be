// SPDX-License-Identifier: MIT
#pragma once

// Qt's AT-SPI bridge answers a screen reader's question for the extents of a text range by
// asking the rectangle of every offset in it, one by one; a range that ends at INT_MAX, as
// readers ask for "to the end", then never ends (its loop counter overflows) and the program
// hangs. Once the bridge is up, this puts itself in front of it on the accessibility bus and
// answers that question itself, asking only the offsets that exist and, in a text view,
// those on screen; everything else goes on to the bridge as before. Call it once a widget
// with a text interface exists; it sees to the bridge coming up later as well.
void BoundRangeExtents();
