#pragma once
// A label and an image that open their address when clicked: the desktop's
// handler of the address's scheme opens it (an address without a scheme is
// read as a user would type it). Both show the pointing hand (15000).
#include <string>

#include "controls/prolabel.h"
#include "platform/ui/image.h"

// Opens the address with the desktop; false when nothing took it.
bool OpenUrlAddress(const std::string& address);

class TProUrlLabel : public TProLabel {
public:
    explicit TProUrlLabel(QWidget* owner);
    std::string ClassName() const override { return "TProUrlLabel"; }

    std::string GetURL() const { return URL; }
    void SetURL(const std::string& value) { URL = value; }
    TColor GetUnvisitedColor() const { return UnvisitedColor; }
    void SetUnvisitedColor(TColor value);
    TColor GetActivatedColor() const { return ActivatedColor; }
    void SetActivatedColor(TColor value) { ActivatedColor = value; }
    TColor GetVisitedColor() const { return VisitedColor; }
    void SetVisitedColor(TColor value);
    bool GetVisited() const { return Visited; }

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void LabelFontChanged() override;

private:
    TColor RestingColor() const { return Visited ? VisitedColor : UnvisitedColor; }

    std::string URL;
    TColor UnvisitedColor = clBlue;
    TColor ActivatedColor = clRed;
    TColor VisitedColor = clNavy;
    bool Visited = false;
    bool Pressed = false;
};

class TProUrlImage : public TImage {
public:
    explicit TProUrlImage(QWidget* owner);
    std::string ClassName() const override { return "TProUrlImage"; }

    std::string GetURL() const { return URL; }
    void SetURL(const std::string& value) { URL = value; }
    void Click() override;

private:
    std::string URL;
};
