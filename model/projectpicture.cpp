#include "model/projectpicture.h"

#include <QPainter>

#include "platform/ui/bitmap.h"
#include "resources/projectpictures.h"

QPixmap ProjectPicture(const std::string& name)
{
    RegisterProjectPictures();
    TBitmap bitmap;
    bitmap.LoadFromResourceName(HInstance(), name);
    return QPixmap::fromImage(bitmap.Image());
}
