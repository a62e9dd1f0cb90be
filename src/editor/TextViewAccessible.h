// SPDX-License-Identifier: MIT
#pragma once

// Lets screen readers read, navigate and edit every text view through the accessible text
// interfaces. Called once; later calls do nothing.
void InstallTextViewAccessibility();
