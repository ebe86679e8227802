// The program's pictures, drawn at run time: the program icon, the splash picture and the
// presentation navigator's background and buttons.
#pragma once

#include <QPixmap>
#include <QString>

namespace dnmc {

/// The program's icon, `size` pixels square.
QPixmap ProgramIcon(int size);
/// The program's icon as the bytes of a PNG file, `size` pixels square.
QByteArray ProgramIconPng(int size);
/// The splash window's picture: the product name, its purpose, the version and the maker.
QPixmap SplashPicture(QSize size);
/// The navigator's background picture.
QPixmap NavigatorBackground(QSize size);
/// A navigator button's picture, which carries its label; `accent` is the button's colour.
QPixmap NavigatorButtonPicture(QSize size, const QString& label, QColor accent);

} // namespace dnmc
