#pragma once

#include <QSize>
#include <QString>

class QFrame;
class QHBoxLayout;
class QToolButton;
class QWidget;

// The title bar of a pushed screen: back arrow (back one page), title, a row for the screen's own
// buttons (handed back in `droite`) and the logo, 35 px high at its natural width unless
// `logoFixe` gives its size.
QFrame* barreTitre(QWidget* ecran, const QString& titre, QHBoxLayout** droite = nullptr,
                   QSize logoFixe = QSize());

// The back arrow of a screen's own bar: back one page in the screen's navigator.
QToolButton* boutonRetour(QWidget* ecran, QWidget* parent);

// The bar's three-dot menu button, flat; `aide` is its tooltip and accessible name.
QToolButton* boutonMenu(QWidget* parent, const QString& nom, const QString& aide = QStringLiteral("Menu"));
