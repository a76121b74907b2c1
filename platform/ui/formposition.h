#pragma once
// Form positions of the class library that Qt leaves to the window manager.
class QWidget;

// poScreenCenter: the form's frame centred on the screen it would show on.
void MoveToScreenCenter(QWidget& form);
