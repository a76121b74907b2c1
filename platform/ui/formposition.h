#pragma once
// Form positions of the class library that Qt leaves to the window manager.
class QString;
class QWidget;

// poScreenCenter: the form's frame centred on the screen it would show on.
void MoveToScreenCenter(QWidget& form);

// Linux fonts are wider than the sizes the forms were laid out for: the form
// grows (never shrinks) to what its layout needs and to a width that shows
// its whole title beside the window manager's buttons, keeping its middle
// where it was. A form whose size is fixed keeps it. Tab rows never scroll:
// their tab widgets ask for every tab's width. A form of a fixed border
// (SetFormBorder) is then fixed at that size.
void FitToContent(QWidget& form);

// The class library's border styles of a form.
enum class TFormBorder { Sizeable, Single, Dialog, ToolWindow, SizeToolWin };

// The window type and the title bar's buttons that the border style and
// border icons give: a tool window or a dialog; a close button only with
// the border icons; minimise and maximise only on a sizeable border with
// them. A fixed border keeps the size the form is first fitted to, so that
// window managers offer neither maximising nor resizing it.
void SetFormBorder(QWidget& form, TFormBorder border, bool borderIcons);
bool HasFixedBorder(const QWidget& form);

// A tab widget that shows every tab whole: no scroll arrows; its minimum
// width is its tab row's.
void ShowWholeTabs(QWidget& form);

// The width a title bar needs for the text (the title font is the
// application's, bold, as most window managers draw it).
int TitleWidth(const QString& title);

// A window Qt would leave to the window manager's placement (which may be
// the screen's corner) opens over the middle of the main window instead;
// one already placed by its own code keeps its place.
void PlaceOverMainWindow(QWidget& window, const QWidget* main);
