#pragma once
// The face the tests that measure or draw text set on their controls: the
// DejaVu Sans Mono file of the set-up (fonts-dejavu-core), loaded into the
// application. By its own family name it wins over whatever other fonts the
// machine has; the program's default faces would resolve to another font
// there, with other metrics. Needs the QApplication.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <string>

inline constexpr const char* TestFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline constexpr const char* TestFontBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// The loaded family's name; the test fails when the file is missing. An
// application's fonts go with it: under a new one they are loaded again.
inline std::string TestFontFamily()
{
    static int id = -1;
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        id = QFontDatabase::addApplicationFont(QString::fromLatin1(TestFontFile));
        QFontDatabase::addApplicationFont(QString::fromLatin1(TestFontBoldFile)); // bold cells keep the metrics
        families = QFontDatabase::applicationFontFamilies(id);
    }
    EXPECT_FALSE(families.isEmpty()) << "cannot load " << TestFontFile;
    return families.value(0).toStdString();
}

inline QFont TestFont(int pointSize = 10)
{
    return QFont(QString::fromStdString(TestFontFamily()), pointSize);
}
