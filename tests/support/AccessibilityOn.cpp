// SPDX-License-Identifier: MIT
#include "AccessibilityOn.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

void SetAccessibilityActive(bool active)
{
    // Qt offers no public switch: its own tests turn the platform's accessibility on this way.
    if (QPlatformAccessibility *accessibility =
            QGuiApplicationPrivate::platformIntegration()->accessibility())
        accessibility->setActive(active);
}
