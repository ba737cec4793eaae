#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QUrl>

class QWidget;

// What the common entries of the dashboard menus open, each pushed on the screen's navigator and
// ended when that screen closes: the maker's shop in the web page screen, the usage guide of a
// sector, the assistance request and the maker's official agents. Nothing is pushed once the screen
// that asked is gone.
namespace LiensMeruva {
// "/boutique/?site=meruva-appli" on the account server's host.
QUrl adresseBoutique();

QCoro::Task<> ouvrir(QWidget* ecran);
QCoro::Task<> ouvrirDemande(QWidget* ecran);
QCoro::Task<> ouvrirEquipe(QWidget* ecran);
// `secteur` when not blank, else the firm's sector (preference "secteur"), else none.
QCoro::Task<> ouvrirManuel(QWidget* ecran, QString secteur = {});
}  // namespace LiensMeruva
