#pragma once
// A picture of the project dialogs (resources/projectpictures.h) as a pixmap.
#include <QPixmap>
#include <string>

QPixmap ProjectPicture(const std::string& name);
