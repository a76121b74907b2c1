#pragma once
// Form positions of the class library that Qt leaves to the window manager.
class QString;
class QWidget;

// poScreenCenter: the form's frame centred on the screen it would show on.
void MoveToScreenCenter(QWidget& form);

// Linux fonts are wider than the sizes the forms were laid out for: the form
// grows (never shrinks) to what its layout needs and to a width that shows
// its whole title beside the window manager's buttons, keeping its middle
// where it was. A form whose size is fixed keeps it.
void FitToContent(QWidget& form);

// The width a title bar needs for the text (the title font is the
// application's, bold, as most window managers draw it).
int TitleWidth(const QString& title);

// A window Qt would leave to the window manager's placement (which may be
// the screen's corner) opens over the middle of the main window instead;
// one already placed by its own code keeps its place.
void PlaceOverMainWindow(QWidget& window, const QWidget* main);
