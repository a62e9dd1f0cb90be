// SPDX-License-Identifier: MIT
#pragma once

// Lets screen readers read and choose the titles of every list box, through an accessible
// list whose rows are table cells. Called once; later calls do nothing.
void InstallListBoxAccessibility();
