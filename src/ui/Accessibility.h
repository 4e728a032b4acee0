#pragma once

// Tells assistive technology what the window's own controls are: an image button
// is announced as a button, by its accessible name or caption, and can be pressed.
// Safe to call more than once.
void installAccessibility();
